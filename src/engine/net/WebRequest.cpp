/*
 * Runs one HTTP exchange over libcurl, from a checked address to a final result. SendWebRequest
 * calls Prepare, which fills a curl easy handle, and gives the request to the driver; OnHeader and
 * OnBody then collect the answer, FollowRedirect may set up another hop on the same handle, and
 * FinishTransfer sets the result. RaiseCompleted tells the listeners afterwards. Settings can
 * change only before sending, because libcurl keeps pointers into the request while it runs.
 * m_InFlight guards the transfer: ReleaseTransfer does nothing while it is set.
 */
#include "engine/net/WebRequest.hpp"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <exception>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/net/HttpSettings.hpp"
#include "engine/net/WebRequestDriver.hpp"

namespace engine {

namespace detail {

// The libcurl side of one request: the easy handle and what it points to while it runs.
struct WebTransfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::array<char, CURL_ERROR_SIZE> errors{};
    Ref<WebRequestDriver> driver;  // the driver running it
    std::shared_ptr<void> certificateStore;  // X509_STORE*, held while a handshake may use it

    WebTransfer() = default;
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;
    // The handle goes before what it points to: the header list is freed after it, and the error
    // buffer and the certificate store are members, destroyed once this body has ended.
    ~WebTransfer() {
        // Back to the driver's spare handles when it still runs (saves libcurl's buffers), else freed.
        if (WebRequestDriver* owner = driver.Get())
            owner->GiveBackHandle(easy);
        else if (easy)
            curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

}  // namespace detail

namespace {

// Header names compare without regard to case. The cast matters: tolower is undefined for a
// negative char.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Rounds up, so 0.0002 seconds becomes 1 ms and not 0, which libcurl would read as no limit set.
long ToMilliseconds(double seconds) { return static_cast<long>(std::ceil(seconds * 1000.0)); }

std::string ToLowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Checks the address before anything goes on the network: well formed, http or https.
bool CheckUrl(const std::string& url, std::string& error) {
    CURLU* parsed = curl_url();
    if (!parsed) {
        error = "out of memory";
        return false;
    }
    // With flags 0 libcurl neither guesses nor adds a scheme, so "host/path" is refused as
    // malformed.
    CURLUcode code = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0);
    bool ok = code == CURLUE_OK;
    if (!ok) {
        error = std::string("malformed address '") + url + "': " + curl_url_strerror(code);
    } else {
        char* scheme = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme) {
            std::string_view s(scheme);
            ok = s == "http" || s == "https";
            if (!ok) error = "unsupported scheme '" + std::string(s) + "' in '" + url + "' (http or https only)";
        }
        curl_free(scheme);
    }
    curl_url_cleanup(parsed);
    return ok;
}

// The scheme, host and port of an address, as redirects compare them; false when it does not parse.
struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
    bool operator==(const Origin&) const = default;
};

bool OriginOf(const std::string& url, Origin& out) {
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    auto part = [&](CURLUPart which, unsigned flags, std::string& into) {
        char* text = nullptr;
        ok = ok && curl_url_get(parsed, which, &text, flags) == CURLUE_OK && text;
        if (ok) into = text;
        curl_free(text);
    };
    part(CURLUPART_SCHEME, 0, out.scheme);
    part(CURLUPART_HOST, 0, out.host);
    // The scheme's default port stands in for a missing one, so an https address without a port
    // has the same origin as one with 443.
    part(CURLUPART_PORT, CURLU_DEFAULT_PORT, out.port);
    curl_url_cleanup(parsed);
    out.host = ToLowerAscii(out.host);
    return ok;
}

// Every new TLS connection gets the one parsed store of HttpSettings (platform bundle and extra authority):
// nothing is read or parsed per handshake.
CURLcode UseCertificateStore(CURL*, void* sslContext, void* store) {
    // The set1 call makes the context take its own reference, so freeing the context leaves the
    // shared store alive for other connections.
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(store));
    return CURLE_OK;
}

}  // namespace

const char* WebRequestResultName(WebRequestResult result) {
    switch (result) {
        case WebRequestResult::InProgress:
            return "InProgress";
        case WebRequestResult::Success:
            return "Success";
        case WebRequestResult::ConnectionError:
            return "ConnectionError";
        case WebRequestResult::ProtocolError:
            return "ProtocolError";
        case WebRequestResult::DataProcessingError:
            return "DataProcessingError";
    }
    return "?";
}

// ---- WebForm

void WebForm::AddField(std::string name, std::string value) {
    m_Fields.emplace_back(std::move(name), std::move(value));
}

void WebForm::AddField(std::string name, long long value) { AddField(std::move(name), std::to_string(value)); }

std::string WebForm::Encode() const {
    std::string out;
    for (const auto& [name, value] : m_Fields) {
        // out is non-empty after the first field even when name and value are empty, since '=' is
        // written regardless. The fields ("a b", "1&2") and ("c", "") give a%20b=1%262&c=.
        if (!out.empty()) out += '&';
        out += WebRequest::EscapeURL(name);
        out += '=';
        out += WebRequest::EscapeURL(value);
    }
    return out;
}

// ---- WebRequestAsyncOperation

Task<void> WebRequestAsyncOperation::AsTask() {
    // The source is made on demand and later calls share it. An operation that is already done
    // completes it here, since RaiseCompleted may have run before the source existed.
    if (!m_Source) m_Source.emplace();
    if (IsDone()) m_Source->TrySetResult();
    return m_Source->Task();
}

// ---- WebRequest: building

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(Key{}, "GET", std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
    auto request = std::make_shared<WebRequest>(Key{}, "POST", std::move(url));
    request->SetUploadBody(form.Encode(), "application/x-www-form-urlencoded");
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::string body) {
    auto request = std::make_shared<WebRequest>(Key{}, "PUT", std::move(url));
    request->SetUploadBody(std::move(body));
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Create(std::string method, std::string url) {
    return std::make_shared<WebRequest>(Key{}, std::move(method), std::move(url));
}

// Starts with a plain handler, so the body has a place to go when the caller sets none. The
// factories build requests with make_shared because sending uses shared_from_this.
WebRequest::WebRequest(Key, std::string method, std::string url)
    : m_Method(std::move(method)), m_Url(std::move(url)), m_Handler(std::make_unique<DownloadHandler>()) {}

// Defined here because WebTransfer is a complete type only in this unit, and destroying m_Transfer
// needs that.
WebRequest::~WebRequest() = default;

// Guards the setters: libcurl reads m_Body in place during a transfer, so replacing it then would
// leave libcurl with a dangling pointer.
bool WebRequest::CheckNotSent(const char* what) const {
    if (!IsSent() && !m_Disposed) return true;
    Log::Error(std::string("[http] ") + what + " after the request was sent or disposed is ignored (" + m_Method + " " +
               m_Url + ")");
    return false;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    if (!CheckNotSent("SetRequestHeader")) return;
    // A line break in either part would start another header line on the wire, and a colon in the
    // name would end the name early.
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
        Log::Error("[http] bad request header '" + name + "' is ignored (" + m_Method + " " + m_Url + ")");
        return;
    }
    // A repeated name overwrites the value and keeps the first spelling and position, so m_Headers
    // holds a name at most once, whatever its case.
    for (auto& [n, v] : m_Headers) {
        if (SameName(n, name)) {
            v = std::move(value);
            return;
        }
    }
    m_Headers.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> WebRequest::GetRequestHeader(std::string_view name) const {
    for (const auto& [n, v] : m_Headers)
        if (SameName(n, name)) return v;
    return std::nullopt;
}

void WebRequest::SetUploadBody(std::string body, std::string contentType) {
    if (!CheckNotSent("SetUploadBody")) return;
    m_Body = std::move(body);
    m_BodyType = std::move(contentType);
}

void WebRequest::SetDownloadHandler(std::unique_ptr<DownloadHandler> handler) {
    if (!CheckNotSent("SetDownloadHandler")) return;
    m_Handler = handler ? std::move(handler) : std::make_unique<DownloadHandler>();
}

void WebRequest::SetTimeoutSeconds(double seconds) {
    if (!CheckNotSent("SetTimeoutSeconds")) return;
    // Written as a negated comparison so that a NaN is refused too. A stored 0 makes Prepare fall
    // back on the process-wide limit.
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        Log::Error("[http] a time-out must be 0 or more seconds; ignored");
        return;
    }
    m_TimeoutSeconds = seconds;
}

void WebRequest::SetRedirectLimit(int limit) {
    if (!CheckNotSent("SetRedirectLimit")) return;
    // A negative limit becomes 0, with which FollowRedirect follows nothing: the redirect answer
    // itself is then the result.
    m_RedirectLimit = std::max(0, limit);
}

void WebRequest::SetMaxBodyBytes(std::size_t bytes) {
    if (!CheckNotSent("SetMaxBodyBytes")) return;
    m_MaxBodyBytes = bytes;
}

const std::string& WebRequest::Text() const {
    // Static, so that a reference can still be returned after Dispose has dropped the handler.
    static const std::string kEmpty;
    return m_Handler ? m_Handler->Text() : kEmpty;
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    for (const auto& [n, v] : m_ResponseHeaders)
        if (SameName(n, name)) return v;
    return std::nullopt;
}

void* WebRequest::EasyHandle() const { return m_Transfer ? m_Transfer->easy : nullptr; }

// ---- Escaping

std::string WebRequest::EscapeURL(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        // Spelled out rather than isalnum, which follows the locale.
        bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            // u is unsigned, which keeps both indexes within 0 to 15. Byte 0xE9 gives 14 and 9,
            // hence %E9; a space gives %20, not '+'.
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
        }
    }
    return out;
}

std::string WebRequest::UnEscapeURL(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+' && plusAsSpace) {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 x 16 + 1 = 65, the letter A, and i then skips the two digits. An
            // escape that is cut short or not hexadecimal, such as a final "%4", is copied as it
            // stands.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// ---- Sending

bool WebRequest::Prepare(WebRequestDriver& driver, std::string& error) {
    if (!CheckUrl(m_Url, error)) return false;
    // From here on a false return may leave a half-built transfer behind; SendWebRequest releases
    // it.
    m_Transfer = std::make_unique<detail::WebTransfer>();
    auto* easy = static_cast<CURL*>(driver.TakeHandle());
    if (!easy) {
        error = "libcurl could not make a handle";
        return false;
    }
    m_Transfer->easy = easy;
    m_Transfer->driver = Ref<WebRequestDriver>(driver);

    // The wire method and the current address start as the caller's and change with redirects;
    // m_Method and m_Url stay as given, for the log lines.
    m_WireMethod = m_Method;
    m_CurrentUrl = m_Url;
    if (!BuildHeaders()) {
        error = "out of memory building the headers";
        return false;
    }

    // The request's own limit wins when it is above 0, otherwise the process-wide one applies; 0
    // in both places leaves the total time unlimited.
    const double timeout = m_TimeoutSeconds > 0 ? m_TimeoutSeconds : HttpSettings::TimeoutSeconds();
    const double connectTimeout = HttpSettings::ConnectTimeoutSeconds();
    const double lowSpeed = HttpSettings::LowSpeedTimeoutSeconds();
    m_BodyCap = m_MaxBodyBytes > 0 ? m_MaxBodyBytes : HttpSettings::MaxBodyBytes();
    // Held by the transfer, so a change of HttpSettings while it runs cannot free the store that
    // libcurl gets as a raw pointer.
    m_Transfer->certificateStore = HttpSettings::CertificateStore();

    CURLcode code = CURLE_OK;
    auto set = [&code](CURLcode c) {
        if (code == CURLE_OK) code = c;
    };
    set(curl_easy_setopt(easy, CURLOPT_URL, m_Url.c_str()));
    set(curl_easy_setopt(easy, CURLOPT_PRIVATE, this));
    set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_Transfer->errors.data()));
    set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    // Redirects are followed here, one by one (FollowRedirect), so each is checked before it is taken.
    set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
    // Certificate checks are always on; an extra authority only adds to what is trusted.
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    // No certificate is read or parsed per handshake. The platform's bundle file alone (no directory: a
    // directory keeps libcurl from caching the store) is parsed once a day; with an extra authority libcurl
    // loads nothing and every connection takes the one store parsed by HttpSettings. TLS sessions and
    // resolved names are kept across requests (the driver's share handle).
    set(curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr));
    set(curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 24L * 60 * 60));
    if (m_Transfer->certificateStore) {
        set(curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr));
        set(curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &UseCertificateStore));
        set(curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, m_Transfer->certificateStore.get()));
    }
    if (void* share = driver.Share()) set(curl_easy_setopt(easy, CURLOPT_SHARE, share));
    if (timeout > 0) set(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ToMilliseconds(timeout)));
    if (connectTimeout > 0) set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ToMilliseconds(connectTimeout)));
    // The time option takes whole seconds, so 0.5 is rounded up to 1 and not down to 0, which
    // would turn the check off.
    if (lowSpeed > 0) {
        set(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L));
        set(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::ceil(lowSpeed))));
    }
    // A Content-Length past the cap fails before any of the body is read; OnBody caps the rest.
    if (m_BodyCap > 0)
        set(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_BodyCap)));
    set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_Transfer->headers));
    set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody));
    set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, this));
    set(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader));
    set(curl_easy_setopt(easy, CURLOPT_HEADERDATA, this));

    if (m_Method == "GET") {
        set(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
    } else if (m_Method == "HEAD") {
        set(curl_easy_setopt(easy, CURLOPT_NOBODY, 1L));
    } else {
        // POST-style body for every other method; the body stays in m_Body while the transfer runs.
        set(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_Body.data()));
        set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Body.size())));
        // POSTFIELDS alone makes the request a POST. CUSTOMREQUEST changes just the method word,
        // so a PUT or a PATCH carries its body the same way.
        if (m_Method != "POST") set(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_Method.c_str()));
    }
    if (code != CURLE_OK) {
        error = std::string("libcurl refused an option: ") + curl_easy_strerror(code);
        return false;
    }
    return true;
}

// Builds the list afresh from m_Headers and m_WireMethod, so it must run again when a redirect
// changes either. libcurl keeps a pointer to the list and no copy, so CURLOPT_HTTPHEADER has to be
// set again after each call.
bool WebRequest::BuildHeaders() {
    if (m_Transfer->headers) curl_slist_free_all(m_Transfer->headers);
    m_Transfer->headers = nullptr;
    curl_slist* list = nullptr;
    auto append = [&list](const std::string& line) {
        // A failed append returns null and leaves the list as it was, so list keeps its old head
        // and can still be freed.
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (next) list = next;
        return next != nullptr;
    };
    bool ok = true;
    for (const auto& [name, value] : m_Headers) {
        // "name;" is libcurl's way of sending a header with an empty value.
        std::string line = name;
        line += value.empty() ? ";" : ": ";
        line += value;
        ok = ok && append(line);
    }
    // A body's type unless the caller set one (libcurl would say form-urlencoded), and no 100-continue wait.
    const bool sendsBody = m_WireMethod != "GET" && m_WireMethod != "HEAD";
    // A name with a colon and nothing after it tells libcurl to leave that header out. This drops
    // the type for an empty body and, below, the Expect header.
    if (sendsBody && !GetRequestHeader("Content-Type"))
        ok = ok && append(m_Body.empty() ? std::string("Content-Type:") : "Content-Type: " + m_BodyType);
    if (sendsBody) ok = ok && append("Expect:");
    m_Transfer->headers = list;
    return ok;
}

// True means the handle is set up for the next hop and has to run again. False ends the exchange:
// with m_RefusedRedirect empty the answer at hand is the result, while a reason in it makes
// FinishTransfer report a connection error.
bool WebRequest::FollowRedirect(int curlCode) {
    CURL* easy = m_Transfer ? m_Transfer->easy : nullptr;
    long status = 0;
    char* location = nullptr;
    if (!easy || curlCode != CURLE_OK || m_RedirectLimit <= 0) return false;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return false;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (!location || !*location) return false;
    // Copied, because libcurl owns the string and it may go when the handle is changed or run
    // again.
    const std::string next = location;
    auto refuse = [&](const std::string& why) {
        m_RefusedRedirect = "redirect to " + next + " not followed: " + why;
        return false;
    };
    // m_Redirects counts the hops already taken: a limit of 2 follows two and refuses the third.
    if (m_Redirects >= m_RedirectLimit)
        return refuse("more than " + std::to_string(m_RedirectLimit) + " redirects");
    Origin from;
    Origin to;
    if (!OriginOf(m_CurrentUrl, from) || !OriginOf(next, to)) return refuse("not an address");
    if (to.scheme != "http" && to.scheme != "https") return refuse("scheme " + to.scheme + " is not http or https");
    if (from.scheme == "https" && to.scheme != "https") return refuse("it leaves https for plain http");
    // 303 always, and 301/302 after a POST, go on as a GET without the body (what browsers do).
    bool keepsMethod = status == 307 || status == 308 || (m_WireMethod != "POST" && status != 303);
    // A HEAD stays a HEAD even after a 303; turned into a GET it would download a body.
    if (m_WireMethod == "HEAD") keepsMethod = true;
    // A PUT answered with 302 goes on as a PUT with its body and a POST answered with 302 as a
    // GET, while a POST answered with 308 stays a POST.
    const bool sendsBody = keepsMethod && m_WireMethod != "GET" && m_WireMethod != "HEAD" && !m_Body.empty();
    const bool sameOrigin = from == to;
    if (sendsBody && !sameOrigin) return refuse("it would send the request's body to another origin");
    // The removal is lasting: a later redirect back to the first origin does not bring these
    // headers back.
    if (!sameOrigin) {
        // The caller's cookie and credentials were meant for the first origin only.
        std::erase_if(m_Headers, [](const auto& header) {
            return SameName(header.first, "Cookie") || SameName(header.first, "Authorization");
        });
    }

    // libcurl counts connections per transfer and each hop is one, so the number is added up
    // before the next hop starts.
    long connects = 0;
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    m_NewConnections += connects;
    ++m_Redirects;
    m_CurrentUrl = next;
    // The redirect's own body must not end up in front of the next answer's.
    if (m_Handler) m_Handler->m_Data.clear();
    m_BodyTooLarge = false;
    CURLcode code = curl_easy_setopt(easy, CURLOPT_URL, m_CurrentUrl.c_str());
    if (!keepsMethod) {
        m_WireMethod = "GET";
        if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        // Clears a method word such as PUT set by Prepare, which would otherwise override the GET.
        if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
    }
    if (code != CURLE_OK || !BuildHeaders() ||
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_Transfer->headers) != CURLE_OK)
        return refuse("libcurl refused the new address");
    return true;
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
    if (m_Operation) return m_Operation;
    m_Operation = std::make_shared<WebRequestAsyncOperation>();
    // A weak reference: the request owns the operation, and a strong one back would keep both
    // alive for ever.
    m_Operation->m_Request = weak_from_this();

    Engine* engine = Engine::TryCurrent();
    if (!engine || !engine->IsMainThread()) {
        std::string why = engine ? "sent off the main thread" : "sent with no engine running";
        Log::Error("[http] " + m_Method + " " + m_Url + " " + why + "; it fails and no notice will come");
        EndWithConnectionError("Request " + why);
        return m_Operation;
    }
    WebRequestDriver* driver = WebRequestDriver::Instance();
    std::string error;
    if (m_Disposed) {
        error = "the request was disposed before it was sent";
    } else if (!driver) {
        error = "the engine's web request driver could not be made";
    } else if (Prepare(*driver, error)) {
        // Set before the driver takes over and withdrawn when it refuses, because ReleaseTransfer
        // keeps the transfer for as long as this is set.
        m_InFlight = true;
        if (driver->Add(shared_from_this())) return m_Operation;
        m_InFlight = false;
        error = "libcurl refused the transfer";
    }
    Log::Error("[http] " + m_Method + " " + m_Url + " cannot be sent: " + error);
    EndWithConnectionError(error);
    ReleaseTransfer();
    // The notice goes through the driver and is not raised here, so the caller first gets the
    // operation and can attach handlers or await it.
    if (driver) driver->NotifyNextFrame(shared_from_this());
    return m_Operation;
}

Task<void> WebRequest::SendAsync() {
    std::shared_ptr<WebRequestAsyncOperation> op = SendWebRequest();
    return op->AsTask();
}

void WebRequest::Abort() {
    if (!m_InFlight) return;
    // Keeps this object alive to the end of the method, whatever reference Remove lets go of.
    std::shared_ptr<WebRequest> self = shared_from_this();
    WebRequestDriver* driver = m_Transfer ? m_Transfer->driver.Get() : nullptr;
    if (driver) driver->Remove(*this);
    m_InFlight = false;
    EndWithConnectionError("Request aborted");
    // The handle is out of the multi handle now, so it may go at once.
    ReleaseTransfer();
    if (driver) driver->NotifyNextFrame(std::move(self));
}

void WebRequest::Dispose() {
    // Abort comes first, since libcurl reads m_Body and the callbacks write to the handler while
    // the transfer runs. For a request that is not in flight it does nothing.
    Abort();
    ReleaseTransfer();
    m_Handler.reset();
    std::string().swap(m_Body);
    m_Headers.clear();
    m_ResponseHeaders.clear();
    m_Disposed = true;
}

void WebRequest::ReleaseTransfer() {
    // A handle that is still part of the driver's multi handle must not be freed, so m_InFlight
    // has to be cleared first.
    if (!m_InFlight) m_Transfer.reset();
}

// ---- libcurl callbacks (main thread, inside curl_multi_perform): they only store bytes.

std::size_t WebRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    const std::size_t bytes = size * count;
    if (!request->m_Handler) return CURL_WRITEFUNC_ERROR;
    std::string& body = request->m_Handler->m_Data;
    // The subtraction cannot go below 0, and no sum can wrap round. With a cap of 100 and 90 bytes
    // stored there is room for 10, so a piece of 20 is refused.
    if (request->m_BodyCap > 0 && bytes > request->m_BodyCap - std::min(body.size(), request->m_BodyCap)) {
        // libcurl reports just a write error; this flag lets FinishTransfer tell the cap from
        // other failures.
        request->m_BodyTooLarge = true;
        std::string().swap(body);
        return CURL_WRITEFUNC_ERROR;
    }
    // A C++ exception must not pass through libcurl's C code, so running out of memory becomes an
    // error return.
    try {
        // The announced length at once: no regrowth copying the body over and over inside a frame.
        if (body.empty() && request->m_ContentLength > 0 &&
            (request->m_BodyCap == 0 || static_cast<std::size_t>(request->m_ContentLength) <= request->m_BodyCap))
            body.reserve(static_cast<std::size_t>(request->m_ContentLength));
        body.append(data, bytes);
    } catch (const std::bad_alloc&) {
        return CURL_WRITEFUNC_ERROR;
    }
    if (request->m_ContentLength > 0 && request->m_Operation) {
        double part =
            static_cast<double>(request->m_Handler->m_Data.size()) / static_cast<double>(request->m_ContentLength);
        // Held at 0.99 at most: the last byte is not yet the end, as FinishTransfer still has to
        // run.
        request->m_Operation->SetProgress(static_cast<float>(std::min(part, 0.99)));
    }
    return bytes;
}

std::size_t WebRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    const std::size_t bytes = size * count;
    std::string_view line = Trim(std::string_view(data, bytes));
    try {
        if (line.rfind("HTTP/", 0) == 0) {
            // A new answer (after a redirect or an interim 100): its headers replace the last ones.
            request->m_StatusLine = std::string(line);
            request->m_ResponseHeaders.clear();
            request->m_ContentLength = -1;
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            std::string_view name = Trim(line.substr(0, colon));
            std::string_view value = Trim(line.substr(colon + 1));
            request->m_ResponseHeaders.emplace_back(std::string(name), std::string(value));
            if (SameName(name, "Content-Length")) {
                long long length = 0;
                bool digits = !value.empty();
                for (char c : value) {
                    // The bound is tested before multiplying: once length is past 2^50, about
                    // 1.1e15, one more digit marks the value as bad, long before a long long could
                    // overflow.
                    if (c < '0' || c > '9' || length > (1LL << 50))
                        digits = false;
                    else
                        length = length * 10 + (c - '0');
                }
                // -1 stands for an unknown length: OnBody then neither reserves memory nor reports
                // progress.
                request->m_ContentLength = digits ? length : -1;
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return bytes;
}

// ---- Outcome (main thread, from the frame pump)

void WebRequest::FinishTransfer(int curlCode) {
    auto code = static_cast<CURLcode>(curlCode);
    CURL* easy = m_Transfer ? m_Transfer->easy : nullptr;
    long status = 0;
    char* effective = nullptr;
    if (easy) {
        long connects = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
        m_NewConnections += connects;
    }
    m_ResponseCode = status;
    // effective points to memory of the handle, so it is copied before ReleaseTransfer below.
    // Without one the caller's own address is used.
    m_EffectiveUrl = effective ? effective : m_Url;
    m_InFlight = false;
    m_Done = true;

    // The size cases are tested first, because the same write error without the flag belongs to
    // the last branch.
    if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && m_BodyTooLarge)) {
        m_Result = WebRequestResult::DataProcessingError;
        m_Error = "the answer's body is larger than the limit of " + std::to_string(m_BodyCap) + " bytes";
        if (m_Handler) std::string().swap(m_Handler->m_Data);
        Log::Error("[http] " + m_Method + " " + m_Url + ": " + m_Error);
    } else if (code == CURLE_OK && !m_RefusedRedirect.empty()) {
        m_Result = WebRequestResult::ConnectionError;
        m_Error = m_RefusedRedirect;
        Log::Error("[http] " + m_Method + " " + m_Url + ": " + m_Error);
    } else if (code == CURLE_OK && status >= 400) {
        // The handler does not decode the body, but the bytes stay in it, so the caller can still
        // read the server's error text.
        m_Result = WebRequestResult::ProtocolError;
        m_Error = m_StatusLine.empty() ? "HTTP " + std::to_string(status) : m_StatusLine;
    } else if (code == CURLE_OK) {
        m_Result = WebRequestResult::Success;
        std::string error;
        bool used = false;
        try {
            // Having no handler counts as success. An exception leaves used false, so it ends like
            // a refusal by the handler, with its text as the reason.
            used = !m_Handler || m_Handler->OnComplete(error);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!used) {
            m_Result = WebRequestResult::DataProcessingError;
            m_Error = error.empty() ? "the download handler could not use the answer" : error;
            Log::Error("[http] " + m_Method + " " + m_Url + ": " + m_Error);
        }
    } else {
        // A write error without the size flag comes from a callback that gave up, for instance
        // when memory ran out. The other codes count as connection errors.
        m_Result =
            code == CURLE_WRITE_ERROR ? WebRequestResult::DataProcessingError : WebRequestResult::ConnectionError;
        m_Error = curl_easy_strerror(code);
        std::string detail = m_Transfer ? std::string(m_Transfer->errors.data()) : std::string();
        if (!detail.empty() && detail != m_Error) m_Error += ": " + detail;
        Log::Warning("[http] " + m_Method + " " + m_Url + " failed: " + m_Error);
    }
    ReleaseTransfer();
}

void WebRequest::EndWithConnectionError(std::string error) {
    m_InFlight = false;
    m_Done = true;
    m_Result = WebRequestResult::ConnectionError;
    m_Error = std::move(error);
}

void WebRequest::RaiseCompleted() {
    // The local pointer keeps the operation alive while its handlers run, even if one of them lets
    // go of the request.
    std::shared_ptr<WebRequestAsyncOperation> op = m_Operation;
    if (!op) return;
    try {
        op->Finish();
    } catch (const std::exception& e) {
        Log::Exception("[http] a Completed handler of " + m_Method + " " + m_Url + " threw: " + e.what());
    } catch (...) {
        Log::Exception("[http] a Completed handler of " + m_Method + " " + m_Url + " threw");
    }
    // Comes after the handlers, and also when one threw, so a throwing handler does not leave an
    // awaiting coroutine waiting.
    if (op->m_Source) op->m_Source->TrySetResult();
}

// Ends the request at engine shutdown without calling the Completed handlers or completing the
// task: what waits on it is dropped, not resumed.
void WebRequest::Orphan() {
    if (!m_Done) EndWithConnectionError("Request aborted: the engine shut down");
    m_InFlight = false;
    ReleaseTransfer();
    if (!m_Operation) return;
    // Moved out first: dropping them may destroy coroutines that hold this request.
    std::optional<TaskCompletionSource<void>> source = std::move(m_Operation->m_Source);
    // A moved-from optional still counts as holding a value, so it is emptied explicitly.
    m_Operation->m_Source.reset();
    m_Operation->Completed.Clear();
    source.reset();
}

}  // namespace engine
