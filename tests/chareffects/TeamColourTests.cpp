// Team colouring from the room server's own properties ("PlayerTeam" of each player, "gm" of the room), on every
// copy of every character of real room clients: three in a 3 vs 3 match, two in a deathmatch.
#include <gtest/gtest.h>

#include <string>

#include "characters/effects/CharacterLayers.hpp"
#include "characters/skins/CharacterSkinManager.hpp"
#include "chareffects/CharacterEffectsSupport.hpp"
#include "engine/kit/StateManager.hpp"

namespace {

using namespace effectstest;
using engine::kit::StateManager;

constexpr int kThreeVsThree = 2;

class TeamColourTest : public EffectsFixture {
protected:
    // The character wears the kit state of that team, and not the other one's.
    static bool Wears(CharacterManager& hub, bool red) {
        return StateManager::IsStateActive(&hub.CharacterObject(), red ? "TeamRed" : "TeamGreen") &&
               !StateManager::IsStateActive(&hub.CharacterObject(), red ? "TeamGreen" : "TeamRed");
    }
    static int BodyLayer(CharacterManager& hub) {
        return hub.GetComponent<zk::CharacterSkinManager>()->CurrentBody()->Layer();
    }
};

TEST_F(TeamColourTest, EveryCopyWearsItsCharactersTeamAndFollowsItsOwnersTeamChange) {
    const std::vector<int> views = StartWithEveryone(kThreeVsThree, 3);
    ASSERT_FALSE(HasFailure());
    for (Player* p : Clients())
        for (int v : views) {
            CharacterManager& hub = *HubOn(*p, v);
            SCOPED_TRACE(hub.Character()->UserId());
            const bool red = hub.Character()->Team() != 0;
            EXPECT_TRUE(Wears(hub, red));
            EXPECT_EQ(BodyLayer(hub), red ? content::kRedTeamLayer : content::kGreenTeamLayer);
            EXPECT_EQ(hub.GetComponent<zk::TeamLayerManager>()->m_CurrentTeam, hub.Character()->Team());
        }

    // b's team changes (its own property): b's character turns on every client; nobody else's does.
    Player& b = P(1);
    const int bTeam = HubOn(b, views[1])->Character()->Team();
    const int otherTeam = bTeam == 0 ? 1 : 0;
    ASSERT_TRUE(b.room.client.SetPlayerProperties(b.Actor(), {{"PlayerTeam", RoomValue{otherTeam}}}));
    ASSERT_TRUE(Run([&] {
        for (Player* p : Clients())
            if (HubOn(*p, views[1])->GetComponent<zk::TeamLayerManager>()->m_CurrentTeam != otherTeam) return false;
        return true;
    }));
    for (Player* p : Clients()) {
        EXPECT_TRUE(Wears(*HubOn(*p, views[1]), otherTeam != 0));
        for (int v : {views[0], views[2]})
            EXPECT_EQ(HubOn(*p, v)->GetComponent<zk::TeamLayerManager>()->m_CurrentTeam,
                      HubOn(*p, v)->Character()->Team())
                << "another player's change does not recolour this character";
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();

    // A team that is not a number: a line from each copy of b's character, and its team stays.
    ASSERT_TRUE(b.room.client.SetPlayerProperties(b.Actor(), {{"PlayerTeam", RoomValue{std::string("red")}}}));
    ASSERT_TRUE(Run([&] { return Errors().size() >= Clients().size(); }));
    for (Player* p : Clients())
        EXPECT_EQ(HubOn(*p, views[1])->GetComponent<zk::TeamLayerManager>()->m_CurrentTeam, otherTeam);
}

TEST_F(TeamColourTest, InADeathmatchPlayersAreGreenAndBotsKeepTheirOwnTeam) {
    const std::vector<int> views = StartWithEveryone(kDeathmatch, 2);
    ASSERT_FALSE(HasFailure());
    for (Player* p : Clients())
        for (int v : views) {
            CharacterManager& hub = *HubOn(*p, v);
            SCOPED_TRACE(hub.Character()->UserId());
            const auto& team = *hub.GetComponent<zk::TeamLayerManager>();
            EXPECT_TRUE(StateManager::IsStateActive(&hub.CharacterObject(), "Deathmatch"));
            if (hub.IsBot()) {
                EXPECT_EQ(team.m_CurrentTeam, hub.Character()->Team());
                EXPECT_EQ(BodyLayer(hub),
                          hub.Character()->Team() != 0 ? content::kRedTeamLayer : content::kGreenTeamLayer);
            } else {
                EXPECT_EQ(team.m_CurrentTeam, 0) << "whatever its PlayerTeam";
                EXPECT_FALSE(StateManager::IsStateActive(&hub.CharacterObject(), "TeamRed"));
                EXPECT_EQ(BodyLayer(hub), content::kGreenTeamLayer);
            }
        }
    // Every player of a deathmatch has a team of its own: b's is not 0, and still b is green.
    EXPECT_NE(HubOn(P(0), views[1])->Character()->Team(), 0);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
