// The aimed hero ultimates over real room clients: each press of the owner is mirrored, so every copy shows
// the marker after the first and fires after the second; what the marker holds is named to the server by
// each character's own user id, and the stun reaches the stunned player's own copy.
#include <gtest/gtest.h>

#include <string>

#include "characters/ultimates/aimed/AimedUltimates.hpp"
#include "engine/GameObject.hpp"
#include "engine/SceneManager.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/camera/ShakeEffects.hpp"
#include "engine/media/Animator.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Renderer.hpp"
#include "ultweapons/UltimateSupport.hpp"

namespace {

using namespace ulttest;

class AimedUltimateTest : public ThreeClientUltimateFixture {
protected:
    // Until every copy of the character shows (or hides) the platform of the asset's ultimate.
    bool PlatformOnEveryCopy(int viewId, const std::string& asset, bool shown) {
        return Run([&] {
            for (Player* p : Clients()) {
                auto* ultimate = HeroUltimate<zk::PlatformUltimateAttack>(*p, viewId, asset);
                if (!ultimate || !ultimate->povPlatform || ultimate->povPlatform->ActiveSelf() != shown) return false;
            }
            return true;
        });
    }
    // Counts the shakes of that kind that start on the object.
    template <typename Shake>
    struct Shakes {
        int count = 0;
        engine::EventToken token = 0;
        void Watch(engine::GameObject& object) {
            token = engine::kit::Listen(&object, engine::kit::events::OnEffectStarted, [this](engine::kit::Effect* e) {
                if (dynamic_cast<Shake*>(e)) ++count;
            });
        }
        ~Shakes() { engine::EventBus::Unregister(token); }
    };
    bool IdleOnEveryCopy(int viewId) {
        return Run([&] {
            for (Player* p : Clients())
                if (HeroTrigger(*p, viewId)->Executing()) return false;
            return true;
        });
    }
};

// a's vignette ultimate holds b's character and a bot of a (the master client): the server hears b's own user
// id and the bot's (which it shows on nobody), never a's.
TEST_F(AimedUltimateTest, TheVignetteUltimateDebuffsWhatItsPlatformHoldsInTheirOwnNames) {
    const Cast cast = Characters();
    zk::UltimateAttackHandler& trigger = *HeroTrigger(*a, cast.aView);
    ASSERT_TRUE(Run([&] { return trigger.Ready(); }));
    EXPECT_FALSE(trigger.HandleAttack("20"));  // the first press only aims
    ASSERT_TRUE(PlatformOnEveryCopy(cast.aView, "20", true));
    for (Player* p : Clients()) EXPECT_FALSE(HeroTrigger(*p, cast.aView)->Executing());

    auto* rozerur = HeroUltimate<zk::RozerurUltimateAttack>(*a, cast.aView, "20");
    zk::AttackZone& zone = *rozerur->Zone();
    zone.OnTriggerStay(*Body(*a, cast.bView));
    zone.OnTriggerStay(*Body(*a, cast.bot));
    zone.OnTriggerStay(*Body(*a, cast.aView));  // its own character is never held
    ASSERT_EQ(zone.enemyPool.size(), 2u);
    EXPECT_EQ(zone.enemyPool[1].first, bots[0]);
    Frame();
    EXPECT_FLOAT_EQ(rozerur->MarkerColour().g, 0.0f);  // red while it holds someone

    trigger.HandleAttack("20");
    ASSERT_TRUE(Run([&] { return Status(*b) == zk::RozerurUltimateAttack::kVignette; }));
    ASSERT_TRUE(PlatformOnEveryCopy(cast.aView, "20", false));
    ASSERT_TRUE(IdleOnEveryCopy(cast.aView));
    RunFor(200);
    EXPECT_EQ(Status(*a), 0);
    EXPECT_EQ(Status(*c), 0);
    EXPECT_LT(trigger.GetCharge(), trigger.maxCharge);  // charging again
}

TEST_F(AimedUltimateTest, TheRobotStunsTheFirstCharacterOnItsPlatformOnItsOwnClientForFiveSeconds) {
    const Cast cast = Characters();
    zk::UltimateAttackHandler& trigger = *HeroTrigger(*a, cast.aView);
    ASSERT_TRUE(Run([&] { return trigger.Ready(); }));
    trigger.HandleAttack("17");
    ASSERT_TRUE(PlatformOnEveryCopy(cast.aView, "17", true));
    HeroUltimate<zk::RobotUltimateAttack>(*a, cast.aView, "17")->Zone()->OnTriggerStay(*Body(*a, cast.bView));
    trigger.HandleAttack("17");
    auto* locomotion = HubOn(*b, cast.bView)->GetComponent<engine::kit::CharacterLocomotion>();
    ASSERT_TRUE(Run([&] { return !locomotion->Enabled(); }));
    ASSERT_TRUE(IdleOnEveryCopy(cast.aView));
    Seconds(zk::RobotUltimateAttack::kStunTime);
    ASSERT_TRUE(Run([&] { return locomotion->Enabled(); }));
}

// Six presses make three dashes, each aimed by one press and launched by the next; the run ends after the last.
TEST_F(AimedUltimateTest, TheDashUltimateMakesThreeDashesOfSixPresses) {
    const Cast cast = Characters();
    zk::UltimateAttackHandler& trigger = *HeroTrigger(*a, cast.aView);
    ASSERT_TRUE(Run([&] { return trigger.Ready(); }));
    auto* samurai = HeroUltimate<zk::SamuraiUltimateAttack>(*a, cast.aView, "18");
    for (int press = 1; press <= 6; ++press) {
        SCOPED_TRACE(press);
        trigger.HandleAttack("18");
        const bool aiming = press % 2 == 1;
        EXPECT_EQ(samurai->dashZone->GetGameObject().ActiveSelf(), aiming);
        EXPECT_EQ(samurai->dashs, 3 - press / 2);
        if (!aiming) {
            EXPECT_TRUE(samurai->dashing);
            // It arrives: the dash is over at the next frame.
            HubOn(*a, cast.aView)->GetTransform().SetPosition(samurai->nextPoint);
            ASSERT_TRUE(Run([&] { return !samurai->dashing; }));
        }
    }
    ASSERT_TRUE(IdleOnEveryCopy(cast.aView));
    EXPECT_EQ(samurai->dashs, 3);
}

// The bear shows with the marker at the first press and strikes at the second on every copy; the end of its
// blow shakes the character a little, leaves the blast and ends the run everywhere.
TEST_F(AimedUltimateTest, TheBearStrikesAtTheSecondPressAndItsBlowEndsTheRunOnEveryCopy) {
    const Cast cast = Characters();
    zk::UltimateAttackHandler& trigger = *HeroTrigger(*a, cast.aView);
    ASSERT_TRUE(Run([&] { return trigger.Ready(); }));
    EXPECT_FALSE(trigger.HandleAttack("03"));
    ASSERT_TRUE(PlatformOnEveryCopy(cast.aView, "03", true));
    for (Player* p : Clients())
        EXPECT_TRUE(HeroUltimate<zk::BearUltimateAttack>(*p, cast.aView, "03")->bearPose->ActiveSelf()) << p->userId;

    Shakes<engine::kit::MiniShake> shakes;
    shakes.Watch(HubOn(*a, cast.aView)->GetGameObject());
    auto* bear = HeroUltimate<zk::BearUltimateAttack>(*a, cast.aView, "03");
    EXPECT_TRUE(trigger.HandleAttack("03"));
    EXPECT_TRUE(bear->bearPoseAnimator->GetBool("Attack"));  // the blow plays
    ASSERT_TRUE(Run([&] { return !trigger.Executing(); }));
    std::size_t blasts = 0;
    for (engine::Transform* t : engine::Scenes().FindObjectsOfType<engine::Transform>())
        if (t->GetGameObject().Name() == "BearBlast" && t->GetGameObject().ActiveSelf()) ++blasts;
    EXPECT_GE(blasts, 1u);  // the blow's, for its while
    ASSERT_TRUE(IdleOnEveryCopy(cast.aView));
    ASSERT_TRUE(PlatformOnEveryCopy(cast.aView, "03", false));
    EXPECT_EQ(shakes.count, 1);
    EXPECT_FALSE(bear->bearPoseAnimator->GetBool("Attack"));
    for (Player* p : Clients())
        EXPECT_FALSE(HeroUltimate<zk::BearUltimateAttack>(*p, cast.aView, "03")->bearPose->ActiveSelf()) << p->userId;
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The second press sends the character after the first one its platform held, fifteen times as fast, until it
// is within 2 m; then the character has its own speed again.
TEST_F(AimedUltimateTest, DobleHChasesTheFirstCharacterItsPlatformHeldUntilItIsNear) {
    const Cast cast = Characters();
    zk::UltimateAttackHandler& trigger = *HeroTrigger(*a, cast.aView);
    ASSERT_TRUE(Run([&] { return trigger.Ready(); }));
    auto& locomotion = *HubOn(*a, cast.aView)->GetComponent<engine::kit::CharacterLocomotion>();
    const engine::Vector3 motor = locomotion.MotorAcceleration();
    trigger.HandleAttack("08");
    ASSERT_TRUE(PlatformOnEveryCopy(cast.aView, "08", true));
    auto* doble = HeroUltimate<zk::DobleHUltimateAttack>(*a, cast.aView, "08");
    doble->Zone()->OnTriggerStay(*Body(*a, cast.bView));
    doble->Zone()->OnTriggerStay(*Body(*a, cast.bot));

    engine::GameObject& chased = HubOn(*a, cast.bView)->GetGameObject();
    trigger.HandleAttack("08");
    // It ends in the same press; the chase goes on.
    ASSERT_TRUE(IdleOnEveryCopy(cast.aView));
    ASSERT_TRUE(PlatformOnEveryCopy(cast.aView, "08", false));
    EXPECT_EQ(doble->target.Get(), &chased);
    EXPECT_NEAR(locomotion.MotorAcceleration().x, motor.x * 15, 1e-3f);

    // It arrives.
    HubOn(*a, cast.aView)->GetTransform().SetPosition(chased.GetTransform().Position() + engine::Vector3{1, 0, 0});
    ASSERT_TRUE(Run([&] { return !doble->target; }));
    EXPECT_FLOAT_EQ(locomotion.MotorAcceleration().x, motor.x);
    EXPECT_FLOAT_EQ(locomotion.MotorAcceleration().z, motor.z);
}

}  // namespace
