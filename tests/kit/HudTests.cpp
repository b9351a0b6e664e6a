// The HUD monitor base (camera lookup, the cached component lookup, flags, destroyed characters) and the
// health-flash monitor.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "CameraTestSupport.hpp"
#include "engine/Time.hpp"
#include "engine/kit/health/CharacterHealth.hpp"
#include "engine/kit/hud/HealthFlashMonitor.hpp"
#include "engine/ui/Widgets.hpp"

using namespace cameratest;

namespace {

// Hub and Weapon are empty on purpose: a lookup by type then finds one just where a test has added
// it, Hub on the character itself and Weapon on a child.
class Hub : public Behaviour {};
class Weapon : public Behaviour {};

}  // namespace

using HudMonitor = CameraFixture;

// The controller already has its character before the monitor exists. The single "Hero" entry
// shows that a late camera still hands that character over, and does so once rather than at the
// wake and again in the frame.
TEST_F(HudMonitor, ACameraThatWakesLaterIsFoundBeforeTheMonitorsFirstFrame) {
    GameObject& hero = Character("Hero");
    controller->SetCharacter(hero);
    // Switched off before the monitor is made, so the lookup at the monitor's wake has nothing to
    // find and must be repeated.
    cameraObject->SetActive(false);
    RecordingMonitor& monitor = Monitor("Bar");
    EXPECT_EQ(monitor.GetCameraController(), nullptr);
    cameraObject->SetActive(true);
    Frames(1);
    EXPECT_EQ(monitor.GetCameraController(), controller);
    EXPECT_EQ(monitor.attaches, (std::vector<std::string>{"Hero"}));
    EXPECT_TRUE(Errors().empty());
}

// The two failures are reported at different moments. A named camera without a controller is
// logged as soon as the monitor wakes, while a missing main camera is logged after a frame, since
// one could still wake until then.
TEST_F(HudMonitor, AMonitorWithoutACameraToFollowSaysSoByName) {
    GameObject& plain = GameObject::Create("Plain camera");
    GameObject& holder = GameObject::Create("Named");
    // The holder stays inactive while m_Camera is assigned, so the monitor wakes with the field
    // already set; on an active object it would wake inside AddComponent and look for the main
    // camera.
    holder.SetActive(false);
    auto& pointed = holder.AddComponent<RecordingMonitor>();
    pointed.m_Camera = plain;
    holder.SetActive(true);
    EXPECT_TRUE(Logged("HUD monitor Named: camera object Plain camera has no camera controller"));

    cameraObject->SetActive(false);
    Monitor("Orphan");
    Frames(1);
    EXPECT_TRUE(Logged("HUD monitor Orphan: no camera controller to follow"));
}

TEST_F(HudMonitor, AnExplicitCameraIsFollowedRatherThanTheMainOne) {
    GameObject& second = GameObject::Create("Second camera");
    auto& other = second.AddComponent<CameraController>();
    GameObject& holder = GameObject::Create("Minimap");
    holder.SetActive(false);
    auto& monitor = holder.AddComponent<RecordingMonitor>();
    monitor.m_Camera = second;
    holder.SetActive(true);
    // The main controller gets its character while the monitor is already awake, so a monitor
    // listening to the wrong camera would have "Hero" in its list too.
    controller->SetCharacter(Character("Hero"));
    other.SetCharacter(Character("Scout"));
    EXPECT_EQ(monitor.attaches, (std::vector<std::string>{"Scout"}));
}

TEST_F(HudMonitor, ACharacterBeingDestroyedIsAttachedAsNoneWithTheMonitorsName) {
    RecordingMonitor& monitor = Monitor("Ammo");
    GameObject& doomed = Character("Doomed");
    Destroy(&doomed);
    // No frame runs between Destroy and Attach: the object is marked but still there, so the
    // reference can be used and the log can print its name.
    monitor.Attach(doomed);
    EXPECT_TRUE(Logged("HUD monitor Ammo: character Doomed is being destroyed; attached as none"));
    EXPECT_EQ(monitor.Character(), nullptr);
}

// Takes the cache through its states in turn: no character, found, missing, destroyed, and
// replaced by a new attach. The steps build on each other, so their order matters.
TEST_F(HudMonitor, ComponentLookupsAreCachedPerAttachAndLookAgainForADestroyedOne) {
    RecordingMonitor& monitor = Monitor("Card");
    EXPECT_EQ(monitor.CharacterComponent<Hub>(), nullptr);  // no character
    GameObject& hero = Character("Hero");
    Hub& hub = hero.AddComponent<Hub>();
    GameObject& hand = GameObject::Create("Hand", &hero);
    hand.SetActive(false);
    Weapon& weapon = hand.AddComponent<Weapon>();
    controller->SetCharacter(hero);

    EXPECT_EQ(monitor.CharacterComponent<Hub>(), &hub);
    EXPECT_EQ(monitor.CharacterComponent<Weapon>(), &weapon);  // a descendant, inactive too
    EXPECT_EQ(monitor.CharacterComponent<IDamageTarget>(), nullptr);
    // Added after the null answer above, within the same attach. If a miss were cached like a hit,
    // the next lookup would still return null.
    auto& health = hero.AddComponent<CharacterHealth>();  // a missing one is looked for again
    EXPECT_EQ(monitor.CharacterComponent<IDamageTarget>(), &health);

    // The cache answers while the component lives; a destroyed one is looked for again.
    Hub& spare = hero.AddComponent<Hub>();
    EXPECT_EQ(monitor.CharacterComponent<Hub>(), &hub);
    Destroy(&hub);
    // The lookup comes in the same frame as the Destroy, so a component that is merely marked must
    // already be passed over in favour of the second Hub.
    EXPECT_EQ(monitor.CharacterComponent<Hub>(), &spare);

    GameObject& rival = Character("Rival");
    Hub& rivalHub = rival.AddComponent<Hub>();
    controller->SetCharacter(rival);
    // The hero's spare Hub is still alive here. The attach has to drop the cached entries, or this
    // lookup would answer with a component of the previous character.
    EXPECT_EQ(monitor.CharacterComponent<Hub>(), &rivalHub);
    EXPECT_EQ(monitor.CharacterComponent<Weapon>(), nullptr);
}

TEST_F(HudMonitor, VisibleMeansBothFlags) {
    RecordingMonitor& monitor = Monitor("Card");
    EXPECT_TRUE(monitor.IsVisible());
    monitor.SetShowUI(false);
    EXPECT_FALSE(monitor.IsVisible());
    // The first flag is put back before the second is cleared, so each false result comes from one
    // flag alone.
    monitor.SetShowUI(true);
    monitor.SetVisible(false);
    EXPECT_FALSE(monitor.IsVisible());
}

namespace {

// Builds the path a hit takes: the controller hands the hero to the monitor, the hero's
// CharacterHealth takes the damage, and the monitor then drives the image. The raw pointers own
// nothing; the scene's objects hold the components.
class HealthFlash : public CameraFixture {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        hero = &Character("Hero");
        health = &hero->AddComponent<CharacterHealth>();
        GameObject& canvas = GameObject::Create("Damage flash");
        // Inactive until m_FlashImage is set, so the monitor has its image when it wakes.
        canvas.SetActive(false);
        image = &canvas.AddComponent<Image>();
        // A sprite set by the fixture lets a test tell a setting that leaves the sprite alone from
        // one that replaces it.
        image->SetSpriteId("flash");
        monitor = &canvas.AddComponent<HealthFlashMonitor>();
        monitor->m_FlashImage = image;
        canvas.SetActive(true);
        controller->SetCharacter(*hero);
        Frames(1);
    }
    // Just the amount is filled in; a flash needs no more than the damage itself.
    void Hit(CharacterHealth& target) { target.Damage(10, {}, {}, 0, 0, 0, nullptr, nullptr); }

    GameObject* hero = nullptr;
    CharacterHealth* health = nullptr;
    Image* image = nullptr;
    HealthFlashMonitor* monitor = nullptr;
};

}  // namespace

TEST_F(HealthFlash, AHitShowsTheFlashHoldsItThenFadesItOut) {
    EXPECT_FALSE(image->Enabled());  // hidden until a hit
    Hit(*health);
    EXPECT_TRUE(image->Enabled());
    EXPECT_TRUE(monitor->IsFlashing());
    EXPECT_FLOAT_EQ(image->GetColor().a, 0.7f);
    EXPECT_EQ(image->SpriteId(), "flash");  // the default setting has no sprite of its own

    // The hold lasts 1.5 s, so at 1.4 s the alpha is still the full 0.7.
    Seconds(1.4f);
    EXPECT_NEAR(image->GetColor().a, 0.7f, 1e-5f);
    Seconds(0.6f);  // 2.0 s: half way through the 1 s fade
    // 0.5 s into the fade, 0.7 x 0.5 = 0.35. The tolerance of 0.02 allows for a frame or so of
    // difference, as the fade moves by 0.7 per second.
    EXPECT_NEAR(image->GetColor().a, 0.35f, 0.02f);
    Seconds(0.6f);
    EXPECT_FALSE(image->Enabled());
    EXPECT_FALSE(monitor->IsFlashing());
}

TEST_F(HealthFlash, TheFlashRunsOnUnscaledTime) {
    Time::SetTimeScale(0.1f);
    Hit(*health);
    // Just past the 2.5 s of hold and fade. On scaled time 0.26 s would have gone by and the image
    // would still be held.
    Seconds(2.6f);
    EXPECT_FALSE(image->Enabled());
}

TEST_F(HealthFlash, TheNextFlashUsesTheSettingGivenLast) {
    HealthFlashMonitor::Flash poison;
    poison.m_Color = {0, 1, 0, 0.5f};
    poison.m_Sprite = "poison";
    poison.m_VisiblityDuration = 0.2f;
    // Zero is a valid fade: the image goes from full alpha to hidden once the 0.2 s hold is over.
    poison.m_FadeDuration = 0;
    monitor->SetDamageFlash(poison);
    Hit(*health);
    EXPECT_EQ(image->SpriteId(), "poison");
    EXPECT_EQ(image->GetColor(), (Color{0, 1, 0, 0.5f}));
    Seconds(0.25f);
    EXPECT_FALSE(image->Enabled());
}

TEST_F(HealthFlash, NoFlashWhenItMayNotActivateOrTheMonitorIsHiddenOrForAnotherCharacter) {
    HealthFlashMonitor::Flash off;
    off.m_CanActivate = false;
    monitor->SetDamageFlash(off);
    Hit(*health);
    EXPECT_FALSE(image->Enabled());

    // The default setting is restored first, so the next missing flash is due to SetShowUI alone.
    monitor->SetDamageFlash(HealthFlashMonitor::Flash{});
    monitor->SetShowUI(false);
    Hit(*health);
    EXPECT_FALSE(image->Enabled());
    monitor->SetShowUI(true);

    GameObject& rival = Character("Rival");
    auto& rivalHealth = rival.AddComponent<CharacterHealth>();
    Hit(rivalHealth);
    EXPECT_FALSE(image->Enabled());

    // Once the camera follows the rival, the hero's hits no longer flash.
    controller->SetCharacter(rival);
    // The hero is hit first and checked on its own; after the rival's hit the image is on and
    // could no longer show whose hit did it.
    Hit(*health);
    EXPECT_FALSE(image->Enabled());
    Hit(rivalHealth);
    EXPECT_TRUE(image->Enabled());
}

TEST_F(HealthFlash, ADetachEndsARunningFlash) {
    Hit(*health);
    controller->SetCharacter(nullptr);
    // Checked without a frame in between: the flash ends within the SetCharacter call and not at
    // the next update.
    EXPECT_FALSE(image->Enabled());
    EXPECT_FALSE(monitor->IsFlashing());
}

TEST_F(HealthFlash, AnInvalidSettingIsRefusedByNameAndTheOldOneStays) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    HealthFlashMonitor::Flash bad;
    bad.m_FadeDuration = -1;
    monitor->SetDamageFlash(bad);
    // Reset to the defaults, so the NaN is the one fault in the second setting. NaN needs a case
    // of its own because every ordered comparison with it is false, and a plain range test can let
    // it pass.
    bad = {};
    bad.m_Color.a = nan;
    monitor->SetDamageFlash(bad);
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_TRUE(Logged("health-flash monitor Damage flash"));
    EXPECT_FLOAT_EQ(monitor->DamageFlash().m_FadeDuration, 1.0f);
    // A real hit shows that the refused colour did not reach the image either.
    Hit(*health);
    EXPECT_FLOAT_EQ(image->GetColor().a, 0.7f);
}
