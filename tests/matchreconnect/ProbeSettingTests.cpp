// The reconnection probe's address as an endpoint setting: from the settings text, refused when it is not an
// http(s) address, and derived from the REST origin when not set.
#include <gtest/gtest.h>

#include <string>

#include "backend/ZentrikEnvironment.hpp"
#include "support/EngineFixture.hpp"

namespace {

class ProbeSettingTest : public testsupport::EngineFixture {
protected:
    void TearDown() override {
        // The settings in use are process-wide, so they are dropped before the base teardown or
        // they would reach the next test.
        zk::ZentrikEnvironment::Forget();
        EngineFixture::TearDown();
    }
};

struct ProbeCase {
    const char* name;
    const char* text;
    const char* expected;
    bool refused;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class ProbeSetting : public ProbeSettingTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeSetting, TheProbeAddressComesFromTheSettingsOrTheRestOrigin) {
    const ProbeCase& c = GetParam();
    zk::EndpointSettings settings = zk::ZentrikEnvironment::Defaults();
    // The port and path matter to the derived address: the port 444 is kept, while the path /v2
    // gives way to a single slash.
    settings.api = "https://game.example.com:444/v2";
    zk::ZentrikEnvironment::ApplySettingsText(c.text, "test", settings);
    zk::ZentrikEnvironment::Use(settings);
    EXPECT_EQ(zk::ZentrikEnvironment::reconnectProbeUrl(), c.expected);
    // An empty text is no error, while a refused address both logs one and falls back to the
    // derived value.
    EXPECT_EQ(!Errors().empty(), c.refused);
}

// The names become part of the test names, so they have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Reconnect, ProbeSetting,
                         ::testing::Values(ProbeCase{"Set", "reconnectProbeUrl = https://probe.example.org/ping",
                                                     "https://probe.example.org/ping", false},
                                           ProbeCase{"Unset", "", "https://game.example.com:444/", false},
                                           ProbeCase{"NotHttp", "reconnectProbeUrl = ftp://probe.example.org/",
                                                     "https://game.example.com:444/", true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
