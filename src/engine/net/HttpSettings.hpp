#pragma once
// Process-wide settings of the engine's web requests (engine::WebRequest). Read when a request is sent, so a
// change applies to requests sent afterwards. Main thread only.
//
// Certificate checks are always on (peer and host name); there is no setting that turns them off. A test may
// ADD a certificate authority: requests then trust the platform's authorities and that one.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class HttpSettings {
public:
    HttpSettings() = delete;

    // Trusts the certificate authority (or authorities) of a PEM file besides the platform's own. False, with
    // an error line, when the file cannot be read or holds no certificate; the previous setting then stays.
    static bool SetExtraCertificateAuthority(const std::filesystem::path& pemPath);
    // The same from PEM text in memory.
    static bool SetExtraCertificateAuthorityPem(std::string_view pem);
    // Back to the platform's authorities only.
    static void ClearExtraCertificateAuthority();
    [[nodiscard]] static bool HasExtraCertificateAuthority();

    // Every wait is bounded by default, so a server that never answers cannot keep a request in progress
    // for ever. Seconds of real time; 0 turns a limit off.
    static constexpr double kDefaultTimeoutSeconds = 60;         // a whole request, redirects included
    static constexpr double kDefaultConnectTimeoutSeconds = 10;  // TCP and TLS handshake of a connection
    static constexpr double kDefaultLowSpeedSeconds = 20;        // less than 1 byte a second this long
    // The largest answer body a request takes; past it the request fails at once (DataProcessingError).
    static constexpr std::size_t kDefaultMaxBodyBytes = 32 * 1024 * 1024;

    // Time limit of a whole request.
    static void SetTimeoutSeconds(double seconds);
    [[nodiscard]] static double TimeoutSeconds();
    // Time limit of connecting (TCP and TLS handshake).
    static void SetConnectTimeoutSeconds(double seconds);
    [[nodiscard]] static double ConnectTimeoutSeconds();
    // A request that moves less than one byte a second (either way) for this long fails: a stalled
    // server is given up well before the whole request's limit.
    static void SetLowSpeedTimeoutSeconds(double seconds);
    [[nodiscard]] static double LowSpeedTimeoutSeconds();
    // The body cap of requests that set none of their own; 0 is none.
    static void SetMaxBodyBytes(std::size_t bytes);
    [[nodiscard]] static std::size_t MaxBodyBytes();

    // Every setting back to its default.
    static void Reset();

    // What a request trusts when an extra authority is set: the platform's bundle followed by the extra
    // authority, as one PEM text. Null without an extra authority (the platform's store is used as it is).
    [[nodiscard]] static std::shared_ptr<const std::string> CertificateBundle();
    // The same bundle parsed once into an OpenSSL X509_STORE (X509_STORE*), handed to every TLS connection
    // so no handshake reads or parses certificates again. Null without an extra authority.
    [[nodiscard]] static std::shared_ptr<void> CertificateStore();
    // The platform's bundle file, as libcurl reports it (Debian: /etc/ssl/certs/ca-certificates.crt).
    [[nodiscard]] static std::string PlatformCertificateBundlePath();
};

}  // namespace engine
