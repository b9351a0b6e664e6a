/*
 * Keeps the process-wide web request settings in one function-local state. An extra authority is
 * checked, joined to the platform's PEM bundle and stored as text; the parsed OpenSSL store is
 * made from that text when CertificateStore first needs it. Each change of the bundle drops the
 * parsed store, so the two cannot disagree. Setters that refuse a value leave the state as it was.
 */
#include "engine/net/HttpSettings.hpp"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/Log.hpp"
#include "engine/net/WebRequestDriver.hpp"

namespace engine {

namespace {

constexpr const char* kFallbackBundle = "/etc/ssl/certs/ca-certificates.crt";

struct SettingsState {
    std::shared_ptr<const std::string> bundle;  // platform bundle + extra authority, or null
    std::shared_ptr<void> store;                // the bundle parsed (X509_STORE*), made on first use
    double timeout = HttpSettings::kDefaultTimeoutSeconds;
    double connectTimeout = HttpSettings::kDefaultConnectTimeoutSeconds;
    double lowSpeed = HttpSettings::kDefaultLowSpeedSeconds;
    std::size_t maxBodyBytes = HttpSettings::kDefaultMaxBodyBytes;
};

SettingsState& State() {
    static SettingsState state;
    return state;
}

// How many certificates the PEM text holds (0 when none, or when it is not PEM).
int CountCertificates(std::string_view pem) {
    // BIO_new_mem_buf takes an int length, so a longer text counts as holding none.
    if (pem.empty() || pem.size() > static_cast<std::size_t>(INT_MAX)) return 0;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return 0;
    int count = 0;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_free(cert);
        ++count;
    }
    BIO_free(bio);
    ERR_clear_error();  // the read that ends the loop leaves a "no start line" error behind
    return count;
}

// out is written only on success. An empty file succeeds with an empty text, which the callers
// then reject by counting certificates.
bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    out = text.str();
    return true;
}

// A NaN fails the first comparison and an infinity the second.
bool CheckSeconds(double seconds, const char* what) {
    if (seconds >= 0 && std::isfinite(seconds)) return true;
    Log::Error(std::string("[http] ") + what + " must be 0 or more seconds; the setting is unchanged");
    return false;
}

}  // namespace

std::string HttpSettings::PlatformCertificateBundlePath() {
    detail::InitCurl();
    std::string path;
    if (CURL* easy = curl_easy_init()) {
        char* info = nullptr;
        // info points to memory of the handle, so it is copied before the cleanup.
        if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &info) == CURLE_OK && info) path = info;
        curl_easy_cleanup(easy);
    }
    return path.empty() ? kFallbackBundle : path;
}

bool HttpSettings::SetExtraCertificateAuthority(const std::filesystem::path& pemPath) {
    std::string pem;
    if (!ReadFile(pemPath, pem)) {
        Log::Error("[http] cannot read the certificate authority file '" + pemPath.string() +
                   "'; the trusted authorities are unchanged");
        return false;
    }
    return SetExtraCertificateAuthorityPem(pem);
}

bool HttpSettings::SetExtraCertificateAuthorityPem(std::string_view pem) {
    // Checked before anything is changed, so bad text leaves the earlier authority in use. Good
    // text replaces an earlier extra authority; they do not add up.
    if (CountCertificates(pem) == 0) {
        Log::Error(
            "[http] the extra certificate authority holds no PEM certificate; the trusted authorities are "
            "unchanged");
        return false;
    }
    // The platform's authorities stay trusted: libcurl takes one bundle, so the extra one is appended to it.
    std::string bundle;
    const std::string platform = PlatformCertificateBundlePath();
    if (!ReadFile(platform, bundle) || CountCertificates(bundle) == 0) {
        Log::Warning("[http] the platform's certificate bundle '" + platform +
                     "' could not be read; only the extra authority is trusted");
        bundle.clear();
    }
    // Keeps the END line of one part and the BEGIN line of the next apart, as PEM needs each on a
    // line of its own.
    if (!bundle.empty() && bundle.back() != '\n') bundle += '\n';
    bundle.append(pem);
    if (bundle.back() != '\n') bundle += '\n';
    State().bundle = std::make_shared<const std::string>(std::move(bundle));
    // This store was parsed from the old bundle; the next CertificateStore call parses the new
    // one. A request that holds the old store keeps it alive through its shared pointer.
    State().store.reset();
    return true;
}

void HttpSettings::ClearExtraCertificateAuthority() {
    State().bundle.reset();
    State().store.reset();
}

std::shared_ptr<void> HttpSettings::CertificateStore() {
    SettingsState& state = State();
    // Returns the store already parsed, or null without an extra authority: bundle and store are
    // cleared together, so with no bundle the store is null too.
    if (!state.bundle || state.store) return state.store;
    X509_STORE* store = X509_STORE_new();
    BIO* bio = store ? BIO_new_mem_buf(state.bundle->data(), static_cast<int>(state.bundle->size())) : nullptr;
    if (!bio) {
        // X509_STORE_free accepts null, so this branch covers a failure of either allocation.
        X509_STORE_free(store);
        Log::Error("[http] out of memory parsing the certificate bundle");
        return nullptr;
    }
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, cert);  // a duplicate is refused harmlessly
        // X509_STORE_add_cert takes a reference of its own, so this one is released each time
        // round.
        X509_free(cert);
    }
    BIO_free(bio);
    ERR_clear_error();
    state.store = std::shared_ptr<void>(store, [](void* s) { X509_STORE_free(static_cast<X509_STORE*>(s)); });
    return state.store;
}

bool HttpSettings::HasExtraCertificateAuthority() { return State().bundle != nullptr; }

std::shared_ptr<const std::string> HttpSettings::CertificateBundle() { return State().bundle; }

void HttpSettings::SetTimeoutSeconds(double seconds) {
    if (CheckSeconds(seconds, "the request time-out")) State().timeout = seconds;
}

double HttpSettings::TimeoutSeconds() { return State().timeout; }

void HttpSettings::SetConnectTimeoutSeconds(double seconds) {
    if (CheckSeconds(seconds, "the connect time-out")) State().connectTimeout = seconds;
}

double HttpSettings::ConnectTimeoutSeconds() { return State().connectTimeout; }

void HttpSettings::SetLowSpeedTimeoutSeconds(double seconds) {
    if (CheckSeconds(seconds, "the low-speed time-out")) State().lowSpeed = seconds;
}

double HttpSettings::LowSpeedTimeoutSeconds() { return State().lowSpeed; }

void HttpSettings::SetMaxBodyBytes(std::size_t bytes) { State().maxBodyBytes = bytes; }

std::size_t HttpSettings::MaxBodyBytes() { return State().maxBodyBytes; }

// Replaces the whole state, so the extra authority and its parsed store go too.
void HttpSettings::Reset() { State() = SettingsState{}; }

}  // namespace engine
