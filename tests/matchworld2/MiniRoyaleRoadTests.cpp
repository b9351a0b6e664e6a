// Mini royale end to end: a `zentrik` process, driven by a presenter script, against the local backend and
// room server in the test process. The player picks the mode in "Main", plays it with the bots on its map
// while the storm closes in, and reaches the post-game scene with its place among everyone alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "localbackend/rooms/match/MatchRules.hpp"
#include "localbackend/state/GameState.hpp"
#include "profile/ProfileHttpResponse.hpp"
#include "support/ClientRoad.hpp"

namespace {

using localbackend::rooms::match::MatchRules;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;
using testsupport::ClientRun;
using testsupport::Tail;

class MiniRoyaleRoad : public testsupport::ClientRoadTest {
protected:
    // A short royale: a 40 s clock with the storm from 5 s of play and a step every 5 s, short waits.
    [[nodiscard]] std::shared_ptr<const MatchRules> Rules() const override {
        auto rules = testsupport::ShortMatchRules(40);
        rules->timing.stormStart = 5;
        rules->timing.stormInterval = 5;
        return rules;
    }
};

TEST_F(MiniRoyaleRoad, APlayerPicksMiniRoyalePlaysItWithTheStormAndReachesThePostGameSceneWithItsPlace) {
    // Signed in once and past the first match (a new player's first match is a room of its own).
    const ClientRun first = Client("player",
                                   "wait scene Initial 20\nclick Canvas/Language/Continue\nwait scene Auth 20\n"
                                   "click Canvas/Modes/Guest\nwait scene Main 60\nquit\n",
                                   180);
    ASSERT_EQ(first.exitCode, 0) << Tail(first.err);
    for (const auto& profile : m_Services->State()->Profiles())
        m_Services->State()->EditProfile(profile.profile.id,
                                         [](zk::ProfileHttpResponseData& p) { p.profile.isNew = false; });

    const ClientRun run = Client("player",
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
    EXPECT_THAT(testsupport::LastValue(run.out, "Canvas/Result"), MatchesRegex("Text  \"[1-8](st|nd|rd|th) place\""));
    EXPECT_THAT(run.err, Not(HasSubstr("[match] the storm finds team")));
    EXPECT_THAT(run.out, HasSubstr("== Main =="));
}

}  // namespace
