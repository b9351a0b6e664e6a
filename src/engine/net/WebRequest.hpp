#pragma once
// The engine's web request: one HTTP or HTTPS exchange over libcurl's multi interface, driven once per frame
// on the main thread by the engine (WebRequestDriver, a behaviour in the persistent scene made on first use).
//
//   auto request = engine::WebRequest::Get(base + "/heroes/all");
//   request->SetRequestHeader("cookie", "session=" + token);
//   co_await request->SendAsync();                  // resumes on the main thread once it is done
//   if (request->Result() == engine::WebRequestResult::Success) Use(request->Text());
//   request->Dispose();
//
// Rules the game code relies on:
//  - Main thread only. Nothing runs on another thread: the frame pump calls libcurl, and the Completed notice
//    is raised from the pump (the Update phase), never inside SendWebRequest, Abort or a libcurl callback.
//  - Requests are held by std::shared_ptr. The engine holds a sent request until it is done, so dropping
//    every reference does not stop it; Abort or Dispose does.
//  - Redirects are followed (up to RedirectLimit()) only where they keep the request safe: never from https
//    to http, and never re-sending a body, a cookie or credentials to another origin. Certificates are
//    always checked (HttpSettings may add an authority, never switch checking off). Every wait is bounded
//    (HttpSettings' time-outs), and so is the answer's body (MaxBodyBytes).
//  - An aborted request (Abort, Dispose while in flight) ends as ConnectionError "Request aborted"; its
//    Completed notice is still raised, from the next frame. When the engine itself goes away, requests in
//    flight end the same way but without a notice.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/AsyncOperation.hpp"
#include "engine/Task.hpp"

namespace engine {

class WebRequest;
class WebRequestDriver;

enum class WebRequestResult {
    InProgress,           // not sent yet, or not done
    Success,              // the exchange completed with a status below 400
    ConnectionError,      // no exchange: refused, unreachable, TLS failure, time-out, cut short, aborted
    ProtocolError,        // the exchange completed with an HTTP status of 400 or above (the body is kept)
    DataProcessingError,  // the answer arrived but its download handler could not use it (not an image)
};

const char* WebRequestResultName(WebRequestResult result);

// A form sent as application/x-www-form-urlencoded, fields in the order added.
class WebForm {
public:
    void AddField(std::string name, std::string value);
    void AddField(std::string name, long long value);
    [[nodiscard]] bool Empty() const { return m_Fields.empty(); }
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& Fields() const { return m_Fields; }
    // "name=value&..." with both percent-encoded (WebRequest::EscapeURL).
    [[nodiscard]] std::string Encode() const;

private:
    std::vector<std::pair<std::string, std::string>> m_Fields;
};

// Receives the answer's body. The base keeps the bytes; a derived handler (DownloadHandlerTexture) also turns
// them into something else once the exchange succeeded.
class DownloadHandler {
public:
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;
    virtual ~DownloadHandler() = default;

    // The body as received so far (the whole body once the request is done), as text.
    [[nodiscard]] const std::string& Text() const { return m_Data; }
    [[nodiscard]] const std::string& Data() const { return m_Data; }

protected:
    // Once, on the main thread, when the exchange succeeded (status below 400). False, with a reason in
    // `error`, fails the request as DataProcessingError.
    virtual bool OnComplete(std::string& error) {
        static_cast<void>(error);
        return true;
    }

private:
    friend class WebRequest;
    std::string m_Data;
};

// What SendWebRequest returns: an engine asynchronous operation (progress, done flag, Completed notice) of
// the request. It never "fails" as an AsyncOperation: the request's Result() says how it went.
class WebRequestAsyncOperation : public AsyncOperation {
public:
    // The request, or nullptr once nothing else holds it.
    [[nodiscard]] std::shared_ptr<WebRequest> Request() const { return m_Request.lock(); }
    // A task that completes (never faults) after the Completed notice; completed already when done.
    [[nodiscard]] Task<void> AsTask();

private:
    friend class WebRequest;
    std::weak_ptr<WebRequest> m_Request;
    std::optional<TaskCompletionSource<void>> m_Source;
};

namespace detail {
struct WebTransfer;
}

class WebRequest : public std::enable_shared_from_this<WebRequest> {
    struct Key {};

public:
    static constexpr int kDefaultRedirectLimit = 32;

    // A GET of the address.
    static std::shared_ptr<WebRequest> Get(std::string url);
    // A POST of the form, form-urlencoded; an empty form sends no body.
    static std::shared_ptr<WebRequest> Post(std::string url, const WebForm& form);
    // A PUT of a raw body (Content-Type application/octet-stream unless a header sets another).
    static std::shared_ptr<WebRequest> Put(std::string url, std::string body);
    // Any method ("DELETE", "PATCH", "HEAD", ...); a body is set with SetUploadBody.
    static std::shared_ptr<WebRequest> Create(std::string method, std::string url);

    WebRequest(Key, std::string method, std::string url);
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    [[nodiscard]] const std::string& Method() const { return m_Method; }
    [[nodiscard]] const std::string& Url() const { return m_Url; }

    // ---- Before sending (ignored, with an error line, once sent).
    // Sets a header, replacing one of the same name (names compare without case).
    void SetRequestHeader(std::string name, std::string value);
    [[nodiscard]] std::optional<std::string> GetRequestHeader(std::string_view name) const;
    // The body to send; an empty body sends none. contentType is used unless a header sets one.
    void SetUploadBody(std::string body, std::string contentType = "application/octet-stream");
    [[nodiscard]] const std::string& UploadBody() const { return m_Body; }
    // Where the answer goes; a buffer (the base DownloadHandler) by default.
    void SetDownloadHandler(std::unique_ptr<DownloadHandler> handler);
    // Time limit of this request in seconds of real time; 0 (the default) takes HttpSettings::TimeoutSeconds.
    void SetTimeoutSeconds(double seconds);
    [[nodiscard]] double TimeoutSeconds() const { return m_TimeoutSeconds; }
    // Redirects followed at most; 0 follows none (a redirect is then the answer).
    void SetRedirectLimit(int limit);
    [[nodiscard]] int RedirectLimit() const { return m_RedirectLimit; }
    // The largest answer body taken; 0 (the default) takes HttpSettings::MaxBodyBytes. A larger body (or
    // a Content-Length announcing one) fails the request as DataProcessingError and frees what came.
    void SetMaxBodyBytes(std::size_t bytes);
    [[nodiscard]] std::size_t MaxBodyBytes() const { return m_MaxBodyBytes; }

    // ---- Sending.
    // Starts the exchange; the same operation is returned for every call. A request that cannot start (a
    // malformed address, disposed, no engine) is done with ConnectionError; its notice comes next frame.
    std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();
    // Sends (when not sent yet) and gives a task that completes after the Completed notice (never faults).
    Task<void> SendAsync();
    // Ends an exchange in flight as ConnectionError "Request aborted"; nothing when not in flight.
    void Abort();
    // Aborts, then releases the connection handle, the bodies and the download handler. The outcome
    // (Result, ResponseCode, Error) stays readable; Text() reads empty and GetDownloadHandler() nullptr.
    void Dispose();
    [[nodiscard]] bool IsDisposed() const { return m_Disposed; }

    // ---- Outcome.
    [[nodiscard]] bool IsSent() const { return m_Operation != nullptr; }
    [[nodiscard]] bool IsDone() const { return m_Done; }
    [[nodiscard]] WebRequestResult Result() const { return m_Result; }
    // The HTTP status of the last answer (after redirects); 0 when none arrived.
    [[nodiscard]] long ResponseCode() const { return m_ResponseCode; }
    // Empty on success; else what went wrong ("HTTP/1.1 404 Not Found", "Couldn't connect to server: ...").
    [[nodiscard]] const std::string& Error() const { return m_Error; }
    [[nodiscard]] DownloadHandler* GetDownloadHandler() const { return m_Handler.get(); }
    // The answer's body as text (also for error statuses); empty before any arrives and after Dispose.
    [[nodiscard]] const std::string& Text() const;
    [[nodiscard]] std::size_t DownloadedBytes() const { return Text().size(); }
    // Headers of the last answer, in order; GetResponseHeader gives the first of the name (any case).
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& ResponseHeaders() const {
        return m_ResponseHeaders;
    }
    [[nodiscard]] std::optional<std::string> GetResponseHeader(std::string_view name) const;
    // Connections this request had to open (0 when it reused one the engine keeps alive).
    [[nodiscard]] long NewConnections() const { return m_NewConnections; }
    // The address of the last answer (differs from Url() after redirects).
    [[nodiscard]] const std::string& EffectiveUrl() const { return m_EffectiveUrl; }
    [[nodiscard]] const std::shared_ptr<WebRequestAsyncOperation>& Operation() const { return m_Operation; }

    // Percent-encodes every byte but the unreserved characters of RFC 3986 (A-Z a-z 0-9 - . _ ~).
    static std::string EscapeURL(std::string_view text);
    // Decodes %XX escapes, and '+' as a space unless plusAsSpace is false (paths); a malformed escape stays
    // as it is.
    static std::string UnEscapeURL(std::string_view text, bool plusAsSpace = true);

private:
    friend class WebRequestDriver;

    // libcurl's callbacks (on the main thread, inside curl_multi_perform).
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);

    bool Prepare(WebRequestDriver& driver, std::string& error);
    // The header list for the current method (a body's type and no 100-continue wait when it sends one);
    // false when out of memory.
    bool BuildHeaders();
    // The driver's side, before FinishTransfer: when the answer is a redirect this request may follow,
    // points the handle at the new address and returns true (the driver adds it again); a redirect it
    // must not follow ends the request with the reason.
    bool FollowRedirect(int curlCode);
    // The driver's side: the transfer ended with a libcurl code; sets the outcome (main thread).
    void FinishTransfer(int curlCode);
    // Ends the request now with ConnectionError and this text (no notice is raised here).
    void EndWithConnectionError(std::string error);
    // Raises Completed and completes the task (from the frame pump).
    void RaiseCompleted();
    // The engine went away with this request in flight: ends it without a notice and drops whatever waits
    // on it (its task can never complete), so nothing is held in a cycle.
    void Orphan();
    [[nodiscard]] void* EasyHandle() const;
    void ReleaseTransfer();
    [[nodiscard]] bool CheckNotSent(const char* what) const;

    std::string m_Method;
    std::string m_Url;
    std::vector<std::pair<std::string, std::string>> m_Headers;
    std::string m_Body;
    std::string m_BodyType;
    std::unique_ptr<DownloadHandler> m_Handler;
    double m_TimeoutSeconds = 0;
    int m_RedirectLimit = kDefaultRedirectLimit;
    std::size_t m_MaxBodyBytes = 0;
    std::size_t m_BodyCap = 0;  // in force while sending; 0 = none
    bool m_BodyTooLarge = false;
    int m_Redirects = 0;
    std::string m_CurrentUrl;  // the address of the exchange under way (after redirects)
    std::string m_WireMethod;  // the method on the wire: a redirect may turn a POST into a GET
    std::string m_RefusedRedirect;

    std::unique_ptr<detail::WebTransfer> m_Transfer;
    std::shared_ptr<WebRequestAsyncOperation> m_Operation;
    bool m_InFlight = false;
    bool m_Done = false;
    bool m_Disposed = false;
    WebRequestResult m_Result = WebRequestResult::InProgress;
    long m_ResponseCode = 0;
    std::string m_Error;
    std::string m_StatusLine;
    std::string m_EffectiveUrl;
    std::vector<std::pair<std::string, std::string>> m_ResponseHeaders;
    long long m_ContentLength = -1;
    long m_NewConnections = 0;
};

}  // namespace engine
