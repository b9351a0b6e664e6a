#include "engine/net/HttpSettings.hpp"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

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
    double timeout = 0;
    double connectTimeout = 0;
};

SettingsState& State() {
    static SettingsState state;
    return state;
}

// How many certificates the PEM text holds (0 when none, or when it is not PEM).
int CountCertificates(std::string_view pem) {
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

bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    out = text.str();
    return true;
}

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
    if (!bundle.empty() && bundle.back() != '\n') bundle += '\n';
    bundle.append(pem);
    if (bundle.back() != '\n') bundle += '\n';
    State().bundle = std::make_shared<const std::string>(std::move(bundle));
    return true;
}

void HttpSettings::ClearExtraCertificateAuthority() { State().bundle.reset(); }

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

void HttpSettings::Reset() { State() = SettingsState{}; }

}  // namespace engine
