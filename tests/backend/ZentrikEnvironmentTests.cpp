// The endpoint settings: the defaults, the settings file and the environment, and values that are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "backend/ZentrikEnvironment.hpp"
#include "engine/Application.hpp"
#include "support/EngineFixture.hpp"

namespace {

using zk::EndpointSettings;
using zk::ZentrikEnvironment;

// Gives a test its own data folder and an environment without the ZK_ variables listed in SetUp,
// so its results do not depend on the machine or on the test before it.
class EnvironmentTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The test's name is part of the folder, which keeps the tests of this fixture out of each
        // other's settings files.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("zk-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Has to come before WriteSettings, because an ofstream does not create missing folders
        // and would write nothing without a word.
        std::filesystem::create_directories(m_Folder);
        engine::Application::SetPersistentDataPath(m_Folder.string());
        // These override the settings file, so one left over from the shell or an earlier test
        // would change the results.
        for (const char* name : {"ZK_SETTINGS", "ZK_API", "ZK_WS", "ZK_ROOM_SERVICE_VERSION", "ZK_REGISTER_EVENT_URL",
                                 "ZK_ROOM_SERVICE_PORT", "ZK_ROOM_SERVICE_FALLBACK"})
            ::unsetenv(name);
        // Settings are kept once loaded. They are loaded on first use, not here, which is why a
        // test can still write its file after SetUp.
        ZentrikEnvironment::Forget();
    }
    void TearDown() override {
        engine::Application::SetPersistentDataPath("");
        std::filesystem::remove_all(m_Folder);
        // Drops what was loaded from the folder just removed, so it does not reach the next test.
        ZentrikEnvironment::Forget();
        EngineFixture::TearDown();
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk when
    // the settings are read. Call it before the first accessor of a test; after that the loaded
    // values stay.
    void WriteSettings(const std::string& text) { std::ofstream(m_Folder / "settings.ini") << text; }

    std::filesystem::path m_Folder;
};

TEST_F(EnvironmentTest, WithoutSettingsTheDefaultsPointAtTheBackendHost) {
    EXPECT_EQ(ZentrikEnvironment::api(), "https://localhost:444");
    EXPECT_EQ(ZentrikEnvironment::ws(), "wss://localhost:9092");
    EXPECT_EQ(ZentrikEnvironment::roomServiceVersion(), "1");
    EXPECT_EQ(ZentrikEnvironment::registerEventUrl(), "https://localhost:444/register-event");
    // A missing settings file in the data folder is normal and logs no error, unlike one named by
    // ZK_SETTINGS.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(EnvironmentTest, TheSettingsFileIsReadAndTheEnvironmentOverridesIt) {
    // The text also covers a comment line, a blank line, and keys with and without spaces around
    // the equals sign.
    WriteSettings(
        "# the staging backend\n"
        "api = https://staging.example.com:444/v2/\n"
        "ws=wss://staging.example.com:9092/channel\n"
        "\n"
        "roomServiceVersion = 7\n");
    ::setenv("ZK_WS", "ws://127.0.0.1:8000", 1);
    EXPECT_EQ(ZentrikEnvironment::api(), "https://staging.example.com:444/v2");  // no trailing slash
    // The file names another ws address; the variable wins over it.
    EXPECT_EQ(ZentrikEnvironment::ws(), "ws://127.0.0.1:8000");
    EXPECT_EQ(ZentrikEnvironment::roomServiceVersion(), "7");
    // The diagnostic endpoint is on the REST origin, whatever path the base address has.
    EXPECT_EQ(ZentrikEnvironment::registerEventUrl(), "https://staging.example.com:444/register-event");
}

TEST_F(EnvironmentTest, ANamedSettingsFileThatCannotBeReadKeepsTheDefaultsWithAnErrorLine) {
    ::setenv("ZK_SETTINGS", (m_Folder / "missing.ini").c_str(), 1);
    // This first access is what loads the settings and logs the error, so it has to come before
    // the check of the log.
    EXPECT_EQ(ZentrikEnvironment::api(), "https://localhost:444");
    EXPECT_TRUE(Logged("cannot be read"));
}

struct LineCase {
    const char* name;
    const char* text;
    // The complete result, not just the changed field. Members left out at the end, such as the
    // port and the fallback, are empty; a refused line repeats the starting values of the test.
    EndpointSettings expected;
    const char* logged;  // a fragment of the line it logs, or nullptr
};

class SettingsLines : public testsupport::EngineFixture, public testing::WithParamInterface<LineCase> {};

TEST_P(SettingsLines, ApplyOrAreRefusedKeepingTheEarlierValue) {
    const LineCase& c = GetParam();
    // Starting values that differ from the built-in defaults, so "kept the earlier value" cannot
    // be confused with "fell back to the default".
    EndpointSettings settings{"https://a:1", "wss://a:2", "1", ""};
    // The second argument is the name used in log lines, which is where the "test.ini:1" fragments
    // in the table come from.
    ZentrikEnvironment::ApplySettingsText(c.text, "test.ini", settings);
    EXPECT_EQ(settings.api, c.expected.api);
    EXPECT_EQ(settings.ws, c.expected.ws);
    EXPECT_EQ(settings.roomServiceVersion, c.expected.roomServiceVersion);
    EXPECT_EQ(settings.registerEventUrl, c.expected.registerEventUrl);
    EXPECT_EQ(settings.roomServicePort, c.expected.roomServicePort);
    EXPECT_EQ(settings.roomServiceFallback, c.expected.roomServiceFallback);
    // A row without a fragment demands silence: a line that applies must not log anything.
    if (c.logged)
        EXPECT_TRUE(Logged(c.logged)) << c.logged;
    else
        EXPECT_TRUE(LogLines().empty());
}

const LineCase kLineCases[] = {
    {"PlainHttpForTheLocalBackend",
     "api = http://127.0.0.1:5000",
     {"http://127.0.0.1:5000", "wss://a:2", "1", ""},
     nullptr},
    {"EventAddressOfItsOwn",
     "registerEventUrl=https://events.example.com/in",
     {"https://a:1", "wss://a:2", "1", "https://events.example.com/in"},
     nullptr},
    {"ApiWithoutScheme", "api = localhost:444", {"https://a:1", "wss://a:2", "1", ""}, "test.ini:1: api"},
    {"ApiWithAnotherScheme", "api = ftp://host", {"https://a:1", "wss://a:2", "1", ""}, "not a http or https"},
    {"WsGivenHttps", "ws = https://host:9092", {"https://a:1", "wss://a:2", "1", ""}, "not a ws or wss"},
    {"EmptyVersion", "roomServiceVersion =", {"https://a:1", "wss://a:2", "1", ""}, "empty"},
    {"NotAKeyValueLine", "api https://host", {"https://a:1", "wss://a:2", "1", ""}, "not a \"key = value\""},
    {"UnknownKey", "color = blue", {"https://a:1", "wss://a:2", "1", ""}, "unknown key \"color\""},
    {"LaterLinesStillApply", "bogus\nws = ws://h:1", {"https://a:1", "ws://h:1", "1", ""}, "test.ini:1"},
    {"RoomPort", "roomServicePort = 6000", {"https://a:1", "wss://a:2", "1", "", "6000", ""}, nullptr},
    {"RoomPortOutOfRange", "roomServicePort = 70000", {"https://a:1", "wss://a:2", "1", ""}, "not a port from 1"},
    {"RoomPortNotANumber", "roomServicePort = 50x", {"https://a:1", "wss://a:2", "1", ""}, "not a port from 1"},
    {"FallbackHost",
     "roomServiceFallback = rooms.example.com",
     {"https://a:1", "wss://a:2", "1", "", "", "rooms.example.com"},
     nullptr},
    {"FallbackThatIsAnAddress",
     "roomServiceFallback = wss://h/x",
     {"https://a:1", "wss://a:2", "1", ""},
     "not a host name or address"},
};

// Names the cases after their rows instead of numbering them, so a failure points at the row.
INSTANTIATE_TEST_SUITE_P(ZentrikEnvironment, SettingsLines, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& row) { return std::string(row.param.name); });

TEST(ZentrikEnvironmentUse, KeepsTheDefaultForAnEmptyValueAndRefusesABadOne) {
    ZentrikEnvironment::Use({"http://127.0.0.1:4000", "", "", "not a url"});
    EXPECT_EQ(ZentrikEnvironment::api(), "http://127.0.0.1:4000");
    EXPECT_EQ(ZentrikEnvironment::ws(), "wss://localhost:9092");
    EXPECT_EQ(ZentrikEnvironment::roomServiceVersion(), "1");
    // The bad event address is refused and the value is derived from the api address given in the
    // same call, not from the default one.
    EXPECT_EQ(ZentrikEnvironment::registerEventUrl(), "http://127.0.0.1:4000/register-event");
}

}  // namespace
