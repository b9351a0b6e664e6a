// HTTPS and secure WebSocket with the certificates generated at run time: the test authority verifies,
// and every broken certificate is refused by a verifying client.
#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BeastClient.hpp"
#include "localbackend/LocalBackend.hpp"
#include "localbackend/TestCertificates.hpp"

namespace backendtest {
namespace {

using localbackend::BackendOptions;
using localbackend::LocalBackend;
using localbackend::ServerCertificate;
using localbackend::TestCertificates;

// The suite shares one generated set, so the authority a client trusts and the server certificate
// a backend presents come from the same generation. Mixing in a set from Generate() would break
// verification, since each generation has its own authority.
const TestCertificates& Certificates() { return TestCertificates::Shared(); }

std::unique_ptr<LocalBackend> StartHttps(const ServerCertificate& certificate) {
    BackendOptions options;
    options.https = certificate;
    auto backend = std::make_unique<LocalBackend>(options);
    backend->Start();
    // Gives a verified client something to fetch. In the refusal tests the handshake ends before a
    // request can reach this route.
    backend->Script("GET", "/regions", {200, R"([{"name":"eu"}])"});
    return backend;
}

TEST(LocalBackendTls, TheServerCertificateVerifiesAgainstTheTestAuthorityByNameAndAddress) {
    auto backend = StartHttps(Certificates().Server());
    ASSERT_NE(backend->HttpsPort(), 0);
    EXPECT_NE(backend->HttpsPort(), backend->Port());
    for (const char* host : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        // The host is passed with the authority, so each pass checks the certificate against
        // another identity: first a DNS name, then an IP address. A new client per pass forces a
        // new handshake.
        HttpClient client(backend->HttpsPort(), TlsTarget{Certificates().CaPem(), host});
        ClientResponse got = client.Send({"GET", "/regions", {}, {}});
        ASSERT_FALSE(got.error) << got.error.message();
        EXPECT_EQ(client.VerifyResult(), X509_V_OK);
        EXPECT_EQ(got.body, R"([{"name":"eu"}])");
    }
    // One request per host in the loop. The plain request further down becomes the third, which is
    // why it is read at index 2.
    ASSERT_EQ(backend->RequestCount(), 2u);
    EXPECT_TRUE(backend->Requests()[0].secure);
    // The plain listener goes on serving beside it.
    HttpClient plain(backend->Port());
    EXPECT_EQ(plain.Send({"GET", "/regions", {}, {}}).status, 200);
    EXPECT_FALSE(backend->Requests()[2].secure);
}

struct BadCertificateCase {
    const char* name;
    // A pointer to the accessor, not a certificate, so building the case table generates nothing.
    // The accessor is called only inside the test body.
    const ServerCertificate& (TestCertificates::*certificate)() const;
    long verifyResult;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadCertificateCase& c, std::ostream* out) { *out << c.name; }

class LocalBackendTlsRefusal : public ::testing::TestWithParam<BadCertificateCase> {};

TEST_P(LocalBackendTlsRefusal, AVerifyingClientRefusesTheHandshake) {
    const BadCertificateCase& param = GetParam();
    // The outer parentheses are required because a call binds tighter than the .* operator.
    auto backend = StartHttps((Certificates().*param.certificate)());
    HttpClient client(backend->HttpsPort(), TlsTarget{Certificates().CaPem(), "localhost"});
    error_code ec = client.Connect();
    ASSERT_TRUE(ec) << "handshake should fail";
    // The category separates a TLS failure from a refused connection or a time-out, which would
    // also set an error.
    EXPECT_EQ(ec.category(), boost::asio::error::get_ssl_category()) << ec.message();
    // Pins the reason as well, so the expired case cannot pass because of, say, a host mismatch.
    EXPECT_EQ(client.VerifyResult(), param.verifyResult);
    EXPECT_EQ(backend->RequestCount(), 0u);
}

// The last argument turns the case name into the test name suffix, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Certificates, LocalBackendTlsRefusal,
    ::testing::Values(BadCertificateCase{"SelfSigned", &TestCertificates::SelfSigned,
                                         X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT},
                      BadCertificateCase{"Expired", &TestCertificates::Expired, X509_V_ERR_CERT_HAS_EXPIRED},
                      BadCertificateCase{"WrongHost", &TestCertificates::WrongHost, X509_V_ERR_HOSTNAME_MISMATCH}),
    [](const ::testing::TestParamInfo<BadCertificateCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(LocalBackendTls, WithoutTheTestAuthorityEvenTheGoodCertificateIsRefused) {
    auto backend = StartHttps(Certificates().Server());
    // Another authority's certificate as the only trusted one.
    HttpClient client(backend->HttpsPort(), TlsTarget{Certificates().SelfSigned().certificatePem, "localhost"});
    ASSERT_TRUE(client.Connect());
    // The chain cannot be completed to a trusted issuer, which gives a different code from the
    // self-signed case above.
    EXPECT_EQ(client.VerifyResult(), X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);
}

TEST(LocalBackendTls, CertificatesAreFreshPemAndTheAuthorityIsWrittenToAFile) {
    TestCertificates other = TestCertificates::Generate();
    EXPECT_NE(other.CaPem(), Certificates().CaPem());
    // rfind with position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(Certificates().CaPem().rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
    EXPECT_NE(Certificates().Server().privateKeyPem.find("PRIVATE KEY-----"), std::string::npos);

    // The process id keeps test processes running in parallel from overwriting each other's file.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("localbackend-ca-" + std::to_string(::getpid()) + ".pem");
    Certificates().WriteCaFile(path);
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    // EXPECT rather than ASSERT, so a mismatch still reaches the removal below.
    EXPECT_EQ(text.str(), Certificates().CaPem());
    std::filesystem::remove(path);

    EXPECT_THROW(Certificates().WriteCaFile("/nonexistent-folder/ca.pem"), std::runtime_error);
}

TEST(LocalBackendTls, SecureWebSocketsAreServedOnTheHttpsListener) {
    auto backend = StartHttps(Certificates().Server());
    backend->SetWebSocketAutoAnswer([](const std::string& frame) { return "echo:" + frame; });
    WebSocketClient client(backend->HttpsPort(), TlsTarget{Certificates().CaPem(), "localhost"});
    ASSERT_FALSE(client.Connect("/ws"));
    ASSERT_FALSE(client.SendText("hi"));
    WebSocketClient::Message answer = client.Read();
    ASSERT_FALSE(answer.error) << answer.error.message();
    EXPECT_EQ(answer.data, "echo:hi");
    std::optional<localbackend::ConnectionId> id = backend->WaitForWebSocket(1);
    ASSERT_TRUE(id);
    EXPECT_TRUE(backend->WebSocketConnection(*id)->secure);
    EXPECT_FALSE(client.Close());
    // The close is recorded on the server side, so wait for it before reading the code.
    EXPECT_TRUE(backend->WaitForWebSocketClose(*id));
    EXPECT_EQ(backend->WebSocketConnection(*id)->closeCode, 1000);
}

TEST(LocalBackendTls, AnUnparsableCertificateFailsStartWithAClearError) {
    BackendOptions options;
    options.https = ServerCertificate{"not a certificate", "not a key"};
    // Construction stays outside the try block: the bad PEM text has to surface from Start(), not
    // from the constructor.
    LocalBackend backend(options);
    try {
        backend.Start();
        FAIL() << "Start should throw";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("[localbackend] cannot start"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(backend.Running());
}

}  // namespace
}  // namespace backendtest
