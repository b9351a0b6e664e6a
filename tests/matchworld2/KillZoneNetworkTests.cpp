// The kill zone over real room clients on the local room server: every client's copy of a character falls
// into the same zone, and the death is reported once, by the client that runs the character (its own
// player's client, the master client for a bot). The server would refuse any other report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "match/PayloadValues.hpp"
#include "match/world/zones/DeathOnTrigger.hpp"
#include "matchchars/MatchCharacterSupport.hpp"

namespace {

using namespace matchtest;
using engine::GameObject;
using engine::Vector3;

class KillZoneTest : public CharacterMatchFixture {
protected:
    bool ThreeClients() const override { return true; }

    // Off to the side: the characters, with no floor under them here, fall past it.
    static constexpr Vector3 kPit{100, 0, 0};

    static zk::DeathOnTrigger& Pit() {
        GameObject& pit = GameObject::Create("Pit");
        pit.GetTransform().SetPosition(kPit);
        auto& box = pit.AddComponent<engine::BoxCollider>();
        box.SetSize({20, 20, 20});
        box.SetIsTrigger(true);
        pit.AddComponent<engine::Rigidbody>();
        return pit.AddComponent<zk::DeathOnTrigger>();
    }
    // Every client's copy of the character stands in the pit.
    void IntoThePit(int viewId) {
        for (Player* p : Clients()) ViewOn(*p, viewId)->GetTransform().SetPosition(kPit);
    }
    std::size_t DeathsOf(const std::string& userId) const {
        std::size_t n = 0;
        for (const RoomArray& died : a->Of(S2C::PlayerDied)) n += zk::payload::StringAt(died, 1) == userId ? 1 : 0;
        return n;
    }
};

TEST_F(KillZoneTest, EachCharacterInThePitIsReportedOnceByTheClientThatRunsIt) {
    ASSERT_EQ(bots.size(), 1u);
    const int bot = Create(*a, Creation(*a, bots[0]), {0, 0, 10});
    const int aView = Create(*a, Creation(*a, a->userId), {5, 0, 0});
    const int bView = Create(*b, Creation(*b, b->userId), {-5, 0, 0});
    ASSERT_TRUE(bot && aView && bView);
    ASSERT_TRUE(OnEveryClient(bot) && OnEveryClient(aView) && OnEveryClient(bView));
    HubOn(*a, bot)->GetComponent<engine::ai::BehaviorTree>()->SetEnabled(false);
    Pit();

    // b's player, then the bot, then a's: three copies of each fall in.
    const struct {
        int view;
        std::string user;
    } fallers[] = {{bView, b->userId}, {bot, bots[0]}, {aView, a->userId}};
    std::size_t expected = 0;
    for (const auto& faller : fallers) {
        SCOPED_TRACE(faller.user);
        IntoThePit(faller.view);
        ++expected;
        ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDied) >= expected; }));
    }
    // Long enough for a second report from any copy to reach the server and come back.
    RunFor(400);
    for (const auto& faller : fallers) EXPECT_EQ(DeathsOf(faller.user), 1u) << faller.user;
    EXPECT_EQ(serverLog.Count("PlayerDeath (156) refused"), 0u);
}

TEST_F(KillZoneTest, ProjectilesAndObjectsWithoutAViewSendNothing) {
    const int aView = Create(*a, Creation(*a, a->userId), {5, 0, 0});
    ASSERT_TRUE(aView && OnEveryClient(aView));
    zk::DeathOnTrigger& pit = Pit();
    GameObject& rock = GameObject::Create("Rock");
    rock.GetTransform().SetPosition(kPit);
    rock.AddComponent<engine::BoxCollider>().SetSize({1, 1, 1});
    // A networked projectile of a's character: a child of its view, tagged.
    GameObject& shot = GameObject::Create("Shot", &ViewOn(*a, aView)->GetGameObject());
    shot.SetTag(zk::DeathOnTrigger::kNetworkProjectileTag);
    shot.GetTransform().SetPosition(kPit);
    shot.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
    RunFor(300);
    EXPECT_TRUE(pit.Inside().empty());
    EXPECT_EQ(a->Count(S2C::PlayerDied), 0u);
}

}  // namespace
