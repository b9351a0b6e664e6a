// Two friends play a team match together: two `zentrik` processes, each driven by a presenter script, against
// one local backend and room server in the test process (short matches). A asks B as a friend by B's tag, B
// accepts, they chat (in order, each with the times of its own zone); A invites B from the team panel of "Main",
// B accepts from its invitations, A presses play: the start countdown runs on both lobbies, both reach the same
// room, play the match to the post-game scene, come back to "Main" and leave the team.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "localbackend/LocalServices.hpp"
#include "localbackend/rooms/match/MatchRules.hpp"
#include "localbackend/state/GameState.hpp"
#include "profile/ProfileHttpResponse.hpp"
#include "support/ClientRoad.hpp"

namespace {

namespace fs = std::filesystem;
using localbackend::rooms::match::MatchRules;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::ClientRun;
using testsupport::kToLobby;
using testsupport::LastValue;

class TeamRoadTest : public testsupport::ClientRoadTest {
protected:
    [[nodiscard]] std::shared_ptr<const MatchRules> Rules() const override { return testsupport::ShortMatchRules(15); }

    [[nodiscard]] std::string TagOf(const std::string& userId) const {
        for (const auto& p : m_Services->State()->Profiles())
            if (p.profile.id == userId) return p.profile.tag;
        return {};
    }

    // A first launch to "Main" as a guest, then the account is renamed and past its first match (so the loader
    // takes the match queue's room). Its user id.
    std::string Account(const std::string& name, const std::string& nickname) {
        std::set<std::string> before;
        for (const auto& p : m_Services->State()->Profiles()) before.insert(p.profile.id);
        const ClientRun run = Client(name, std::string(kToLobby) + "quit\n", 180);
        EXPECT_EQ(run.exitCode, 0) << run.ErrTail();
        for (const auto& p : m_Services->State()->Profiles()) {
            if (before.count(p.profile.id) != 0) continue;
            EXPECT_TRUE(m_Services->State()->ChangeNickname(p.profile.id, nickname));
            m_Services->State()->EditProfile(p.profile.id,
                                             [](zk::ProfileHttpResponseData& d) { d.profile.isNew = false; });
            return p.profile.id;
        }
        ADD_FAILURE() << "no new account for " << name;
        return {};
    }
};

// The minute of the day of a chat time as shown (Text  "dd/mm/yyyy hh:mm"), or -1.
int MinuteOfDay(const std::string& shown) {
    const auto colon = shown.rfind(':');
    if (colon == std::string::npos || colon < 2 || colon + 3 > shown.size()) return -1;
    try {
        return std::stoi(shown.substr(colon - 2, 2)) * 60 + std::stoi(shown.substr(colon + 1, 2));
    } catch (const std::exception&) {
        return -1;
    }
}

// The team panel's paths in "Main".
constexpr const char* kOpenPanel = "click Canvas/Team\n";
constexpr const char* kClosePanel = "click Canvas/TeamPanel/Close\n";
// The play button holds the team's mode (the last category with a mode for teams: "Ranked 3 vs 3").
constexpr const char* kTeamMode = "wait text R-3V3 30\n";

// After the match: back to "Main", out of the team.
constexpr const char* kPlayAndLeave =
    "wait scene MatchMaking 90\n"
    "wait text Fight! 150\n"
    "wait scene MVP 150\n"
    "show\n"
    "click Canvas/Back\n"
    "wait scene Main 40\n"
    // The lobby has read the team (its panel lists the members, no more its placeholder) before the exit.
    "wait text \"In a team\" 30\n"
    "click Canvas/Team\n"
    "click Canvas/TeamPanel/Members/Exit\n"
    "wait text \"You are in no team\" 30\n"
    "show\n"
    "quit\n";

TEST_F(TeamRoadTest, TwoFriendsFormATeamPlayOneMatchInTheSameRoomAndLeaveTheTeam) {
    const std::string a = Account("a", "Alpha");
    const std::string b = Account("b", "Bravo");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    const std::string tag = TagOf(b);
    ASSERT_FALSE(tag.empty());

    // A asks B by tag, waits for B in its friend list, writes, and waits for the answer; then, from the team
    // panel, waits until B is online in its invite list, invites B, waits for B's entry and plays.
    const std::string leader =
        "wait scene Main 60\n"
        "click Canvas/Friends\n"
        "type Canvas/FriendsPopup/AddFriend/Tag " +
        tag +
        "\n"
        "click Canvas/FriendsPopup/AddFriend/Send\n"
        "wait text Bravo 120\n"
        "click Canvas/FriendsPopup/FriendList/Rows/Friend 1/Chat\n"
        // With the friend list behind the other tab, the chat's title alone names B once the chat has loaded.
        "click Canvas/FriendsPopup/Tabs/Requests\n"
        "wait text Bravo 60\n"
        "type Canvas/FriendsPopup/Chat/Message \"Hello Bravo\"\n"
        "click Canvas/FriendsPopup/Chat/Send\n"
        "wait text \"Hi Alpha\" 120\n"
        "show\n"
        "click Canvas/FriendsPopup/Close\n" +
        kOpenPanel +
        "click Canvas/TeamPanel/Tabs/Invite\n"
        "wait text \"Ready to team up\" 90\n"
        "click Canvas/TeamPanel/Invite/List/Friend0/Invite\n"
        "wait text \"has entered to the team\" 90\n"
        "click Canvas/TeamPanel/Tabs/Members\n"
        "wait text Bravo 30\n" +
        kClosePanel + kTeamMode +
        "click Canvas/Play\n"
        "wait text \"Starting match on\" 30\n" +
        kPlayAndLeave;
    // B accepts A's request, answers A's message, accepts the team invitation from its list, then waits for the
    // leader's start.
    const std::string member =
        "wait scene Main 60\n"
        "click Canvas/Friends\n"
        "click Canvas/FriendsPopup/Tabs/Requests\n"
        "wait text Decline 120\n"
        "click Canvas/FriendsPopup/Requests/Rows/Request 1/Accept\n"
        "click Canvas/FriendsPopup/Tabs/Friends\n"
        "wait text Online 60\n"  // A's row in the friend list
        "click Canvas/FriendsPopup/FriendList/Rows/Friend 1/Chat\n"
        "click Canvas/FriendsPopup/Tabs/Requests\n"
        "wait text \"Hello Bravo\" 120\n"
        "type Canvas/FriendsPopup/Chat/Message \"Hi Alpha\"\n"
        "click Canvas/FriendsPopup/Chat/Send\n"
        "wait text \"Hi Alpha\" 60\n"
        "show\n"
        "click Canvas/FriendsPopup/Close\n" +
        std::string(kOpenPanel) +
        "click Canvas/TeamPanel/Tabs/Invitations\n"
        "wait text \"Team invitation from\" 120\n"
        "click Canvas/TeamPanel/Invitations/List/Invitation0/Accept\n"
        "wait text \"In a team\" 30\n" +
        kClosePanel + kTeamMode + "wait text \"Starting match on\" 180\n" + kPlayAndLeave;
    ClientRun runA;
    ClientRun runB;
    std::atomic<int> running{2};
    std::thread first([&] {
        runA = Client("a", leader, 700, "UTC");
        --running;
    });
    std::thread second([&] {
        runB = Client("b", member, 700, "Asia/Kolkata");
        --running;
    });
    // The rooms the server held while they played (sampled while the clients run).
    std::set<std::string> rooms;
    while (running > 0) {
        for (const std::string& name : m_Services->Rooms().RoomNames()) rooms.insert(name);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    first.join();
    second.join();
    ASSERT_EQ(runA.exitCode, 0) << runA.ErrTail();
    ASSERT_EQ(runB.exitCode, 0) << runB.ErrTail();

    // The chat in order, newest first, each side with the times of its own zone (A in UTC, B 5:30 ahead).
    const std::string chat = "Canvas/FriendsPopup/Chat/Messages/";
    EXPECT_EQ(LastValue(runA.out, chat + "Theirs 1/Message"), "Text  \"Hi Alpha\"");
    EXPECT_EQ(LastValue(runA.out, chat + "Mine 2/Message"), "Text  \"Hello Bravo\"");
    EXPECT_EQ(LastValue(runB.out, chat + "Mine 1/Message"), "Text  \"Hi Alpha\"");
    EXPECT_EQ(LastValue(runB.out, chat + "Theirs 2/Message"), "Text  \"Hello Bravo\"");
    const int sentAt = MinuteOfDay(LastValue(runA.out, chat + "Mine 2/When"));
    const int seenAt = MinuteOfDay(LastValue(runB.out, chat + "Theirs 2/When"));
    ASSERT_GE(sentAt, 0);
    ASSERT_GE(seenAt, 0);
    EXPECT_EQ((seenAt - sentAt + 24 * 60) % (24 * 60), 5 * 60 + 30);

    EXPECT_THAT(runA.out, HasSubstr("Canvas/TeamPanel/Invite/List/Friend0/Nickname  Text  \"Bravo\""));
    EXPECT_THAT(runB.out, HasSubstr("Canvas/TeamPanel/Invitations/List/Invitation0/Nickname  Text  \"Alpha\""));
    EXPECT_THAT(runA.out, ContainsRegex("Canvas/TeamPanel/Members/List/Member[0-9]/Nickname  Text  \"Bravo\""));
    // In the team, the member's play button waits for the leader.
    const std::string joined = runB.out.substr(runB.out.find("> wait text \"In a team\""));
    EXPECT_THAT(LastValue(joined.substr(0, joined.find("== NetworkLoader ==")), "Canvas/Play"),
                HasSubstr("[not interactable]"));
    for (const ClientRun* run : {&runA, &runB}) {
        SCOPED_TRACE(run == &runA ? "the leader" : "the member");
        // Every count of the backend's start, the last one before the loader.
        for (const char* count : {"3", "2", "1"})
            EXPECT_THAT(run->out, HasSubstr(std::string("Canvas/TeamCountdown  Text  \"Starting match on ") + count));
        for (const char* scene : {"== NetworkLoader ==", "== MatchMaking ==", "== MapPasser ==", "== MVP =="})
            EXPECT_THAT(run->out, HasSubstr(scene));
        EXPECT_THAT(LastValue(run->out, "Canvas/Result"), ::testing::MatchesRegex("Text  \"(Victory|Defeat|Draw)\""));
        EXPECT_THAT(run->err, Not(HasSubstr("Error: [team]")));
    }
    EXPECT_EQ(rooms.size(), 1u) << "the member followed the leader into its room";
    EXPECT_EQ(LastValue(runA.out, "Passer/Map"), LastValue(runB.out, "Passer/Map"));
    EXPECT_FALSE(m_Services->State()->Social().TeamOf(a)) << "the leader left the team";
    EXPECT_FALSE(m_Services->State()->Social().TeamOf(b)) << "the member left the team";
}

}  // namespace
