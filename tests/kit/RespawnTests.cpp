// The respawner: "OnRespawn" at the first placement and at each respawn, the pose, the reset before the
// notice, bad poses.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Templates.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/health/CharacterHealth.hpp"
#include "engine/kit/health/CharacterRespawner.hpp"
#include "support/EngineFixture.hpp"

using namespace engine;
using namespace engine::kit;

namespace {

// Stands for the locomotion: resets itself to the pose it is given, and writes down what it saw.
class MovementStandIn : public Behaviour, public IRespawnHandler {
public:
    // Stays null until a test supplies its list; a placement before that is stored but not logged.
    std::vector<std::string>* order = nullptr;
    Vector3 placedAt;
    void OnRespawnPlacement(Vector3 position, Quaternion) override {
        placedAt = position;
        if (order) order->push_back("reset");
    }
};

class Respawn : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        Engine().GetTemplates().Register("Hero", [](GameObject& root) {
            root.AddComponent<MovementStandIn>();
            root.AddComponent<CharacterRespawner>();
        });
    }

    // A character made from the template at a pose, with an "OnRespawn" listener from its creation on.
    GameObject& Place(Vector3 position) {
        InstantiateOptions params;
        params.position = position;
        // Made inactive so that the log pointer and the listener are in place before the character
        // is switched on below. Otherwise an early notice could be missed.
        params.active = false;
        GameObject* hero = Engine().GetTemplates().Instantiate("Hero", params);
        EXPECT_NE(hero, nullptr);
        hero->GetComponent<MovementStandIn>()->order = &order;
        kit::Listen(hero, events::OnRespawn, [this, hero] {
            order.push_back("OnRespawn");
            // The position is taken at the moment of the notice, so a notice sent before the move
            // would record the old place.
            heardAt.push_back(hero->GetTransform().Position());
        });
        hero->SetActive(true);
        return *hero;
    }

    std::vector<std::string> order;
    std::vector<Vector3> heardAt;
};

}  // namespace

TEST_F(Respawn, TheFirstPlacementIsAnnouncedOnceBeforeTheFirstFrame) {
    GameObject& hero = Place({1, 0, 2});
    EXPECT_TRUE(order.empty());  // listeners of the whole template are in place first
    Frames(1);
    // The reset must come first, so that listeners find a character that is already in its new
    // state.
    EXPECT_EQ(order, (std::vector<std::string>{"reset", "OnRespawn"}));
    EXPECT_EQ(heardAt, (std::vector<Vector3>{{1, 0, 2}}));
    // Further frames must not announce the placement again; the count stays at 1.
    Frames(3);
    EXPECT_EQ(hero.GetComponent<CharacterRespawner>()->RespawnCount(), 1);
}

TEST_F(Respawn, ARespawnBeforeTheFirstFrameIsTheFirstPlacement) {
    GameObject& hero = Place({0, 0, 0});
    // This call takes the place of the automatic first placement. One entry at {5, 0, 5} is
    // expected, with none for the creation pose.
    hero.GetComponent<CharacterRespawner>()->Respawn({5, 0, 5}, Quaternion::Identity());
    Frames(2);
    EXPECT_EQ(heardAt, (std::vector<Vector3>{{5, 0, 5}}));
}

TEST_F(Respawn, EachRespawnMovesTheCharacterResetsItAndAnnouncesIt) {
    GameObject& hero = Place({1, 0, 2});
    Frames(1);
    auto* respawner = hero.GetComponent<CharacterRespawner>();
    // Removes the entries of the first placement, so the checks below see just the explicit
    // respawn.
    order.clear();
    heardAt.clear();

    Quaternion turned = Quaternion::Euler(0, 90, 0);
    respawner->Respawn({10, 1, -4}, turned);
    EXPECT_EQ(hero.GetTransform().Position(), (Vector3{10, 1, -4}));
    EXPECT_LT(Quaternion::Angle(hero.GetTransform().Rotation(), turned), 0.01f);
    EXPECT_EQ(order, (std::vector<std::string>{"reset", "OnRespawn"}));
    EXPECT_EQ(hero.GetComponent<MovementStandIn>()->placedAt, (Vector3{10, 1, -4}));

    // With no arguments the pose is the one from creation, not that of the previous respawn at
    // {10, 1, -4}.
    respawner->Respawn();  // back where it was created
    EXPECT_EQ(hero.GetTransform().Position(), (Vector3{1, 0, 2}));

    hero.GetTransform().SetPosition({3, 3, 3});
    // With false as the last argument the given pose is not applied, yet the respawn is still
    // announced and counted.
    respawner->Respawn({9, 9, 9}, turned, false);  // announced where it stands
    EXPECT_EQ(hero.GetTransform().Position(), (Vector3{3, 3, 3}));
    EXPECT_EQ(heardAt.back(), (Vector3{3, 3, 3}));
    // The first placement plus the three calls above.
    EXPECT_EQ(respawner->RespawnCount(), 4);
}

TEST_F(Respawn, TheHealthTraitComesBackFullAndProtectedAtEachRespawn) {
    GameObject& hero = Place({0, 0, 0});
    // Added before the first frame, so the first placement already reaches it and starts its
    // protection.
    auto& health = hero.AddComponent<CharacterHealth>();
    health.SetTimeInvincibleAfterSpawn(1);
    Frames(1);  // first placement: protected from here
    health.Damage(50, {}, {}, 0, 0, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(health.Value(), 100);
    // Outlasts the 1 s of protection, so the same 50 damage that was ignored before now takes the
    // health from 100 to 50.
    Seconds(1.1f);
    health.Damage(50, {}, {}, 0, 0, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(health.Value(), 50);

    hero.GetComponent<CharacterRespawner>()->Respawn({1, 0, 0}, Quaternion::Identity());
    // Checked without running a frame: health and protection are restored within the Respawn call
    // itself.
    EXPECT_FLOAT_EQ(health.Value(), 100);
    EXPECT_TRUE(health.IsInvincibleNow());
}

TEST_F(Respawn, ANonFinitePoseIsRefusedWithTheCharactersName) {
    GameObject& hero = Place({1, 0, 2});
    Frames(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto* respawner = hero.GetComponent<CharacterRespawner>();
    // One bad position and one bad rotation, each refused with its own error.
    respawner->Respawn({nan, 0, 0}, Quaternion::Identity());
    respawner->Respawn({0, 0, 0}, Quaternion{0, nan, 0, 1});
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_TRUE(Logged("respawner of Hero"));
    EXPECT_EQ(hero.GetTransform().Position(), (Vector3{1, 0, 2}));
    // A refused respawn is not counted; the 1 is the first placement.
    EXPECT_EQ(respawner->RespawnCount(), 1);
    respawner->Respawn({4, 0, 4}, Quaternion::Identity());  // and it still works
    EXPECT_EQ(heardAt.back(), (Vector3{4, 0, 4}));
}
