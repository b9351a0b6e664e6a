// The HUD monitors' rules on characters of this process: attach forms, pools, timings, colours, and the texts
// shown for zero, empty and unsound values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "characters/CharacterRecordSample.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/records/Character.hpp"
#include "characters/records/CharacterRecordLayout.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Templates.hpp"
#include "engine/input/KeyCode.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/media/Animator.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/hud/HudShell.hpp"
#include "match/hud/MatchHud.hpp"
#include "match/hud/monitors/DamageMonitors.hpp"
#include "match/hud/monitors/HealthMonitors.hpp"
#include "match/hud/monitors/StatusMonitors.hpp"
#include "match/hud/monitors/UltimateAttackCharacterMonitor.hpp"
#include "match/hud/monitors/WeaponSlotMonitor.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Ref;
namespace S = zk::CharacterSlot;

// Checks the HUD monitors one at a time, with no network, by sending them the same kind of events
// a match would. A test builds characters from a sample record, hangs a monitor on an object of
// its own, wires the widgets it needs and then attaches the monitor to a character object. Events
// executed on that object make the monitor read the character's record again, and the test reads
// the widgets back. Order matters in two places: widgets are wired before Attach, which refreshes
// at once, and the record is changed before the event that announces the change. Frames and
// Seconds move the time on for the fades and pools.
class HudMonitorTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }
    // A character with a hub and a record of these vitals.
    static zk::CharacterManager& MakeCharacter(const char* name, float health, float shield, std::int32_t team = 0,
                                               std::int32_t hashedId = 7) {
        // The sample record supplies the slots not set here. Both maxima are fixed, 250 for health
        // and 100 for shield, so a health of 200 counts as hurt and 250 as full in the tests
        // below.
        auto record = charactertest::SampleCharacterRecord();
        record[S::Health] = engine::rooms::RoomValue{health};
        record[S::MaxHealth] = engine::rooms::RoomValue{250.0f};
        record[S::Shield] = engine::rooms::RoomValue{shield};
        record[S::MaxShield] = engine::rooms::RoomValue{100.0f};
        record[S::Team] = engine::rooms::RoomValue{team};
        record[S::HashedUserId] = engine::rooms::RoomValue{hashedId};
        // The shown texts have slots of their own beside the numbers, so a test can make the two
        // disagree and see which one a monitor reads. The cast drops decimals, 200.0 becoming
        // "200", and needs a finite value within int range, which is why the NaN test applies its
        // NaN later, through Damage.
        record[S::FormattedHealth] = engine::rooms::RoomValue{std::to_string(static_cast<int>(health))};
        record[S::FormattedShield] = engine::rooms::RoomValue{std::to_string(static_cast<int>(shield))};
        auto& hub = GameObject::Create(name).AddComponent<zk::CharacterManager>();
        hub.m_Character = zk::Character::fromObject(record);
        return hub;
    }
    // Changes the record first and raises the event second, because the monitors read the record
    // when the event arrives; the other way round they would show the values from before the hit.
    // An amount of 0 leaves the numbers alone and serves as a plain refresh. The event goes to the
    // victim's object, where the monitors attached to that character listen.
    static void Damage(zk::CharacterManager& victim, float amount, GameObject* attacker = nullptr) {
        victim.Character()->Damage(amount);
        engine::EventBus::Execute(&victim.CharacterObject(), "OnCharacterDamage", amount, attacker,
                                  &victim.CharacterObject());
    }
    // Raised on the attacker's object, since the monitors of damage dealt follow the shooter. The
    // victim's record is not touched, so its shield and health stay as MakeCharacter set them
    // however many hits are reported. The amount is fixed at 10 while the text varies, which shows
    // that the number on screen comes from the text.
    static void EnemyDamaged(GameObject& attacker, GameObject& victim, float multiplier, const std::string& text) {
        engine::EventBus::Execute(&attacker, "OnEnemyDamaged", 10.0f, multiplier, &attacker, &victim, text);
    }
    // The monitor comes back with no widgets wired. Set its widget fields before calling Attach,
    // which already writes to them.
    template <typename T>
    static T& Monitor(const char* name) {
        return GameObject::Create(name).AddComponent<T>();
    }
    // Builds an inactive indicator under the parent for a pool to use as its template. The wiring
    // runs right after the indicator component is added to the root, so the widgets it adds sit on
    // that same root. The builder holds the wiring function by copy and does not depend on the
    // caller's argument staying alive.
    template <typename T>
    static GameObject& Template(GameObject& parent, const char* name, std::function<void(GameObject&, T&)> wire) {
        engine::InstantiateOptions options;
        options.parent = &parent;
        options.worldSpace = false;
        options.active = false;
        return *engine::Templates::InstantiateFrom(
            name,
            [wire](GameObject& root) {
                auto& indicator = root.AddComponent<T>();
                wire(root, indicator);
            },
            options);
    }
};

TEST_F(HudMonitorTest, TheBarsShowTheRecordOnceAttachedSetTheirMaximumOnceAndIgnoreOtherPlayersHeals) {
    zk::CharacterManager& local = MakeCharacter("Local", 200, 40);
    auto& health = Monitor<zk::HealthMonitor>("Health");
    health.m_Slider = &health.GetGameObject().AddComponent<engine::Slider>();
    health.m_Text = &GameObject::Create("Value", &health.GetGameObject()).AddComponent<engine::Text>("old");
    health.Attach(&local.CharacterObject());
    EXPECT_FLOAT_EQ(health.m_Slider->MaxValue(), 250);
    EXPECT_FLOAT_EQ(health.m_Slider->Value(), 200);
    EXPECT_EQ(health.m_Text->GetText(), "200");

    // The server's text, whatever it says, empty included: never the one shown before.
    local.Character()->SetFormattedHealth("");
    // No health is lost here; the event alone makes the monitor fetch the emptied text. If it
    // treated an empty text as missing, "200" would remain.
    Damage(local, 0);
    EXPECT_EQ(health.m_Text->GetText(), "");

    // Heals: another player's, or with no health applied, change nothing.
    local.Character()->SetFormattedHealth("240");
    // The local character's hashed id is the default 7, so id 8 marks someone else's heal. The
    // last two arguments are the health and the shield applied: the next call has the right id but
    // 0 health and 5 shield. The record already says "240" by now, so a label still empty proves
    // that neither call caused a refresh.
    engine::EventBus::Execute(&local.CharacterObject(), "OnCharacterHeal", std::string("u"), std::int32_t{8}, 40.0f,
                              0.0f);
    engine::EventBus::Execute(&local.CharacterObject(), "OnCharacterHeal", std::string("u"), std::int32_t{7}, 0.0f,
                              5.0f);
    EXPECT_EQ(health.m_Text->GetText(), "");
    engine::EventBus::Execute(&local.CharacterObject(), "OnCharacterHeal", std::string("u"), std::int32_t{7}, 40.0f,
                              0.0f);
    EXPECT_EQ(health.m_Text->GetText(), "240");

    // The maximum stays that of the first refresh.
    zk::CharacterManager& other = MakeCharacter("Other", 90, 0);
    health.Attach(&other.CharacterObject());
    EXPECT_FLOAT_EQ(health.m_Slider->MaxValue(), 250);
    EXPECT_FLOAT_EQ(health.m_Slider->Value(), 90);

    // SetValue writes value/max in the general format.
    health.SetValue(37.5f);
    EXPECT_EQ(health.m_Text->GetText(), "37.5/250");
}

TEST_F(HudMonitorTest, AHealthThatIsNotANumberIsOneLineAndTheBarShowsZero) {
    zk::CharacterManager& local = MakeCharacter("Local", 200, 0);
    auto& health = Monitor<zk::HealthMonitor>("Health");
    health.m_Slider = &health.GetGameObject().AddComponent<engine::Slider>();
    health.Attach(&local.CharacterObject());
    // Counted after the attach, so that only lines written because of the damage are compared.
    const std::size_t errors = Errors().size();
    // The shield is 0, so the damage falls on health, and 200 minus NaN is NaN. Every ordered
    // comparison with NaN is false, so a plain clamp to a range may let it through; the monitor
    // has to test for it, report it once and put 0 on the slider.
    Damage(local, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Errors().size(), errors + 1);
    EXPECT_NE(Errors().back().find("[hud]"), std::string::npos) << Errors().back();
    EXPECT_FLOAT_EQ(health.m_Slider->Value(), 0);
}

TEST_F(HudMonitorTest, AGuardedMonitorDetachedStopsListeningButKeepsItsCharacterAndAReattachShowsItAtOnce) {
    zk::CharacterManager& local = MakeCharacter("Local", 200, 40);
    auto& shield = Monitor<zk::ShieldMonitor>("Shield");
    shield.m_Slider = &shield.GetGameObject().AddComponent<engine::Slider>();
    shield.m_Text = &shield.GetGameObject().AddComponent<engine::Text>("");
    shield.Attach(&local.CharacterObject());
    // Attaching nothing ends the subscription but leaves the character reference in place, so
    // Subscribed and Character answer differently from here on.
    shield.Attach(nullptr);
    EXPECT_FALSE(shield.Subscribed());
    EXPECT_EQ(shield.Character().Get(), &local.CharacterObject());
    local.Character()->SetFormattedShield("0");
    Damage(local, 40);
    EXPECT_EQ(shield.m_Text->GetText(), "40");  // not reading it
    // The same character as the one still remembered. The monitor must refresh and subscribe again
    // even so; skipping the work because the character is unchanged would leave "40" on screen.
    shield.Attach(&local.CharacterObject());
    EXPECT_EQ(shield.m_Text->GetText(), "0");
    EXPECT_FLOAT_EQ(shield.m_Slider->Value(), 0);
    // Attached twice, one damage refreshes it once: one subscription per character.
    shield.Attach(&local.CharacterObject());
    // The template arguments are the event's argument types: amount, attacker, victim. After three
    // attaches and one detach a single handler must be left, or one hit would refresh the bar
    // several times.
    const std::size_t handlers =
        engine::EventBus::HandlerCount<float, GameObject*, GameObject*>(&local.CharacterObject(), "OnCharacterDamage");
    EXPECT_EQ(handlers, 1u);
}

TEST_F(HudMonitorTest, DamageNumbersReuseOneIndicatorForQuickHitsOnOneVictimAndTintCriticalsAndShields) {
    zk::CharacterManager& local = MakeCharacter("Local", 200, 0);
    zk::CharacterManager& shielded = MakeCharacter("Shielded", 250, 50);
    zk::CharacterManager& bare = MakeCharacter("Bare", 250, 0);
    auto& numbers = Monitor<zk::DamageNumberMonitor>("Numbers");
    numbers.m_Template = &Template<zk::DamageNumberIndicator>(
        numbers.GetGameObject(), "Number", [](GameObject& root, zk::DamageNumberIndicator& number) {
            number.m_DamageText = &root.AddComponent<engine::Text>("");
            // Long enough that the first number is still up when the second hit comes 1.5 seconds
            // later, so that hit rewrites it from "12" to "24" instead of taking another
            // indicator.
            number.m_ShowTime = 5;
        });
    numbers.Attach(&local.CharacterObject());
    GameObject& me = local.CharacterObject();

    EnemyDamaged(me, bare.CharacterObject(), 0.5f, "12");
    Seconds(1.5f);
    EnemyDamaged(me, bare.CharacterObject(), 0.5f, "24");
    ASSERT_GE(numbers.m_DamageNumberIndicatorsPool.size(), 1u);
    zk::DamageNumberIndicator& first = *numbers.m_DamageNumberIndicatorsPool[0];
    EXPECT_EQ(first.m_DamageText->GetText(), "24");
    // Indicators in use are counted, not the pool's size, because the pool may also hold free
    // ones.
    std::size_t inUse = 0;
    for (auto& n : numbers.m_DamageNumberIndicatorsPool) inUse += n->Available() ? 0 : 1;
    EXPECT_EQ(inUse, 1u);
    // Another victim: a second number.
    EnemyDamaged(me, shielded.CharacterObject(), 0.5f, "8");
    inUse = 0;
    for (auto& n : numbers.m_DamageNumberIndicatorsPool) inUse += n->Available() ? 0 : 1;
    EXPECT_EQ(inUse, 2u);

    struct Case {
        zk::CharacterManager* victim;
        float multiplier;
        engine::Color expected;
    };
    // Colour channels run from 0 to 1, so byte values are divided by 255: 38 becomes about 0.149.
    const engine::Color blue{38.0f / 255, 159.0f / 255, 250.0f / 255, 1};
    // At multiplier 0.5 the victim's shield decides, white without one and blue with one. At 0.8
    // the hit is critical and the yellow wins whether or not there is a shield. The shielded
    // victim keeps its 50 throughout, because these events do not lower it.
    for (const Case& c : {Case{&bare, 0.5f, engine::Color::White()}, Case{&shielded, 0.5f, blue},
                          Case{&bare, 0.8f, {1, 218.0f / 255, 0, 1}}, Case{&shielded, 0.8f, {1, 218.0f / 255, 0, 1}}}) {
        Seconds(2.5f);
        EnemyDamaged(me, c.victim->CharacterObject(), c.multiplier, "5");
        const engine::Color shown = numbers.m_DamageNumberIndicatorsPool[0]->m_DamageText->GetColor();
        bool found = false;
        // Which indicator the pool hands out is not fixed, so the whole pool is searched for one
        // in use, aimed at this victim and of the expected colour. The tolerance of 0.0001 is far
        // below one byte step of about 0.0039. The colour of the first indicator is read only for
        // the failure message.
        for (auto& n : numbers.m_DamageNumberIndicatorsPool) {
            const engine::Color color = n->m_DamageText->GetColor();
            if (!n->Available() && n->m_Target.Get() == &c.victim->CharacterObject() &&
                std::fabs(color.r - c.expected.r) < 1e-4f && std::fabs(color.g - c.expected.g) < 1e-4f &&
                std::fabs(color.b - c.expected.b) < 1e-4f)
                found = true;
        }
        EXPECT_TRUE(found) << c.multiplier << " " << shown.r << "," << shown.g << "," << shown.b;
    }
}

TEST_F(HudMonitorTest, HitMarkersGrowThePoolToTheHitsShownAtOnceAndReuseThemAfter) {
    zk::CharacterManager& local = MakeCharacter("Local", 200, 0);
    zk::CharacterManager& enemy = MakeCharacter("Enemy", 200, 0);
    auto& markers = Monitor<zk::HitMarkerMonitor>("Markers");
    markers.m_Template = &Template<zk::HitMarkerIndicator>(
        markers.GetGameObject(), "Marker", [](GameObject& root, zk::HitMarkerIndicator& marker) {
            marker.m_Image = &root.AddComponent<engine::Image>("hit");
            marker.m_ShowTime = 0.3f;
        });
    markers.Attach(&local.CharacterObject());
    for (int i = 0; i < 10; ++i) {
        // One frame lies between hits. At 60 frames a second the tenth hit comes about 0.15
        // seconds after the first, within the 0.3 second show time, so no marker is free yet and
        // the pool has to grow to exactly ten.
        EnemyDamaged(local.CharacterObject(), enemy.CharacterObject(), 0, "1");
        Frames(1);
    }
    EXPECT_EQ(markers.m_HitMarkerIndicatorPool.size(), 10u);
    // Longer than the 0.3 second show time, so every marker is free again. The three hits that
    // follow come without a frame between them and must take three different free markers rather
    // than create new ones.
    Seconds(0.5f);
    for (auto& marker : markers.m_HitMarkerIndicatorPool) {
        EXPECT_TRUE(marker->Available());
        EXPECT_FLOAT_EQ(marker->m_Image->GetColor().a, 0);
    }
    for (int i = 0; i < 3; ++i) EnemyDamaged(local.CharacterObject(), enemy.CharacterObject(), 0, "1");
    EXPECT_EQ(markers.m_HitMarkerIndicatorPool.size(), 10u);
}

TEST_F(HudMonitorTest, TheCrashEffectShowsForAVictimWithoutShieldAtFullHealthAndHidesThreeSecondsLater) {
    zk::CharacterManager& local = MakeCharacter("Local", 200, 0);
    auto& crash = Monitor<zk::CrashShieldMonitor>("Crash");
    crash.m_CrashShieldImageImage = &crash.GetGameObject().AddComponent<engine::Image>("crash");
    crash.Attach(&local.CharacterObject());
    struct Case {
        const char* what;
        float health, shield;
        bool shows;
    };
    for (const Case& c :
         {Case{"broken", 250, 0, true}, Case{"some shield", 250, 10, false}, Case{"hurt", 200, 0, false}}) {
        SCOPED_TRACE(c.what);
        // Clears the effect left by the case before; otherwise "broken" would still be showing
        // while "some shield" is checked.
        crash.Hide();
        zk::CharacterManager& victim = MakeCharacter(c.what, c.health, c.shield);
        EnemyDamaged(local.CharacterObject(), victim.CharacterObject(), 0, "1");
        EXPECT_EQ(crash.Showing(), c.shows);
    }
    // A shield of 0 with health at its maximum of 250 is the state right after a hit that took the
    // last of the shield and nothing more. The waits of 2.9 and then 0.2 seconds put the checks on
    // either side of the three second limit.
    zk::CharacterManager& victim = MakeCharacter("again", 250, 0);
    EnemyDamaged(local.CharacterObject(), victim.CharacterObject(), 0, "1");
    Seconds(2.9f);
    EXPECT_TRUE(crash.Showing());
    Seconds(0.2f);
    EXPECT_FALSE(crash.Showing());
    EXPECT_FLOAT_EQ(crash.m_CrashShieldImageImage->GetColor().a, 0);
}

TEST_F(HudMonitorTest, TheBloodFlashRisesToItsMaximumHoldsFadesAndDeathClearsIt) {
    zk::CharacterManager& local = MakeCharacter("Local", 200, 0);
    auto& blood = Monitor<zk::DamageBloodMonitor>("Blood");
    blood.m_FlashImage = &blood.GetGameObject().AddComponent<engine::Image>("flash");
    blood.m_FlashImage->SetColor({1, 0, 0, 0});
    blood.Attach(&local.CharacterObject());
    // A first hit rises from nothing for half a second; a hit during the flash starts from where it is and
    // reaches the maximum at once.
    Damage(local, 10);
    Frames(40);
    const float first = blood.m_FlashImage->GetColor().a;
    EXPECT_GT(first, 0.3f);
    EXPECT_LT(first, 0.5f);
    Damage(local, 10);
    Frames(1);
    EXPECT_FLOAT_EQ(blood.AccumulatedAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(blood.m_FlashImage->GetColor().a, 0.5f);
    // 40 frames and 1.5 seconds come to a little over two seconds after the second hit: the fade
    // has begun. One more second and it is over, with the alpha at exactly 0.
    Frames(40);
    Seconds(1.5f);
    EXPECT_LT(blood.m_FlashImage->GetColor().a, 0.5f);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(blood.m_FlashImage->GetColor().a, 0);
    // Starts a new flash and lets it run five frames, so that death has something to clear. No
    // frame passes between the death event and the checks, so the monitor has to clear both its
    // own alpha and the image inside the event.
    Damage(local, 10);
    Frames(5);
    engine::EventBus::Execute(&local.CharacterObject(), "OnCharacterDeath", static_cast<GameObject*>(nullptr),
                              &local.CharacterObject());
    EXPECT_FLOAT_EQ(blood.AccumulatedAlpha(), 0);
    EXPECT_FLOAT_EQ(blood.m_FlashImage->GetColor().a, 0);
    // A form S monitor given nothing keeps listening to the character it has.
    blood.Attach(nullptr);
    EXPECT_TRUE(blood.Subscribed() == false);
}

TEST_F(HudMonitorTest, CanvasesSwitchedAtDeathComeBackAsTheyWereAtTheFirstDeath) {
    zk::CharacterManager& local = MakeCharacter("Local", 200, 0);
    auto& switcher = Monitor<zk::DisablerOnDeathMonitor>("Switch");
    auto& alive = GameObject::Create("Alive").AddComponent<engine::Canvas>();
    auto& dead = GameObject::Create("Dead").AddComponent<engine::Canvas>();
    dead.SetEnabled(false);
    switcher.m_CanvasToDisable = {&alive};
    switcher.m_CanvasToEnable = {&dead};
    switcher.Attach(&local.CharacterObject());
    GameObject& me = local.CharacterObject();
    // The cast gives the missing killer the type GameObject*. A bare nullptr would be deduced as
    // std::nullptr_t, which is not the argument type the event carries.
    auto die = [&] { engine::EventBus::Execute(&me, "OnCharacterDeath", static_cast<GameObject*>(nullptr), &me); };
    die();
    EXPECT_FALSE(alive.Enabled());
    EXPECT_TRUE(dead.Enabled());
    alive.SetEnabled(false);  // the player switched it meanwhile
    // At this second death the canvases are already switched: alive off, dead on. Saving the state
    // again here would make the respawn restore exactly that. The state to restore is the one from
    // the first death, alive on and dead off.
    die();
    engine::EventBus::Execute(&me, engine::kit::events::OnRespawn.name);
    EXPECT_TRUE(alive.Enabled());
    EXPECT_FALSE(dead.Enabled());
}

TEST_F(HudMonitorTest, TheFrozenOverlayFadesInAndOutAndDeathHidesItUntilTheRespawn) {
    zk::CharacterManager& local = MakeCharacter("Local", 200, 0);
    auto& iced = Monitor<zk::IcedMonitor>("Iced");
    GameObject& overlay = GameObject::Create("Overlay", &iced.GetGameObject());
    iced.m_IcedImage = &overlay.AddComponent<engine::Image>("ice");
    iced.m_IcedImage->SetColor({1, 1, 1, 0});
    overlay.SetActive(false);
    iced.m_Iced = &overlay;
    iced.Attach(&local.CharacterObject());
    GameObject& me = local.CharacterObject();
    engine::EventBus::Execute(&me, "OnFreeze", true);
    EXPECT_TRUE(overlay.ActiveSelf());
    // After two seconds the ice is clearly visible, yet the monitor does not count the effect as
    // completed while the character stays frozen.
    Seconds(2);
    EXPECT_GT(iced.m_IcedImage->GetColor().a, 0.3f);
    EXPECT_FALSE(iced.Completed());
    engine::EventBus::Execute(&me, "OnFreeze", false);
    // Back at the start alpha as far as the screen can show, well within a quarter of a minute.
    ASSERT_TRUE(Until([&] { return iced.Completed(); }, 60 * 15));
    EXPECT_LT(iced.m_IcedImage->GetColor().a, 1.0f / 255);
    EXPECT_FALSE(overlay.ActiveSelf());
    // Dead: hidden at once, a freeze ignored until the respawn.
    engine::EventBus::Execute(&me, "OnFreeze", true);
    engine::EventBus::Execute(&me, "OnCharacterDeath", static_cast<GameObject*>(nullptr), &me);
    EXPECT_FALSE(overlay.ActiveSelf());
    // The thaw reaches a dead character whose overlay is already hidden. The monitor itself must
    // stay enabled, and the respawn and the new freeze below show that it still reacts.
    engine::EventBus::Execute(&me, "OnFreeze", false);
    EXPECT_TRUE(iced.Enabled());
    engine::EventBus::Execute(&me, engine::kit::events::OnRespawn.name);
    engine::EventBus::Execute(&me, "OnFreeze", true);
    EXPECT_TRUE(overlay.ActiveSelf());
}

TEST_F(HudMonitorTest, TheRespawnTextFollowsTheCountAndZeroHidesAndEmptiesIt) {
    zk::CharacterManager& local = MakeCharacter("Local", 0, 0);
    auto& respawn = Monitor<zk::RespawnCountdownMonitor>("Respawn");
    GameObject& panel = GameObject::Create("Panel", &respawn.GetGameObject());
    respawn.m_CountdownText = &panel.AddComponent<engine::Text>("");
    panel.SetActive(false);
    respawn.m_Container = &panel;
    respawn.Attach(&local.CharacterObject());
    GameObject& me = local.CharacterObject();
    // The count is passed as an int32, the event's argument type. The digit is wrapped in a colour
    // tag, so the label's raw text, which the checks read, contains the markup as well.
    engine::EventBus::Execute(&me, "OnRespawnCountdown", std::int32_t{3});
    EXPECT_TRUE(panel.ActiveSelf());
    EXPECT_EQ(respawn.m_CountdownText->GetText(), "Respawning in <color=#F21212>3</color> seconds");
    // A count without a text must not blank the label or show a number of its own: the text for 3
    // stays.
    engine::EventBus::Execute(&me, "OnRespawnCountdown", std::int32_t{12});  // no text for it
    EXPECT_EQ(respawn.m_CountdownText->GetText(), "Respawning in <color=#F21212>3</color> seconds");
    engine::EventBus::Execute(&me, "OnRespawnCountdown", std::int32_t{0});
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_EQ(respawn.m_CountdownText->GetText(), "");
}

TEST_F(HudMonitorTest, TheOpponentCardOfACharacterWithAnEmptySlotShowsItEmptyNotTheCardBefore) {
    zk::CharacterManager& local = MakeCharacter("Local", 0, 0);
    auto& card = Monitor<zk::EnemyInfoMonitor>("Card");
    card.m_Nickname = &GameObject::Create("Nick", &card.GetGameObject()).AddComponent<engine::Text>("");
    card.m_Complement.m_WeaponName = &GameObject::Create("C", &card.GetGameObject()).AddComponent<engine::Text>("");
    card.m_CanvasGroup = &card.GetGameObject().AddComponent<engine::CanvasGroup>();
    card.Attach(&local.CharacterObject());
    zk::CharacterManager& armed = MakeCharacter("Armed", 10, 0);
    // Fills the card with an armed opponent first, so that the second Fill has earlier content to
    // overwrite.
    card.Fill(&armed.CharacterObject());
    EXPECT_EQ(card.m_Complement.m_WeaponName->GetText(), armed.Character()->ComplementWeapon().WeaponName());
    EXPECT_FLOAT_EQ(card.m_CanvasGroup->Alpha(), 1);
    zk::CharacterManager& unarmed = MakeCharacter("Unarmed", 10, 0);
    // Puts an empty weapon into slot 2, the one ComplementWeapon reads. Fill has to write the
    // empty name as well; skipping an empty slot would leave the weapon of the opponent before.
    unarmed.Character()->ChangeWeapon(zk::Weapon{}, 2);
    card.Fill(&unarmed.CharacterObject());
    EXPECT_EQ(card.m_Complement.m_WeaponName->GetText(), "");
    EXPECT_EQ(card.m_Nickname->GetText(), unarmed.Character()->Nickname());
    // Raised on the local character, not on the opponent shown: the card belongs to the player who
    // died and goes when that player returns. It is hidden through the group's alpha.
    engine::EventBus::Execute(&local.CharacterObject(), engine::kit::events::OnRespawn.name);
    EXPECT_FLOAT_EQ(card.m_CanvasGroup->Alpha(), 0);
}

TEST_F(HudMonitorTest, TheBossBarsFollowTheNewestTeamOneCharacterAndBuildTheirTexts) {
    auto& boss = Monitor<zk::BossHealthMonitor>("Boss");
    boss.m_Slider = &boss.GetGameObject().AddComponent<engine::Slider>();
    boss.m_Text = &boss.GetGameObject().AddComponent<engine::Text>("");
    zk::CharacterManager& player = MakeCharacter("Player", 100, 0, 0, 1);
    // This event is executed without an object, so it reaches every listener for it, and the boss
    // monitor needs no Attach. The player is of team 0 and is passed over; the characters of team
    // 1 below are taken, each replacing the last.
    engine::EventBus::Execute<zk::CharacterManager*>("OnPlayerAddedToPool", &player);
    EXPECT_EQ(boss.m_Text->GetText(), "");
    zk::CharacterManager& first = MakeCharacter("First", 200, 0, 1, 2);
    engine::EventBus::Execute<zk::CharacterManager*>("OnPlayerAddedToPool", &first);
    EXPECT_EQ(boss.m_Text->GetText(), "200/250");
    zk::CharacterManager& second = MakeCharacter("Second", 150, 0, 1, 3);
    engine::EventBus::Execute<zk::CharacterManager*>("OnPlayerAddedToPool", &second);
    EXPECT_EQ(boss.m_Text->GetText(), "150/250");
    // Lowers the second boss from 150 to 100 in the record alone, with no event, so the bar still
    // shows 150. The first boss's event then brings the refresh: its subscription remains, but the
    // values read are those of the newest boss.
    second.Character()->Damage(50);
    Damage(first, 0);  // the first boss's event refreshes with the second's values
    EXPECT_EQ(boss.m_Text->GetText(), "100/250");
    EXPECT_FLOAT_EQ(boss.m_Slider->Value(), 100);
}

TEST_F(HudMonitorTest, TheMapsBossBarsStayTransparentUntilABossJoinsAndTheSlotHeatTakesItsColourAtHalfAndAt80) {
    GameObject& hud = GameObject::Create("Hud");
    hud.AddComponent<engine::Canvas>();
    // Builds the monitors under the canvas as named children. The paths below, such as
    // "Boss/Health/Value", rely on those names, and the lookup dereferences its result, so a
    // renamed child would crash the test instead of failing a check.
    zk::AddMatchHudMonitors(hud);
    auto at = [&](const char* path) -> GameObject& { return hud.GetTransform().Find(path)->GetGameObject(); };
    auto& group = *at("Boss").GetComponent<engine::CanvasGroup>();
    EXPECT_FLOAT_EQ(group.Alpha(), 0);
    zk::CharacterManager& player = MakeCharacter("Player", 100, 0, 0, 1);
    engine::EventBus::Execute<zk::CharacterManager*>("OnPlayerAddedToPool", &player);
    EXPECT_FLOAT_EQ(group.Alpha(), 0);
    zk::CharacterManager& boss = MakeCharacter("Boss", 200, 60, 1, 2);
    engine::EventBus::Execute<zk::CharacterManager*>("OnPlayerAddedToPool", &boss);
    EXPECT_FLOAT_EQ(group.Alpha(), 1);
    EXPECT_EQ(at("Boss/Health/Value").GetComponent<engine::Text>()->GetText(), "200/250");
    EXPECT_EQ(at("Boss/Shield/Value").GetComponent<engine::Text>()->GetText(), "60/100");
    // The shield takes the damage first: 60 minus 60 leaves 0, and both the text and the slider of
    // the shield follow.
    Damage(boss, 60);
    EXPECT_EQ(at("Boss/Shield/Value").GetComponent<engine::Text>()->GetText(), "0/100");
    EXPECT_FLOAT_EQ(at("Boss/Shield").GetComponent<engine::Slider>()->Value(), 0);

    using Slot = zk::WeaponSlotMonitor;
    // Each limit belongs to the colour above it: 49.9 is still cold and 50 is orange, 79.9 is
    // still orange and 80 is red.
    for (auto [percent, color] :
         {std::pair{0.0f, Slot::kCold}, std::pair{49.9f, Slot::kCold}, std::pair{50.0f, Slot::kOrange},
          std::pair{79.9f, Slot::kOrange}, std::pair{80.0f, Slot::kRed}, std::pair{100.0f, Slot::kRed}})
        EXPECT_EQ(Slot::HeatColor(percent), color) << percent;
}

TEST_F(HudMonitorTest, TheUltimateRingsFollowTheChargeAndTheRunningUltimate) {
    auto& rings = Monitor<zk::UltimateAttackCharacterMonitor>("Rings");
    GameObject& ring = rings.GetGameObject();
    rings.progressUltimateAttackImage = &GameObject::Create("Hero", &ring).AddComponent<engine::Image>("h");
    rings.progressUltimateAttackImageFull = &GameObject::Create("HeroFull", &ring).AddComponent<engine::Image>("hf");
    rings.progressWeaponUltimateAttackImage = &GameObject::Create("Weapon", &ring).AddComponent<engine::Image>("w");
    rings.progressWeaponUltimateAttackImageFull =
        &GameObject::Create("WeaponFull", &ring).AddComponent<engine::Image>("wf");
    rings.ultimateAttackAnimator = &ring.AddComponent<engine::Animator>();
    // Switched off beforehand, so that finding it on later can only come from the running
    // ultimate.
    rings.ultimateAttackAnimator->SetEnabled(false);

    // The charge is a percentage and the fill a fraction, so 42 becomes 0.42. While charging, the
    // plain ring shows and the full one is off.
    rings.ShowHero({42, false});
    EXPECT_TRUE(rings.progressUltimateAttackImage->Enabled());
    EXPECT_FALSE(rings.progressUltimateAttackImageFull->Enabled());
    EXPECT_FLOAT_EQ(rings.progressUltimateAttackImage->FillAmount(), 0.42f);
    // 99.5 already counts as full: the rings swap and the fill is rounded up to a whole 1, not
    // 0.995.
    rings.ShowHero({99.5f, false});
    EXPECT_FALSE(rings.progressUltimateAttackImage->Enabled());
    EXPECT_TRUE(rings.progressUltimateAttackImageFull->Enabled());
    EXPECT_FLOAT_EQ(rings.progressUltimateAttackImageFull->FillAmount(), 1);
    EXPECT_FALSE(rings.ultimateAttackAnimator->Enabled());
    rings.ShowHero({60, true});  // running: the time left
    EXPECT_TRUE(rings.ultimateAttackAnimator->Enabled());
    EXPECT_FLOAT_EQ(rings.progressUltimateAttackImageFull->FillAmount(), 0.6f);

    // The weapon's rings swap at full charge like the hero's, but a running weapon ultimate shows
    // the plain ring, while a running hero ultimate shows the full one.
    rings.ShowWeapon({30, false});
    EXPECT_TRUE(rings.progressWeaponUltimateAttackImage->Enabled());
    EXPECT_FALSE(rings.progressWeaponUltimateAttackImageFull->Enabled());
    rings.ShowWeapon({100, false});
    EXPECT_FALSE(rings.progressWeaponUltimateAttackImage->Enabled());
    EXPECT_TRUE(rings.progressWeaponUltimateAttackImageFull->Enabled());
    rings.ShowWeapon({100, true});
    EXPECT_TRUE(rings.progressWeaponUltimateAttackImage->Enabled());
    EXPECT_FALSE(rings.progressWeaponUltimateAttackImageFull->Enabled());
    // A zero charge shows an empty ring, not the last fill.
    rings.ShowWeapon({0, false});
    EXPECT_FLOAT_EQ(rings.progressWeaponUltimateAttackImage->FillAmount(), 0);
}

TEST_F(HudMonitorTest, TheDebuffTintFollowsTheServersStatusAndOtherValuesTakeTheDamageFlash) {
    auto& debuff = Monitor<zk::DebuffedMonitor>("Debuff");
    debuff.m_PoisonFlash.m_Color = {0, 1, 0, 0.7f};
    debuff.m_BurnedFlash.m_Color = {1, 0.5f, 0, 0.7f};
    debuff.m_FrozenFlash.m_Color = {0, 0, 1, 0.7f};
    debuff.m_BloodFlash.m_Color = {0.5f, 0, 0, 0.7f};
    struct Case {
        engine::rooms::RoomValue value;
        const zk::DebuffedMonitor::Flash* expected;
    };
    // The flashes are compared by address, so Select has to return a reference to the monitor's
    // own member, not a copy. 4 and 5 have no tint of their own, and the text "1" is not the
    // integer 1; all three fall back to the damage flash.
    for (const Case& c : {Case{engine::rooms::RoomValue{1}, &debuff.m_PoisonFlash},
                          Case{engine::rooms::RoomValue{2}, &debuff.m_BurnedFlash},
                          Case{engine::rooms::RoomValue{3}, &debuff.m_FrozenFlash},
                          Case{engine::rooms::RoomValue{6}, &debuff.m_BloodFlash},
                          Case{engine::rooms::RoomValue{4}, &debuff.m_DamageFlash},
                          Case{engine::rooms::RoomValue{5}, &debuff.m_DamageFlash},
                          Case{engine::rooms::RoomValue{std::string("1")}, &debuff.m_DamageFlash}})
        EXPECT_EQ(&debuff.Select(&c.value), c.expected);
    // A null pointer stands for no status value at all and also gives the damage flash.
    EXPECT_EQ(&debuff.Select(nullptr), &debuff.m_DamageFlash);
}

TEST_F(HudMonitorTest, TheShellsInputsSettingsKeysAndCaptionsKeepTheirRules) {
    // The settings toggle: twice is closed again, with the container active and the menu inactive.
    auto& settings = Monitor<zk::SettingsController>("Settings");
    GameObject& panel = GameObject::Create("Panel");
    GameObject& menu = GameObject::Create("Menu", &panel);
    GameObject& container = GameObject::Create("Container", &panel);
    panel.SetActive(false);
    settings.m_Settings = &panel;
    settings.m_SettingsMenu = &menu;
    settings.m_SettingsContainer = &container;
    settings.Show();
    EXPECT_TRUE(panel.ActiveSelf() && menu.ActiveSelf() && !container.ActiveSelf());
    settings.Show();
    EXPECT_TRUE(!panel.ActiveSelf() && !menu.ActiveSelf() && container.ActiveSelf());

    // A key of the number row is labelled with its digit alone, other keys with their name in
    // capitals.
    EXPECT_EQ(zk::KeyboardHUD::Label(engine::KeyCode::Alpha5), "5");
    EXPECT_EQ(zk::KeyboardHUD::Label(engine::KeyCode::Space), "SPACE");

    // Captions at 120 words a minute: each word half a second.
    // The texts are split at creation: set before it, as a scene does.
    GameObject& captionObject = GameObject::Create("Caption");
    // While the object is inactive the caption's creation step waits, so the fields can be set
    // after AddComponent. Activating the object further down runs that step, which then finds "one
    // two" to split.
    captionObject.SetActive(false);
    auto& caption = captionObject.AddComponent<zk::CaptionController>();
    caption.m_WordsPerMinute = 120;
    caption.m_Texts = {"one two"};
    caption.m_TextMesh = &captionObject.AddComponent<engine::Text>("");
    captionObject.SetActive(true);
    Frames(1);
    EXPECT_EQ(caption.m_TextMesh->GetText(), "one ");
    // One frame plus 0.45 seconds is about 0.47, just short of the half second each word lasts.
    // Another 0.1 passes it, and the second word replaces the first instead of joining it. Each
    // word is shown with a trailing space.
    Seconds(0.45f);
    EXPECT_EQ(caption.m_TextMesh->GetText(), "one ");
    Seconds(0.1f);
    EXPECT_EQ(caption.m_TextMesh->GetText(), "two ");
}

}  // namespace
