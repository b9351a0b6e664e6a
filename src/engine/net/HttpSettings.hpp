#pragma once
// Process-wide settings of the engine's web requests (engine::WebRequest). Read when a request is sent, so a
// change applies to requests sent afterwards. Main thread only.
//
// Certificate checks are always on (peer and host name); there is no setting that turns them off. A test may
// ADD a certificate authority: requests then trust the platform's authorities and that one.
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

    // Time limit of a whole request, in seconds of real time; 0 (the default) is none.
    static void SetTimeoutSeconds(double seconds);
    [[nodiscard]] static double TimeoutSeconds();
    // Time limit of connecting (TCP and TLS handshake), in seconds of real time; 0 (the default) leaves
    // libcurl's own limit of 300 s.
    static void SetConnectTimeoutSeconds(double seconds);
    [[nodiscard]] static double ConnectTimeoutSeconds();

    // Every setting back to its default.
    static void Reset();

    // What a request trusts when an extra authority is set: the platform's bundle followed by the extra
    // authority, as one PEM text. Null without an extra authority (the platform's store is used as it is).
    [[nodiscard]] static std::shared_ptr<const std::string> CertificateBundle();
    // The platform's bundle file, as libcurl reports it (Debian: /etc/ssl/certs/ca-certificates.crt).
    [[nodiscard]] static std::string PlatformCertificateBundlePath();
};

}  // namespace engine
