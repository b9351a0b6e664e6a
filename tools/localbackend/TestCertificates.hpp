#pragma once
// Certificates for HTTPS and secure WebSocket tests, generated at run time with OpenSSL (never stored in
// the repository): a test certificate authority, a server certificate for "localhost" and 127.0.0.1 signed
// by it, and the broken ones a client must refuse. Keys are ECDSA P-256.
#include <filesystem>
#include <string>

namespace localbackend {

// What an HTTPS listener serves: the certificate (PEM) and its private key (PEM).
struct ServerCertificate {
    std::string certificatePem;
    std::string privateKeyPem;
};

class TestCertificates {
public:
    // Generates a fresh set; throws std::runtime_error with OpenSSL's reason when that fails.
    static TestCertificates Generate();
    // One set per process, generated on first use (thread-safe).
    static const TestCertificates& Shared();

    // The authority a client adds as an extra trusted certificate authority.
    const std::string& CaPem() const { return m_CaPem; }
    // Writes CaPem() to path (replacing the file); throws std::runtime_error when it cannot.
    void WriteCaFile(const std::filesystem::path& path) const;

    // Valid now, for DNS "localhost" and IP 127.0.0.1 (and ::1), signed by the authority.
    const ServerCertificate& Server() const { return m_Server; }
    // The same names and authority, but its validity ended yesterday.
    const ServerCertificate& Expired() const { return m_Expired; }
    // Valid and signed by the authority, but only for "wrong.host.invalid".
    const ServerCertificate& WrongHost() const { return m_WrongHost; }
    // Valid for localhost and 127.0.0.1, but signed by itself: no client trusts it.
    const ServerCertificate& SelfSigned() const { return m_SelfSigned; }

    static constexpr const char* kWrongHostName = "wrong.host.invalid";

private:
    TestCertificates() = default;

    std::string m_CaPem;
    ServerCertificate m_Server;
    ServerCertificate m_Expired;
    ServerCertificate m_WrongHost;
    ServerCertificate m_SelfSigned;
};

}  // namespace localbackend
