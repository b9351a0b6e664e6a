// Friends and enemies as each client sees them, with three real room clients in a 3 vs 3 match (three bots
// fill the places): every client puts its own team on the kit's character layer 8 and the other on the enemy
// layer 29 with the outline, whatever order the characters are announced in and however often; and every pair
// of characters of different teams are made enemies of each other on that client (the kit's enemy-layer masks,
// the bots' hearing), with no pair of the same team touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "characters/effects/CharacterLayers.hpp"
#include "chareffects/CharacterEffectsSupport.hpp"
#include "engine/EventBus.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/ai/CanHearObject.hpp"
#include "engine/kit/CharacterLayerManager.hpp"
#include "engine/render/Outline.hpp"

namespace {

using namespace effectstest;

constexpr int kThreeVsThree = 2;
constexpr int kFriend = 8;
constexpr int kEnemy = 29;

class LayerTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        views = StartWithEveryone(kThreeVsThree, 3);
        ASSERT_EQ(bots.size(), 3u);
        ASSERT_FALSE(HasFailure());
        layerToken =
            engine::EventBus::Register("OnCharacterSetLayer", [this](GameObject* object, int) { ++layered[object]; });
    }
    void TearDown() override {
        engine::EventBus::Unregister(layerToken);
        EffectsFixture::TearDown();
    }

    // Announces this client's copies of the views, in this order (indexes into `views`).
    void Announce(Player& p, const std::vector<std::size_t>& order) {
        for (std::size_t i : order) {
            CharacterManager& hub = *HubOn(p, views[i]);
            engine::EventBus::Execute("OnPlayerEntered", &hub.CharacterObject(), hub.Character());
        }
    }
    // Every copy on every client back to layer 0, outline off, forgotten by the layer managers.
    void Forget() {
        engine::EventBus::Execute("OnLeftedRoom");
        for (Player* p : Clients())
            for (int v : views) {
                HubOn(*p, v)->CharacterObject().SetLayer(0);
                HubOn(*p, v)->GetComponent<engine::OutlineEffect>()->SetEnabled(false);
            }
        layered.clear();
    }
    static int TeamOf(CharacterManager& hub) { return hub.Character()->Team(); }

    std::vector<int> views;
    std::map<GameObject*, int> layered;
    engine::EventToken layerToken = 0;
};

TEST_F(LayerTest, EachClientLayersItsTeamAsFriendsAndTheOtherAsEnemiesWhateverTheOrder) {
    // views: the three players' own characters (0, 1, 2), then the bots (3, 4, 5).
    const std::vector<std::vector<std::size_t>> orders{
        {0, 1, 2, 3, 4, 5},  // as the server sent them
        {5, 4, 3, 2, 1, 0},  // backwards
        {3, 1, 4, 0, 5, 2},  // mixed
    };
    for (std::size_t self = 0; self < Clients().size(); ++self) {
        Player& p = P(self);
        const int myTeam = TeamOf(*HubOn(p, views[self]));
        for (const auto& base : orders) {
            // The client's own character is announced where the order puts index 0; rotate so it is ours.
            std::vector<std::size_t> order = base;
            for (std::size_t& i : order)
                if (i == 0 || i == self) i = i == 0 ? self : 0;
            SCOPED_TRACE("client " + std::to_string(self) + ", order starting " + std::to_string(order.front()));
            Forget();
            Announce(p, order);
            for (int v : views) {
                CharacterManager& hub = *HubOn(p, v);
                const bool enemy = TeamOf(hub) != myTeam;
                EXPECT_EQ(hub.CharacterObject().Layer(), enemy ? kEnemy : kFriend) << hub.Character()->UserId();
                EXPECT_EQ(hub.GetComponent<zk::NetworkCharacterLayerManager>()->m_IsEnemy, enemy);
                EXPECT_EQ(hub.GetComponent<engine::OutlineEffect>()->IsShown(), enemy);
                EXPECT_EQ(layered[&hub.CharacterObject()], 1) << "one layer notice per character";
            }
            // The other clients' copies are theirs: untouched.
            for (std::size_t other = 0; other < Clients().size(); ++other) {
                if (other == self) continue;
                for (int v : views) EXPECT_EQ(HubOn(P(other), v)->CharacterObject().Layer(), 0);
            }
        }
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(LayerTest, RepeatedAnnouncementsStillMakeEveryPairOfTeamsEnemiesOnEveryClientOnce) {
    for (std::size_t self = 0; self < Clients().size(); ++self) {
        SCOPED_TRACE("client " + std::to_string(self));
        // Every character announced twice, the client's own three times, its own in the middle.
        std::vector<std::size_t> order{3, 4, self, 5, 3, self};
        for (std::size_t i = 0; i < Clients().size(); ++i)
            if (i != self) order.insert(order.end(), {i, i});
        order.push_back(self);
        Announce(P(self), order);

        const int myTeam = TeamOf(*HubOn(P(self), views[self]));
        for (int v : views) {
            CharacterManager& hub = *HubOn(P(self), v);
            const int mask = hub.GetComponent<engine::kit::CharacterLayerManager>()->EnemyLayers();
            if (TeamOf(hub) == myTeam)
                EXPECT_EQ(mask, 1 << kEnemy) << "a friend's enemies are the enemy layer alone ";
            else
                EXPECT_EQ(mask, (1 << kEnemy) | (1 << kFriend)) << "an enemy's enemies are on the friend layer";
        }
    }
    // The bots think on the master client: each hears exactly the characters of the other team there.
    for (std::size_t b = 3; b < views.size(); ++b) {
        CharacterManager& bot = *HubOn(P(0), views[b]);
        auto* tree = bot.GetComponent<engine::ai::BehaviorTree>();
        ASSERT_TRUE(Run([&] { return tree->FindTask<engine::ai::CanHearObject>() != nullptr; }));
        ASSERT_TRUE(Run([&] { return tree->FindTask<engine::ai::CanHearObject>()->Enemies().size() >= 3; }));
        std::vector<GameObject*> heard;
        for (const auto& e : tree->FindTask<engine::ai::CanHearObject>()->Enemies()) heard.push_back(e.Get());
        std::vector<GameObject*> expected;
        for (int v : views)
            if (TeamOf(*HubOn(P(0), v)) != TeamOf(bot)) expected.push_back(&HubOn(P(0), v)->CharacterObject());
        std::sort(heard.begin(), heard.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(heard, expected) << bot.Character()->UserId();
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(LayerTest, AnAnnouncementWithoutItsHubOrRecordIsALogLineAndChangesNothing) {
    Forget();
    const std::size_t errors = Errors().size();
    engine::EventBus::Execute("OnPlayerEntered", &HubOn(P(0), views[0])->CharacterObject(), zk::CharacterPtr());
    EXPECT_EQ(Errors().size(), errors + 1) << "from a's manager, whose copy it is";
    EXPECT_TRUE(layered.empty());
    // The match goes on: the real announcements after it are layered.
    Announce(P(0), {0, 1});
    EXPECT_EQ(HubOn(P(0), views[0])->CharacterObject().Layer(), kFriend);
    EXPECT_EQ(layered.size(), 2u);
}

}  // namespace
