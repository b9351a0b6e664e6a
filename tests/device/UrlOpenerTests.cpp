// Opening addresses: the http/https gate, the recording opener and the system opener's process start.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/device/UrlOpener.hpp"
#include "support/EngineFixture.hpp"

namespace {

namespace fs = std::filesystem;

// Puts a recording opener behind the static UrlOpener for the length of a test, so an accepted
// address is noted down instead of starting a program.
class DeviceUrlOpenerTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The installed opener is shared by the whole process, so it is set only once the base
        // fixture is up and taken out again before that fixture goes down.
        engine::UrlOpener::Install(m_Recorder);
    }
    void TearDown() override {
        engine::UrlOpener::Install(nullptr);
        EngineFixture::TearDown();
    }
    std::shared_ptr<engine::RecordingUrlOpener> m_Recorder = std::make_shared<engine::RecordingUrlOpener>();
};

TEST_F(DeviceUrlOpenerTest, OnlyHttpAndHttpsAddressesReachTheOpener) {
    struct Case {
        std::string url;
        bool opened;
    };
    // The refused rows cover other schemes, a bare path, an option-like string, a missing "//" or
    // host, blanks and control characters. The last row passes its length, 22, because the text
    // holds a NUL: 20 characters of address, the NUL and an x. Without the length the string would
    // end at the NUL and look like a good address.
    const std::vector<Case> cases = {
        {"https://example.com/support", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=c&d=e#f", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"ftp://example.com/file", false},
        {"mailto:someone@example.com", false},
        {"/usr/bin/xterm", false},
        {"-e/bin/sh", false},
        {"https:example.com", false},
        {"https://", false},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nsecond", false},
        {std::string("https://example.com/\0x", 22), false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE("url '" + c.url + "'");
        std::size_t errorsBefore = Errors().size();
        EXPECT_EQ(engine::UrlOpener::Open(c.url), c.opened);
        // A refusal must log exactly one error and an accepted address none, so the count is
        // compared with the one taken before the call.
        EXPECT_EQ(Errors().size(), errorsBefore + (c.opened ? 0u : 1u));
        // Kept in call order and unaltered, so the comparison below also shows that the upper-case
        // HTTPS address is not rewritten on its way.
        if (c.opened) expected.push_back(c.url);
    }
    EXPECT_EQ(m_Recorder->Opened(), expected);
    EXPECT_TRUE(Logged("[device] refused to open 'file:///etc/passwd': only http and https addresses are opened"));
    EXPECT_TRUE(Logged("[device] refused to open 'https://example.com/?second'"));  // control characters masked
}

TEST_F(DeviceUrlOpenerTest, InstallingNothingGoesBackToTheSystemOpener) {
    EXPECT_EQ(&engine::UrlOpener::Current(), m_Recorder.get());
    engine::UrlOpener::Install(nullptr);
    // A pointer cast gives null on the wrong type instead of throwing, so a mismatch shows up as a
    // failed expectation.
    EXPECT_NE(dynamic_cast<engine::SystemUrlOpener*>(&engine::UrlOpener::Current()), nullptr);
}

// A folder of its own for the fake opener program.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "zk-device-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // path is copied only after it returns.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_Path = pattern;
    }
    ~TempFolder() {
        // The error_code overload reports failure without throwing, which matters in a destructor.
        std::error_code ignored;
        fs::remove_all(m_Path, ignored);
    }
    // A copy would remove the same folder a second time, or while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(DeviceUrlOpenerTest, TheSystemOpenerPassesTheAddressAsOneArgumentWithNoShell) {
    TempFolder folder;
    const fs::path program = folder.Path() / "fake-opener";
    {
        // The inner block closes the stream, so the whole script is on disk before it is started.
        std::ofstream script(program);
        // Records its argument count and first argument, quoted, in a file beside itself.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/out\"\n";
    }
    // A newly written file has no execute permission, and the opener has to run this one.
    fs::permissions(program, fs::perms::owner_all);
    const fs::path marker = folder.Path() / "pwned";
    // Every character a shell would act on; the address must arrive untouched and run nothing.
    const std::string url = "https://example.com/a?b=1&c=2;touch${IFS}" + marker.string() + "|$(touch${IFS}" +
                            marker.string() + ")`id`'\"*<>";

    engine::SystemUrlOpener opener(program.string());
    EXPECT_EQ(opener.ResolvedProgram(), program.string());
    opener.OpenUrl(url);
    // The script runs in another process; reading its output before it ends could find the file
    // missing or half written.
    opener.WaitForChildren();
    // The leading 1 is the script's argument count: an address split at any point would give a
    // larger number.
    EXPECT_EQ(ReadFile(folder.Path() / "out"), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DeviceUrlOpenerTest, TheSystemOpenerFindsItsProgramOnThePath) {
    TempFolder folder;
    const fs::path program = folder.Path() / "zk-fake-xdg-open";
    { std::ofstream(program) << "#!/bin/sh\nexit 0\n"; }
    fs::permissions(program, fs::perms::owner_all);
    const char* old = std::getenv("PATH");
    // Copied because the pointer from getenv may stop being valid once setenv changes the
    // variable.
    const std::string saved = old ? old : "";
    ::setenv("PATH", ("/nonexistent:" + folder.Path().string() + ":" + saved).c_str(), 1);
    engine::SystemUrlOpener opener("zk-fake-xdg-open");
    // Resolved while the changed PATH is still in place and checked after it is put back, so the
    // other tests see the old value. The first PATH entry does not exist, so the search has to go
    // on to the second.
    std::string resolved = opener.ResolvedProgram();
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(resolved, program.string());
}

TEST_F(DeviceUrlOpenerTest, WithoutItsProgramTheSystemOpenerLogsTheAddress) {
    engine::SystemUrlOpener opener("zk-no-such-opener-program");
    EXPECT_EQ(opener.ResolvedProgram(), "");
    opener.OpenUrl("https://example.com/help");
    EXPECT_TRUE(
        Logged("[device] no 'zk-no-such-opener-program' to open addresses with; would open https://example.com/help"));
    EXPECT_TRUE(Errors().empty());

    // A name with a slash is a path of its own; when nothing is there it also resolves to an empty
    // string, and opening an address logs no error.
    engine::SystemUrlOpener missingPath("/nonexistent/opener");
    EXPECT_EQ(missingPath.ResolvedProgram(), "");
    missingPath.OpenUrl("https://example.com/help");
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
