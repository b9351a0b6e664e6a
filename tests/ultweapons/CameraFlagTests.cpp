// The camera flags that follow the local player's own "debuffStatus" as the room server sets it: "blind" while
// a rail gun's hit blinds that player (with a small shake of its own character), "vignette" while a vignette
// ultimate holds it; each goes off when the server clears the debuff. Other clients' cameras are not touched.
#include <gtest/gtest.h>

#include "characters/ultimates/aimed/AimedUltimates.hpp"
#include "characters/ultimates/weapon/WeaponUltimates.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/camera/ShakeEffects.hpp"
#include "engine/media/Animator.hpp"
#include "engine/render/Camera.hpp"
#include "ultweapons/UltimateSupport.hpp"

namespace {

using namespace ulttest;
using engine::kit::CameraController;

class CameraFlagTest : public UltimateFixture {
protected:
    // The main camera with its volume animator; the flags start off.
    engine::Animator& MainCamera() {
        engine::GameObject& object = engine::GameObject::Create("Main Camera");
        object.SetTag(engine::Camera::kMainCameraTag);
        object.AddComponent<engine::Camera>();
        auto& controller = object.AddComponent<CameraController>();
        engine::GameObject& volume = engine::GameObject::Create("Volume", &object);
        auto& animator = volume.AddComponent<engine::Animator>();
        controller.SetVolumeAnimator(animator);
        return animator;
    }
    // Until the server has cleared b's debuff (its time on the server's clock is over).
    bool Cleared() {
        clock.Advance(12.0);
        return Run([&] { return Status(*b) == 0; });
    }
};

TEST_F(CameraFlagTest, ARailGunsHitBlindsTheHitPlayersCameraAndShakesItsCharacterUntilTheServerClearsIt) {
    const Cast cast = Characters();
    engine::Animator& volume = MainCamera();
    ASSERT_FALSE(volume.GetBool(CameraController::kBlindParameter));
    int shakes = 0;
    const engine::EventToken token = engine::kit::Listen(
        &HubOn(*b, cast.bView)->GetGameObject(), engine::kit::events::OnEffectStarted,
        [&shakes](engine::kit::Effect* e) { shakes += dynamic_cast<engine::kit::MiniShake*>(e) ? 1 : 0; });

    ASSERT_TRUE(Impactable(*a, cast.bView));
    ASSERT_TRUE(WeaponTrigger(*a, cast.aView)->HandleAttack("14"));
    Hit(*a, cast.bView, cast.aView);
    ASSERT_TRUE(Run([&] { return Status(*b) == zk::RailGunUltimateAttack::kBlind; }));
    ASSERT_TRUE(Run([&] { return volume.GetBool(CameraController::kBlindParameter); }));
    EXPECT_EQ(shakes, 1);  // b's own character only, once
    EXPECT_FALSE(volume.GetBool(CameraController::kVignetteParameter));

    ASSERT_TRUE(Cleared());
    ASSERT_TRUE(Run([&] { return !volume.GetBool(CameraController::kBlindParameter); }));
    engine::EventBus::Unregister(token);
}

TEST_F(CameraFlagTest, AVignetteUltimateSetsTheHeldPlayersVignetteUntilTheServerClearsIt) {
    const Cast cast = Characters();
    engine::Animator& volume = MainCamera();
    zk::UltimateAttackHandler& trigger = *HeroTrigger(*a, cast.aView);
    ASSERT_TRUE(Run([&] { return trigger.Ready(); }));
    trigger.HandleAttack("20");
    HeroUltimate<zk::RozerurUltimateAttack>(*a, cast.aView, "20")->Zone()->OnTriggerStay(*Body(*a, cast.bView));
    trigger.HandleAttack("20");
    ASSERT_TRUE(Run([&] { return Status(*b) == zk::RozerurUltimateAttack::kVignette; }));
    ASSERT_TRUE(Run([&] { return volume.GetBool(CameraController::kVignetteParameter); }));
    EXPECT_FALSE(volume.GetBool(CameraController::kBlindParameter));

    ASSERT_TRUE(Cleared());
    ASSERT_TRUE(Run([&] { return !volume.GetBool(CameraController::kVignetteParameter); }));
}

}  // namespace
