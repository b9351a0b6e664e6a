// Mini royale end to end: a `zentrik` process, driven by a presenter script, against the local backend and
// room server in the test process. The player picks the mode in "Main", plays it with the bots on its map
// while the storm closes in, and reaches the post-game scene with its place among everyone alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "localbackend/LocalServices.hpp"
#include "localbackend/rooms/match/MatchRules.hpp"
#include "localbackend/state/GameState.hpp"
#include "profile/ProfileHttpResponse.hpp"

namespace {

namespace fs = std::filesystem;
using localbackend::rooms::match::MatchRules;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A short royale: a 40 s clock with the storm from 5 s of play and a step every 5 s, short waits.
std::shared_ptr<const MatchRules> ShortRoyale() {
    auto rules = std::make_shared<MatchRules>(MatchRules::Default());
    for (auto& mode : rules->modes) mode.matchSeconds = 40;
    rules->timing.waitForPlayers = 3;
    rules->timing.endingCountdown = 3;
    rules->timing.stormStart = 5;
    rules->timing.stormInterval = 5;
    return rules;
}

class MiniRoyaleRoad : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zk-royale-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Dir = pattern;
        localbackend::LocalServicesOptions options;
        options.backend.mode = localbackend::BackendMode::Stateful;
        options.backend.dataFolder = (m_Dir / "backend").string();
        options.rooms.port = 0;
        options.matchRules = ShortRoyale();
        m_Services = std::make_unique<localbackend::LocalServices>(std::move(options));
        m_Services->Start();
    }
    void TearDown() override {
        m_Services.reset();
        if (HasFailure()) {
            std::cerr << "the client's output: " << m_Dir << "\n";
            return;
        }
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }

    struct Run {
        int exitCode = -1;
        std::string out;
        std::string err;
    };
    // The client with the script on its standard input, until it quits (or the time-out ends it).
    Run Client(const std::string& script, int seconds) {
        const fs::path in = m_Dir / "script.txt", out = m_Dir / "out.txt", err = m_Dir / "err.txt";
        std::ofstream(in, std::ios::binary) << script;
        std::string command = "timeout " + std::to_string(seconds) + " " + Quoted(ZK_APP_BINARY);
        for (const std::string& a :
             {std::string("--data-dir"), (m_Dir / "data").string(), std::string("--backend"),
              m_Services->Backend().BaseUrl(), std::string("--ws"), m_Services->Backend().WebSocketUrl(),
              std::string("--room-port"), std::to_string(m_Services->Rooms().Port())})
            command += " " + Quoted(a);
        command += " < " + Quoted(in.string()) + " > " + Quoted(out.string()) + " 2> " + Quoted(err.string());
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
    }

    fs::path m_Dir;
    std::unique_ptr<localbackend::LocalServices> m_Services;
};

// The last value a widget showed, from the presenter's output.
std::string LastValue(const std::string& out, const std::string& path) {
    const std::string prefix = "\n" + path + "  ";
    const auto at = out.rfind(prefix);
    if (at == std::string::npos) return {};
    const auto end = out.find('\n', at + 1);
    return out.substr(at + prefix.size(), end - at - prefix.size());
}

std::string Tail(const std::string& text) { return text.substr(text.size() > 3000 ? text.size() - 3000 : 0); }

TEST_F(MiniRoyaleRoad, APlayerPicksMiniRoyalePlaysItWithTheStormAndReachesThePostGameSceneWithItsPlace) {
    // Signed in once and past the first match (a new player's first match is a room of its own).
    const Run first = Client(
        "wait scene Initial 20\nclick Canvas/Language/Continue\nwait scene Auth 20\nclick Canvas/Modes/Guest\n"
        "wait scene Main 60\nquit\n",
        180);
    ASSERT_EQ(first.exitCode, 0) << Tail(first.err);
    for (const auto& profile : m_Services->State()->Profiles())
        m_Services->State()->EditProfile(profile.profile.id,
                                         [](zk::ProfileHttpResponseData& p) { p.profile.isNew = false; });

    const Run run = Client(
        "wait scene Main 60\n"
        "click Canvas/Menu/ChangeMode\n"
        "click Canvas/GameModePopup/Categories/Classic\n"
        "wait text Mini royale 20\n"
        "click Canvas/GameModePopup/Modes/Mini royale/Select\n"
        "wait text ROYALE 20\n"
        "click Canvas/Play\n"
        "wait scene MatchMaking 60\n"
        "wait text Fight! 150\n"
        "stick 0 1\n"
        "wait text Storm: step 1 120\n"
        "show\n"
        "wait scene MVP 300\n"
        "show\n"
        "click Canvas/Back\n"
        "wait scene Main 60\n"
        "quit\n",
        800);
    ASSERT_EQ(run.exitCode, 0) << Tail(run.err);
    EXPECT_THAT(run.out, HasSubstr("Canvas/Play/Mode  Text  \"ROYALE\""));
    for (const char* scene : {"== MatchMaking ==", "== Dunes ==", "== MVP =="})
        EXPECT_THAT(run.out, HasSubstr(scene)) << scene;
    // The storm on the HUD, placed and closing in; the royale board of those still standing.
    EXPECT_THAT(run.out, HasSubstr("Hud/World/Storm  Text  \"Storm: not yet\""));
    EXPECT_THAT(run.out, HasSubstr("Hud/World/Storm  Text  \"Storm: step 1, radius "));
    EXPECT_THAT(run.out, HasSubstr("Hud/Scores/Alive"));
    // Everyone alone: a place, not a team's result.
    EXPECT_THAT(LastValue(run.out, "Canvas/Result"), MatchesRegex("Text  \"[1-8](st|nd|rd|th) place\""));
    EXPECT_THAT(run.err, Not(HasSubstr("[match] the storm finds team")));
    EXPECT_THAT(run.out, HasSubstr("== Main =="));
}

}  // namespace
