// HTTPS through the engine web request: certificate checks always on, an extra authority for tests, and the
// settings that hold it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "HttpFixture.hpp"
#include "localbackend/TestCertificates.hpp"

namespace nettest {
namespace {

using engine::HttpSettings;
using engine::WebRequest;
using engine::WebRequestResult;
using localbackend::ServerCertificate;
using localbackend::TestCertificates;

// Runs one HTTPS request per certificate case against a server started for that case, then tests
// the settings that hold the extra authority. A case names the certificate to serve, whether the
// test authority is trusted, and the outcome; the parameterised test turns it into a server, a
// setting and a request, in that order. The later tests use no server: they compare the combined
// bundle with the platform's file and check what a refused authority leaves behind. Both halves
// work on the same static HttpSettings state.
struct TlsCase {
    const char* name;
    // Picks the certificate when the test runs, so building the table of cases does not touch the
    // shared certificates.
    std::function<const ServerCertificate&(const TestCertificates&)> certificate;
    bool trustTestAuthority;
    bool succeeds;
    // Looked for in the error text when the case fails; the succeeding case leaves it empty and
    // does not read it.
    const char* errorFragment;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TlsCase;
// failures then show the case name instead of raw bytes.
void PrintTo(const TlsCase& c, std::ostream* out) { *out << c.name; }

class HttpTls : public HttpFixture, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(HttpTls, CertificatesAreCheckedAgainstThePlatformAndTheExtraAuthority) {
    const TlsCase& c = GetParam();
    const TestCertificates& certificates = TestCertificates::Shared();
    localbackend::BackendOptions options;
    options.https = c.certificate(certificates);
    localbackend::LocalBackend secure(options);
    secure.Script("GET", "/secure", {200, "secret"});
    secure.Start();
    if (c.trustTestAuthority) {
        // One file per process: tests run in parallel.
        const std::filesystem::path caFile =
            std::filesystem::path(::testing::TempDir()) / ("http-test-ca-" + std::to_string(::getpid()) + ".pem");
        // The file is removed before the assertion, so a refusal leaves nothing behind, and before
        // the request, so a success shows that the authority was already read into memory.
        certificates.WriteCaFile(caFile);
        const bool trusted = HttpSettings::SetExtraCertificateAuthority(caFile);
        std::filesystem::remove(caFile);
        ASSERT_TRUE(trusted);
    }

    auto request = WebRequest::Get(secure.HttpsBaseUrl() + "/secure");
    request->SetRequestHeader("cookie", "session=abc");
    ASSERT_TRUE(Finish(request));
    if (c.succeeds) {
        EXPECT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
        EXPECT_EQ(request->Text(), "secret");
        auto sent = secure.WaitForRequest(1);
        ASSERT_TRUE(sent);
        EXPECT_TRUE(sent->secure);
        EXPECT_EQ(sent->Cookie("session"), "abc");
    } else {
        EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
        // Zero because the handshake failed before any HTTP status could arrive.
        EXPECT_EQ(request->ResponseCode(), 0);
        EXPECT_NE(request->Error().find(c.errorFragment), std::string::npos) << request->Error();
        EXPECT_EQ(secure.RequestCount(), 0u);  // nothing was sent over a connection that failed its checks
    }
}

// These four return references into the shared certificates. A lambda with a deduced return type
// would return a copy, and the std::function's reference would then dangle.
const ServerCertificate& Valid(const TestCertificates& c) { return c.Server(); }
const ServerCertificate& Expired(const TestCertificates& c) { return c.Expired(); }
const ServerCertificate& WrongHost(const TestCertificates& c) { return c.WrongHost(); }
const ServerCertificate& SelfSigned(const TestCertificates& c) { return c.SelfSigned(); }

// The first two cases serve the same certificate and differ in trust alone. The last three trust
// the test authority, so their failures come from the certificate itself. The names become test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Certificates, HttpTls,
                         ::testing::Values(TlsCase{"ValidWithTheTestAuthority", Valid, true, true, ""},
                                           TlsCase{"ValidButTheAuthorityIsNotTrusted", Valid, false, false,
                                                   "unable to get local issuer"},
                                           TlsCase{"Expired", Expired, true, false, "certificate has expired"},
                                           TlsCase{"WrongHost", WrongHost, true, false, "subject name"},
                                           TlsCase{"SelfSigned", SelfSigned, true, false, "self-signed certificate"}),
                         [](const ::testing::TestParamInfo<TlsCase>& param) { return std::string(param.param.name); });

using HttpCertificateSettings = HttpFixture;

TEST_F(HttpCertificateSettings, TheExtraAuthorityIsAddedToThePlatformBundle) {
    EXPECT_FALSE(HttpSettings::HasExtraCertificateAuthority());
    EXPECT_EQ(HttpSettings::CertificateBundle(), nullptr);
    const std::string& ca = TestCertificates::Shared().CaPem();
    ASSERT_TRUE(HttpSettings::SetExtraCertificateAuthorityPem(ca));

    auto bundle = HttpSettings::CertificateBundle();
    ASSERT_NE(bundle, nullptr);
    std::ifstream platformFile(HttpSettings::PlatformCertificateBundlePath(), std::ios::binary);
    ASSERT_TRUE(platformFile) << HttpSettings::PlatformCertificateBundlePath();
    const std::string platform((std::istreambuf_iterator<char>(platformFile)), std::istreambuf_iterator<char>());
    // With an empty platform text the prefix comparison below would hold for any bundle.
    ASSERT_FALSE(platform.empty());
    // Public authorities stay trusted: the platform's bundle comes first, whole, then the test authority.
    EXPECT_EQ(bundle->compare(0, platform.size(), platform), 0);
    // The search starts after the platform's part, so a copy of the authority inside that part
    // would not count.
    EXPECT_NE(bundle->find(ca, platform.size()), std::string::npos);

    HttpSettings::ClearExtraCertificateAuthority();
    EXPECT_EQ(HttpSettings::CertificateBundle(), nullptr);
}

TEST_F(HttpCertificateSettings, ABadAuthorityIsRefusedWithAnErrorLineAndTheLastOneStays) {
    ASSERT_TRUE(HttpSettings::SetExtraCertificateAuthorityPem(TestCertificates::Shared().CaPem()));
    // Kept to compare pointers at the end: a refused authority must leave the same bundle object
    // in place, not an equal one built again.
    auto before = HttpSettings::CertificateBundle();

    EXPECT_FALSE(HttpSettings::SetExtraCertificateAuthority("/no/such/ca.pem"));
    EXPECT_TRUE(Logged("[http] cannot read the certificate authority file '/no/such/ca.pem'"));
    // A BEGIN line alone is not enough: text without a usable certificate is refused just like the
    // empty text.
    EXPECT_FALSE(HttpSettings::SetExtraCertificateAuthorityPem("-----BEGIN CERTIFICATE-----\ngarbage\n"));
    EXPECT_FALSE(HttpSettings::SetExtraCertificateAuthorityPem(""));
    EXPECT_TRUE(Logged("[http] the extra certificate authority holds no PEM certificate"));
    EXPECT_EQ(HttpSettings::CertificateBundle(), before);
}

}  // namespace
}  // namespace nettest
