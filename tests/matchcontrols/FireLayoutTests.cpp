// The fire layouts played with fingers on the HUD's buttons, frame by frame: what the character does.
#include "matchcontrols/ControlsSupport.hpp"

namespace controlstest {
namespace {

using FireLayoutTest = ControlsTest;

TEST_F(FireLayoutTest, TheAdvancedLayoutAimsWhileTheFingerIsDownAndFiresOnceWhenItLifts) {
    ControlsScene();  // nothing stored: ADVANCED
    Hero();
    ASSERT_TRUE(Shown("WeaponControls/AimUnaimAndFire"));
    EXPECT_FALSE(Shown("WeaponControls/AimAndFire"));
    const Vector3 fireAt = Object("WeaponControls/Fire").GetTransform().LocalPosition();

    Down("WeaponControls/AimUnaimAndFire");
    Frames(30);
    EXPECT_TRUE(Aiming());
    EXPECT_EQ(m_Shots, 0);
    // The cancel-aim button stands where the fire button was, which has left the screen.
    EXPECT_EQ(Object("WeaponControls/CancelAim").GetTransform().LocalPosition(), fireAt);
    EXPECT_EQ(Object("WeaponControls/Fire").GetTransform().LocalPosition(), zk::kOffScreen);

    Up();
    Frames(30);
    EXPECT_EQ(m_Shots, 1);
    EXPECT_FALSE(Aiming());
    EXPECT_FALSE(Using());
    EXPECT_EQ(Object("WeaponControls/Fire").GetTransform().LocalPosition(), fireAt);
    EXPECT_EQ(Object("WeaponControls/CancelAim").GetTransform().LocalPosition(), zk::kOffScreen);

    // A second press is a second shot, and only one.
    Down("WeaponControls/AimUnaimAndFire");
    Frames(5);
    Up();
    Frames(30);
    EXPECT_EQ(m_Shots, 2);
}

TEST_F(FireLayoutTest, CancellingTheAimAndResettingFireNothingOnRelease) {
    ControlsScene();
    Hero();
    auto* unaim = Object("WeaponControls/Layout").GetComponent<zk::FireOnUnaim>();

    Down("WeaponControls/AimUnaimAndFire");
    Frames(10);
    ASSERT_TRUE(Aiming());
    Down("WeaponControls/CancelAim", 1);  // a second finger cancels the aim
    Frames(2);
    Up(1);
    EXPECT_FALSE(Aiming());
    unaim->Reset();
    Up();
    Frames(20);
    EXPECT_EQ(m_Shots, 0);
}

TEST_F(FireLayoutTest, TheBasicLayoutFiresWhileTheButtonIsHeldAndStopsOnRelease) {
    engine::Preferences::SetInt(zk::kMobileLayoutTypeKey, 0);
    ControlsScene();
    Hero();
    m_Gun->m_FireMode = kit::ShootableWeapon::FireMode::FullAuto;
    ASSERT_TRUE(Shown("WeaponControls/AimAndFire"));
    EXPECT_FALSE(Shown("WeaponControls/AimUnaimAndFire"));

    Down("WeaponControls/AimAndFire");
    Frames(60);
    EXPECT_TRUE(Using());
    const int held = m_Shots;
    EXPECT_GT(held, 3);  // a shot every 0.09 s for a second
    Up();
    Frames(30);
    EXPECT_FALSE(Using());
    const int after = m_Shots;
    EXPECT_LE(after - held, 1);  // at most the shot already under way
    Frames(60);
    EXPECT_EQ(m_Shots, after);
}

TEST_F(FireLayoutTest, TheFireRepeatedlyButtonPulsesTheFireActionAndLeavesItReleased) {
    ControlsScene();
    Hero(2);  // a burst weapon
    ASSERT_TRUE(Shown("WeaponControls/FireRepeatedly"));
    EXPECT_EQ(Object("WeaponControls/FireRepeatedly").GetTransform().LocalPosition(),
              Object("WeaponControls/AimAndFire").GetTransform().LocalPosition());

    Down("WeaponControls/FireRepeatedly");
    int presses = 0;
    bool before = false;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        const bool now = Held("Fire1");
        if (now && !before) ++presses;
        before = now;
    }
    EXPECT_GE(presses, 8);  // one every 0.1 s, a phase ending at the first frame after its wait
    EXPECT_LE(presses, 10);
    EXPECT_GT(m_Shots, 0);
    Up();
    Frames(2);
    EXPECT_FALSE(Held("Fire1"));
    Frames(30);
    EXPECT_FALSE(Held("Fire1"));
}

TEST_F(FireLayoutTest, ChoosingTheOtherLayoutInTheSettingsReoffersTheWeaponAndIsStored) {
    ControlsScene();
    Hero();
    GameObject& settings = GameObject::Create("Settings");
    settings.SetActive(false);
    auto& service = settings.AddComponent<zk::MobileLayoutTypeService>();
    int raised = 0;
    const engine::EventToken token =
        zk::MobileLayoutTypeService::OnMobileLayoutTypeServiceChanged().Add([&](zk::MobileLayoutType) { ++raised; });
    settings.SetActive(true);
    EXPECT_EQ(raised, 0);  // the stored choice is shown, not stored again
    service.SetAdvanced();
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(engine::Preferences::HasKey(zk::kMobileLayoutTypeKey));

    service.SetBasic();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(Shown("WeaponControls/AimAndFire"));
    EXPECT_FALSE(Shown("WeaponControls/AimUnaimAndFire"));
    Reopen();
    EXPECT_EQ(engine::Preferences::GetInt(zk::kMobileLayoutTypeKey, 1), 0);
    zk::MobileLayoutTypeService::OnMobileLayoutTypeServiceChanged().Remove(token);
}

TEST_F(FireLayoutTest, EveryMonitorOfTheLayoutThatTakesTheWeaponShowsAndTheFallbackGoes) {
    ControlsScene();
    GameObject& aimAndFire = Object("WeaponControls/AimAndFire");
    GameObject& layout = Object("WeaponControls/Layout");
    auto& handler = *layout.GetComponent<zk::MobileLayoutTypeHandler>();
    auto& unaim = *layout.GetComponent<zk::FireOnUnaim>();
    auto& pulses = *layout.GetComponent<zk::FireRepeatedly>();
    pulses.m_EnabledAnimatorsId = {0};
    struct Case {
        std::vector<std::int32_t> enabled, disabled;
        bool useDefault;
        bool unaimShown;
    };
    // An id in both lists counts as disabled; the default-touch flag keeps the aim-on-release button away.
    for (const Case& c : {Case{{0}, {}, false, true}, Case{{0}, {0}, false, false}, Case{{0}, {}, true, false}}) {
        unaim.m_EnabledAnimatorsId = c.enabled;
        unaim.m_DisabledAnimatorsId = c.disabled;
        pulses.m_DisabledAnimatorsId = c.disabled;
        GameObject& owner = GameObject::Create("Item");
        auto& held = owner.AddComponent<kit::Item>();
        held.m_AnimatorItemID = 0;
        held.m_UseDefaultTouchController = c.useDefault;
        handler.Offer(held);
        EXPECT_EQ(Shown("WeaponControls/AimUnaimAndFire"), c.unaimShown);
        const bool pulsesTake = c.disabled.empty();
        EXPECT_EQ(Shown("WeaponControls/FireRepeatedly"), pulsesTake);
        // The fallback's button is shown only when no monitor took the weapon.
        EXPECT_EQ(aimAndFire.ActiveSelf(), !(c.unaimShown || pulsesTake));
    }
}

TEST_F(FireLayoutTest, TheAimToggleHoldsTheAimUntilPressedAgain) {
    ControlsScene();
    Hero();
    Down("WeaponControls/Aim");
    Up();
    Frames(10);
    EXPECT_TRUE(Aiming());
    Down("WeaponControls/Aim");
    Up();
    Frames(10);
    EXPECT_FALSE(Aiming());
}

}  // namespace
}  // namespace controlstest
