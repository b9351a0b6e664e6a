// The match road end to end: two `zentrik` processes, each driven by a presenter script, against one local
// backend and room server in the test process whose match rules are shortened (a short clock, short waits).
// Each client signs in as a guest, presses play in "Main", passes the loader, the waiting map, the map
// passer and the map, plays until the match ends and reaches the post-game scene with its own position.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "localbackend/rooms/match/MatchRules.hpp"
#include "localbackend/state/GameState.hpp"
#include "profile/ProfileHttpResponse.hpp"
#include "support/ClientRoad.hpp"

namespace {

using localbackend::rooms::match::MatchRules;
using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::ClientRun;
using testsupport::kToLobby;
using testsupport::LastValue;

class MatchRoadTest : public testsupport::ClientRoadTest {
protected:
    [[nodiscard]] std::shared_ptr<const MatchRules> Rules() const override { return testsupport::ShortMatchRules(15); }

    void PlayersWhoHavePlayedBefore();
};

// The waits are long: on a loaded machine two whole matches with their loads take minutes.
TEST_F(MatchRoadTest, APlayerPlaysAMatchWithTheBotsToThePostGameSceneAndASecondMatchStartsClean) {
    // One match, seen through the presenter: the countdown, the clock to its end, the position.
    const std::string match =
        "click Canvas/Play\n"
        "wait scene MatchMaking 60\n"
        "wait text Fight! 150\n"
        "wait scene MVP 150\n"
        "show\n"
        "click Canvas/Back\n"
        "wait scene Main 30\n";
    ClientRun run = Client("solo", std::string(kToLobby) + match + match + "quit\n", 600);
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 3000 ? run.err.size() - 3000 : 0);
    // Both matches passed every scene of the road and ended in the post-game scene.
    for (const char* scene : {"== NetworkLoader ==", "== MatchMaking ==", "== MapPasser ==", "== MVP =="}) {
        const auto first = run.out.find(scene);
        ASSERT_NE(first, std::string::npos) << scene;
        EXPECT_NE(run.out.find(scene, run.out.rfind("> click Canvas/Play")), std::string::npos)
            << scene << " in the second match";
    }
    EXPECT_THAT(run.out, HasSubstr("Hud/Countdown/Count  Text  \"3\""));
    EXPECT_THAT(run.out, HasSubstr("Hud/Countdown/Start  Text  \"Fight!\""));
    // The clock counts down until the end countdown takes over (it hides the clock for its last seconds).
    EXPECT_THAT(run.out, HasSubstr("Hud/Clock  Text  \"00:0"));
    EXPECT_THAT(LastValue(run.out, "Canvas/Result"), ::testing::MatchesRegex("Text  \"(Victory|Defeat|Draw)\""));
    // The second match started clean: its own room (the first was left at the post-game scene), a fresh
    // clock, and no error from a character or registry left over.
    EXPECT_THAT(run.err, Not(HasSubstr("Error: [spawn]")));
    EXPECT_EQ(m_Services->Rooms().ConnectionCount(), 0u) << "the client left";
}

// Both players signed in once (their sessions stored) and past their first match, so that the loader takes
// the match queue's room rather than a first match's own room.
void MatchRoadTest::PlayersWhoHavePlayedBefore() {
    ClientRun a;
    ClientRun b;
    std::thread first([&] { a = Client("a", std::string(kToLobby) + "quit\n", 180); });
    std::thread second([&] { b = Client("b", std::string(kToLobby) + "quit\n", 180); });
    first.join();
    second.join();
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    for (const auto& profile : m_Services->State()->Profiles())
        m_Services->State()->EditProfile(profile.profile.id,
                                         [](zk::ProfileHttpResponseData& p) { p.profile.isNew = false; });
}

TEST_F(MatchRoadTest, TwoClientsPlayOneMatchToTheEndAndEachReachesThePostGameSceneWithItsPosition) {
    ASSERT_NO_FATAL_FAILURE(PlayersWhoHavePlayedBefore());
    // The stored session signs each in again and goes straight to the lobby.
    const std::string script =
        "wait scene Main 60\n"
        "click Canvas/Play\n"
        "wait scene MatchMaking 60\n"
        "wait text Fight! 150\n"
        "stick 0 1\n"
        "press Fire1\n"
        "wait scene MVP 150\n"
        "show\n"
        "click Canvas/Back\n"
        "wait scene Main 30\n"
        "quit\n";
    ClientRun a;
    ClientRun b;
    std::atomic<int> running{2};
    std::thread first([&] {
        a = Client("a", script, 500);
        --running;
    });
    std::thread second([&] {
        b = Client("b", script, 500);
        --running;
    });
    // The rooms the server held while they played (sampled, a bounded loop while the clients run).
    std::set<std::string> rooms;
    while (running > 0) {
        for (const std::string& name : m_Services->Rooms().RoomNames()) rooms.insert(name);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    first.join();
    second.join();
    EXPECT_EQ(rooms.size(), 1u) << "both clients play in the queue's room";
    for (const ClientRun* run : {&a, &b}) {
        SCOPED_TRACE(run == &a ? "client a" : "client b");
        EXPECT_EQ(run->exitCode, 0) << run->err.substr(run->err.size() > 3000 ? run->err.size() - 3000 : 0);
        for (const char* scene : {"== NetworkLoader ==", "== MatchMaking ==", "== MapPasser ==", "== MVP =="})
            EXPECT_THAT(run->out, HasSubstr(scene));
        EXPECT_THAT(run->out, HasSubstr("Hud/Countdown/Start  Text  \"Fight!\""));
        EXPECT_THAT(run->out, HasSubstr("Hud/Clock  Text  \"00:0"));
        EXPECT_THAT(LastValue(run->out, "Canvas/Result"), ::testing::MatchesRegex("Text  \"(Victory|Defeat|Draw)\""));
    }
    // Every client shows the map that loads.
    EXPECT_EQ(LastValue(a.out, "Passer/Map"), LastValue(b.out, "Passer/Map"));
    EXPECT_NE(LastValue(a.out, "Passer/Map"), "Text  \"\"");
}

// In a match: a gamepad connected through the presenter hides the touch controls and shows the controller
// icon; a key bound in the match's settings panel is stored and shown again by the next run of the same player.
TEST_F(MatchRoadTest, AGamepadSwitchesTheMatchControlsAndARebindingKeyIsThereOnTheNextRun) {
    const std::string toMatch =
        "click Canvas/Play\n"
        "wait scene MatchMaking 60\n"
        "wait text Fight! 150\n";
    const std::string first = std::string(kToLobby) + toMatch +
                              "joysticks Xbox Wireless Controller\n"
                              "wait text Gamepad connected 10\n"
                              "joysticks\n"
                              "click InputSettings/Open\n"
                              "click InputSettings/Panel/Keys/JUMP\n"
                              "key F7\n"
                              "wait text F7 10\n"
                              "quit\n";
    ClientRun run = Client("pad", first, 400);
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 3000 ? run.err.size() - 3000 : 0);
    // The last screen before the gamepad went away shows the icon.
    const auto gone = run.out.find("> joysticks\n");
    ASSERT_NE(gone, std::string::npos);
    const auto screen = run.out.rfind("== ", gone);
    ASSERT_NE(screen, std::string::npos);
    EXPECT_THAT(run.out.substr(screen, gone - screen),
                HasSubstr("InputHud/ControllerIcon/Label  Text  \"Gamepad connected\""));
    EXPECT_THAT(LastValue(run.out, "InputSettings/Panel/Keys/JUMP/Label"), HasSubstr("\"F7\""));

    // The next run of the same player: the stored session, the same preferences file.
    const std::string second = "wait scene Main 60\n" + toMatch +
                               "click InputSettings/Open\n"
                               "wait text F7 10\n"
                               "quit\n";
    run = Client("pad", second, 400);
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 3000 ? run.err.size() - 3000 : 0);
    EXPECT_THAT(LastValue(run.out, "InputSettings/Panel/Keys/JUMP/Label"), HasSubstr("\"F7\""));
}

// The room connection of a playing client is cut (as a lost network would): it reconnects, rejoins the same
// match with its character and plays it to the end.
TEST_F(MatchRoadTest, ACutRoomConnectionIsRejoinedAndTheMatchIsPlayedToItsEnd) {
    // A player past its first match (whose room takes nobody once it has started, not even a returning player).
    ClientRun first = Client("cut", std::string(kToLobby) + "quit\n", 180);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    for (const auto& profile : m_Services->State()->Profiles())
        m_Services->State()->EditProfile(profile.profile.id,
                                         [](zk::ProfileHttpResponseData& p) { p.profile.isNew = false; });
    const std::string script =
        "wait scene Main 60\n"
        "click Canvas/Play\n"
        "wait scene MatchMaking 60\n"
        "wait text Fight! 150\n"
        "wait text Reconnecting... 60\n"
        "wait scene MVP 150\n"
        "show\n"
        "quit\n";
    ClientRun run;
    std::atomic<bool> done{false};
    std::thread client([&] {
        run = Client("cut", script, 500);
        done = true;
    });
    const std::string fight = "Hud/Countdown/Start  Text  \"Fight!\"";
    std::set<std::string> rooms;
    // Bounded by the client's own time-out: its process ends by then.
    while (!done && !Shows("cut", fight)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const std::string& name : m_Services->Rooms().RoomNames()) rooms.insert(name);
    const auto profiles = m_Services->State()->Profiles();
    ASSERT_EQ(profiles.size(), 1u);
    if (!done) m_Services->Rooms().DropUser(profiles[0].profile.id);
    while (!done) {
        for (const std::string& name : m_Services->Rooms().RoomNames()) rooms.insert(name);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    client.join();
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(run.err.size() > 3000 ? run.err.size() - 3000 : 0);
    EXPECT_THAT(run.out, HasSubstr("Reconnection/Overlay/Title  Text  \"Reconnecting...\""));
    EXPECT_THAT(run.out, HasSubstr("== MVP =="));
    EXPECT_THAT(LastValue(run.out, "Canvas/Result"), ::testing::MatchesRegex("Text  \"(Victory|Defeat|Draw)\""));
    EXPECT_EQ(rooms.size(), 1u) << "the client came back to the room it was cut from";
    // Back in its room, its character played on: the clock ran after the cut.
    const auto cut = run.out.find("Reconnecting...");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_NE(run.out.find("Hud/Clock  Text  \"00:0", cut), std::string::npos);
}

// One of two players leaves mid-match through the exit dialog: it is back in "Main", and the other plays the
// match to its end.
TEST_F(MatchRoadTest, APlayerWhoLeavesMidMatchIsBackInTheLobbyAndTheOtherPlaysOn) {
    ASSERT_NO_FATAL_FAILURE(PlayersWhoHavePlayedBefore());
    const std::string start =
        "wait scene Main 60\n"
        "click Canvas/Play\n"
        "wait scene MatchMaking 60\n"
        "wait text Fight! 150\n";
    ClientRun leaver;
    ClientRun stayer;
    std::thread first([&] {
        leaver = Client("a",
                        start + "click Hud/Leave\nwait text \"Leave the match?\" 10\nclick Hud/ExitDialog/Yes\n" +
                            "wait scene Main 60\nshow\nquit\n",
                        500);
    });
    std::thread second([&] { stayer = Client("b", start + "wait scene MVP 150\nshow\nquit\n", 500); });
    first.join();
    second.join();
    ASSERT_EQ(leaver.exitCode, 0) << leaver.err.substr(leaver.err.size() > 3000 ? leaver.err.size() - 3000 : 0);
    ASSERT_EQ(stayer.exitCode, 0) << stayer.err.substr(stayer.err.size() > 3000 ? stayer.err.size() - 3000 : 0);
    EXPECT_THAT(leaver.out.substr(leaver.out.rfind("> click Hud/ExitDialog/Yes")), HasSubstr("== Main =="));
    EXPECT_THAT(leaver.out, Not(HasSubstr("== MVP ==")));
    EXPECT_THAT(stayer.out, HasSubstr("== MVP =="));
    EXPECT_THAT(LastValue(stayer.out, "Canvas/Result"), ::testing::MatchesRegex("Text  \"(Victory|Defeat|Draw)\""));
}

}  // namespace
