// The HUD of each client over real room clients in one match: a hit, a death and a respawn each show on the
// monitors of the client they concern, with the server's texts, and on no other.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "characters/hub/CharacterManager.hpp"
#include "characters/records/CharacterRecordLayout.hpp"
#include "characters/ultimates/UltimateAttackHandler.hpp"
#include "characters/weapons/WarmableWeapon.hpp"
#include "engine/Preferences.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/Aim.hpp"
#include "engine/kit/hud/CrosshairsMonitor.hpp"
#include "engine/kit/hud/HealthFlashMonitor.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/PayloadValues.hpp"
#include "match/RoomNetwork.hpp"
#include "match/controls/CrossHairSelectorHandler.hpp"
#include "match/controls/LayoutEditor.hpp"
#include "match/hud/HudCrosshair.hpp"
#include "match/hud/HudShell.hpp"
#include "match/hud/monitors/HealthMonitors.hpp"
#include "match/hud/monitors/StatusMonitors.hpp"
#include "match/hud/monitors/WeaponSlotMonitor.hpp"
#include "match/hud/widgets/MatchTimeIndicator.hpp"
#include "matchhud/MatchHudSupport.hpp"

namespace {

using namespace hudtest;
using matchtest::RoomArray;
using matchtest::RoomValue;
using zk::CharacterManager;

class MatchHudTest : public HudMatchFixture {
protected:
    void SetUp() override {
        HudMatchFixture::SetUp();
        BeforeCharacters();
        aView = Create(*a, ARecord(), {0, 0, 0});
        bView = Create(*b, Creation(*b, b->userId), {0, 0, 6});
        ASSERT_TRUE(aView && bView);
        ASSERT_TRUE(OnEveryClient(aView) && OnEveryClient(bView));
        ASSERT_TRUE(Run([&] { return hudA.relay->Followed() && hudB.relay->Followed(); }));
        ASSERT_TRUE(Impactable(*b, aView) && Impactable(*a, bView));
    }
    virtual RoomArray ARecord() { return Creation(*a, a->userId); }
    virtual void BeforeCharacters() {}
    // a's own player, on a.
    CharacterManager& APlayer() { return *HubOn(*a, aView); }
    CharacterManager& BPlayer() { return *HubOn(*b, bView); }

    int aView = 0;
    int bView = 0;
};

TEST_F(MatchHudTest, EachHudFollowsItsOwnClientsCharacterAndShowsItsRecordAtOnce) {
    EXPECT_EQ(hudA.relay->Followed(), &APlayer().CharacterObject());
    EXPECT_EQ(hudB.relay->Followed(), &BPlayer().CharacterObject());
    const zk::Character& record = *APlayer().Character();
    EXPECT_FLOAT_EQ(hudA.SliderOf("Health"), record.Health());
    EXPECT_FLOAT_EQ(hudA.Get<engine::Slider>("Health").MaxValue(), record.MaxHealth());
    EXPECT_EQ(hudA.TextOf("Health/Value"), record.FormattedHealth());
    EXPECT_FLOAT_EQ(hudA.SliderOf("Shield"), record.Shield());
    EXPECT_EQ(hudA.TextOf("Shield/Value"), record.FormattedShield());
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(MatchHudTest, AHitShowsTheVictimsBarsFlashAndArcOnItsClientAndTheNumberAndMarkerOnTheShooters) {
    ASSERT_TRUE(HitAndWait(*b, aView, bView));
    const RoomArray damage = a->Last(S2C::PlayerDamaged);
    ASSERT_TRUE(Run([&] { return hudA.TextOf("Shield/Value") == zk::payload::StringAt(damage, 8); }));

    // The victim's client: the server's texts, the record's values, the flash and one arc.
    const zk::Character& record = *APlayer().Character();
    EXPECT_EQ(hudA.TextOf("Health/Value"), zk::payload::StringAt(damage, 7));
    EXPECT_FLOAT_EQ(hudA.SliderOf("Shield"), record.Shield());
    EXPECT_FLOAT_EQ(hudA.SliderOf("Health"), record.Health());
    EXPECT_TRUE(hudA.Get<engine::Image>("BloodFlash").Enabled());
    ASSERT_EQ(hudA.Shown("DamageDirection").size(), 1u);
    // b stands ahead of a (a faces +z from the origin, b at z 6).
    EXPECT_EQ(hudA.Shown("DamageDirection")[0]
                  ->GetTransform()
                  .Find("Side")
                  ->GetGameObject()
                  .GetComponent<engine::Text>()
                  ->GetText(),
              "Hit from the front");
    EXPECT_TRUE(hudA.Shown("DamageNumbers").empty());
    EXPECT_TRUE(hudA.Shown("HitMarkers").empty());

    // The shooter's client: the server's damage text and a marker; its own bars and flash untouched.
    ASSERT_EQ(hudB.Shown("DamageNumbers").size(), 1u);
    EXPECT_EQ(hudB.Shown("DamageNumbers")[0]->GetComponent<engine::Text>()->GetText(),
              zk::payload::StringAt(damage, 6));
    EXPECT_EQ(hudB.Shown("HitMarkers").size(), 1u);
    EXPECT_FALSE(hudB.Get<engine::Image>("BloodFlash").Enabled());
    EXPECT_TRUE(hudB.Shown("DamageDirection").empty());
    EXPECT_FLOAT_EQ(hudB.SliderOf("Shield"), BPlayer().Character()->MaxShield());

    // The marker and the arc go once their time is over; the pools keep them for the next hits.
    ASSERT_TRUE(Run([&] { return hudB.Shown("HitMarkers").empty() && hudA.Shown("DamageDirection").empty(); }));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(MatchHudTest, ADeathShowsTheKillerCardAndTheServersCountdownOnTheVictimsClientAloneThenTheRespawnClearsThem) {
    for (int shot = 0; shot < 80 && a->Count(S2C::PlayerDied) == 0; ++shot) {
        clock.Advance(1.0);
        ASSERT_TRUE(HitAndWait(*b, aView, bView));
    }
    ASSERT_EQ(a->Count(S2C::PlayerDied), 1u);
    ASSERT_TRUE(Run([&] { return APlayer().IsDeath(); }));

    // The victim's HUD: the bars at 0 (the last texts the server sent), the card of b, the death canvases.
    EXPECT_FLOAT_EQ(hudA.SliderOf("Health"), 0.0f);
    EXPECT_EQ(hudA.TextOf("Health/Value"), zk::payload::StringAt(a->Last(S2C::PlayerDamaged), 7));
    const zk::Character& killer = *BPlayer().Character();
    EXPECT_EQ(hudA.TextOf("Dead/Opponent/Nickname"), killer.Nickname());
    EXPECT_EQ(hudA.TextOf("Dead/Opponent/Primary/Name"), killer.PrimaryWeapon().WeaponName());
    EXPECT_EQ(hudA.TextOf("Dead/Opponent/Primary/Rarity"), killer.PrimaryWeapon().RarityName());
    EXPECT_FLOAT_EQ(hudA.Get<engine::CanvasGroup>("Dead/Opponent").Alpha(), 1.0f);
    EXPECT_TRUE(hudA.Get<engine::Canvas>("Dead").Enabled());
    EXPECT_FALSE(hudA.Get<engine::Canvas>("Abilities").Enabled());
    // The killer's HUD shows none of it.
    EXPECT_FALSE(hudB.Get<engine::Canvas>("Dead").Enabled());
    EXPECT_TRUE(hudB.Get<engine::Canvas>("Abilities").Enabled());
    EXPECT_EQ(hudB.TextOf("Dead/Opponent/Nickname"), "");

    // The server counts down to the victim's client: its text each second, nothing on the killer's.
    ASSERT_TRUE(Run([&] { return a->Count(S2C::RespawnPlayerCountdown) >= 1; }));
    std::int32_t seconds = zk::payload::IntAt(a->Last(S2C::RespawnPlayerCountdown), 0);
    ASSERT_GE(seconds, 1);
    ASSERT_TRUE(Run([&] { return hudA.At("Respawn/Panel").ActiveSelf(); }));
    EXPECT_EQ(hudA.TextOf("Respawn/Panel/Text"),
              "Respawning in <color=#F21212>" + std::to_string(seconds) + "</color> seconds");
    EXPECT_FALSE(hudB.At("Respawn/Panel").ActiveSelf());
    while (seconds > 0) {
        const std::size_t before = a->Count(S2C::RespawnPlayerCountdown);
        clock.Advance(1.0);
        ASSERT_TRUE(Run([&] { return a->Count(S2C::RespawnPlayerCountdown) > before; }));
        seconds = zk::payload::IntAt(a->Last(S2C::RespawnPlayerCountdown), 0);
        if (seconds > 0) {
            ASSERT_TRUE(Run([&] {
                return hudA.TextOf("Respawn/Panel/Text") ==
                       "Respawning in <color=#F21212>" + std::to_string(seconds) + "</color> seconds";
            }));
        }
    }
    // The count's end hides the text and empties it.
    ASSERT_TRUE(Run([&] { return !hudA.At("Respawn/Panel").ActiveSelf(); }));
    EXPECT_EQ(hudA.TextOf("Respawn/Panel/Text"), "");

    // The respawn, as the spawner carries it out on the server's word: the full bar at once, the card hidden.
    a->Send(zk::PlayerRespawn(a->userId));
    ASSERT_TRUE(Run([&] { return a->Count(S2C::RespawnPlayer) == 1; }));
    APlayer().Revive();
    APlayer().Respawn({0, 0, 0}, {});
    Frame();
    EXPECT_FLOAT_EQ(hudA.SliderOf("Health"), APlayer().Character()->MaxHealth());
    EXPECT_FLOAT_EQ(hudA.Get<engine::CanvasGroup>("Dead/Opponent").Alpha(), 0.0f);
    EXPECT_FALSE(hudA.Get<engine::Canvas>("Dead").Enabled());
    EXPECT_TRUE(hudA.Get<engine::Canvas>("Abilities").Enabled());
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(MatchHudTest, ASpectatorSwitchShowsTheNewCharacterAtOnceAndTheOldOneFeedsTheHudNoMore) {
    // a's HUD follows b's character (a's copy of it): b's values at once.
    CharacterManager& bOnA = *HubOn(*a, bView);
    hudA.relay->Follow(&bOnA.CharacterObject());
    EXPECT_FLOAT_EQ(hudA.SliderOf("Shield"), bOnA.Character()->Shield());
    EXPECT_EQ(hudA.TextOf("Shield/Value"), bOnA.Character()->FormattedShield());

    // A hit on a's own character no longer reaches a's bars or flash.
    const std::string shownShield = hudA.TextOf("Shield/Value");
    ASSERT_TRUE(HitAndWait(*b, aView, bView));
    RunFor(200);
    EXPECT_LT(APlayer().Character()->Shield(), APlayer().Character()->MaxShield());
    EXPECT_EQ(hudA.TextOf("Shield/Value"), shownShield);
    EXPECT_FALSE(hudA.Get<engine::Image>("BloodFlash").Enabled());

    // Back to a's own: its lowered shield at once, without waiting for another hit.
    hudA.relay->Follow(&APlayer().CharacterObject());
    EXPECT_FLOAT_EQ(hudA.SliderOf("Shield"), APlayer().Character()->Shield());
    EXPECT_EQ(hudA.TextOf("Shield/Value"), APlayer().Character()->FormattedShield());

    // The character followed destroyed (b leaves with it): the HUD follows nothing and keeps working.
    hudA.relay->Follow(&bOnA.CharacterObject());
    b->room.client.Network().Destroy(engine::Ref<engine::GameObject>(&BPlayer().CharacterObject()));
    ASSERT_TRUE(Run([&] { return HubOn(*a, bView) == nullptr; }));
    ASSERT_TRUE(Run([&] { return hudA.relay->Followed() == nullptr; }));
    EXPECT_FALSE(hudA.Get<zk::ShieldMonitor>("Shield").Subscribed());
    hudA.relay->Follow(&APlayer().CharacterObject());
    EXPECT_EQ(hudA.TextOf("Shield/Value"), APlayer().Character()->FormattedShield());
    EXPECT_TRUE(hudA.Get<zk::ShieldMonitor>("Shield").Subscribed());
}

TEST_F(MatchHudTest, ACountdownThatIsNotACountOrABotsCountOnTheMasterChangesNothingAndTheHudKeepsWorking) {
    zk::NetworkEventHandler& handler = *zk::NetworkEventHandler::instance;
    // A payload the server could not have meant: one line, nothing shown.
    const std::size_t errors = Errors().size();
    handler.OnEvent(S2C::RespawnPlayerCountdown, RoomValue(RoomArray{RoomValue{std::string("five")}}),
                    zk::kServerLogicSender);
    // One line per receiver (here each client's HUD), each the refusal.
    ASSERT_GT(Errors().size(), errors);
    for (std::size_t i = errors; i < Errors().size(); ++i)
        EXPECT_NE(Errors()[i].find("RespawnPlayerCountdown (112) refused"), std::string::npos) << Errors()[i];
    EXPECT_FALSE(hudA.At("Respawn/Panel").ActiveSelf());
    // A count while a's own character is alive (the master client hears its bots' counts too): not a's.
    handler.OnEvent(S2C::RespawnPlayerCountdown, RoomValue(RoomArray{RoomValue{std::int32_t{4}}}),
                    zk::kServerLogicSender);
    Frame();
    EXPECT_FALSE(hudA.At("Respawn/Panel").ActiveSelf());
    // A health the record cannot hold (a server's damage beyond reason): one line, the bar at 0, the HUD on.
    zk::Character& record = *APlayer().Character();
    record.Damage(record.Shield());  // the shield exactly gone: the next damage goes to health
    record.Damage(std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(HitAndWait(*b, aView, bView));
    ASSERT_TRUE(Run([&] { return ErrorsWith("[hud] the health of") >= 1; }));
    EXPECT_FLOAT_EQ(hudA.SliderOf("Health"), 0.0f);
    ASSERT_TRUE(HitAndWait(*a, bView, aView));
    EXPECT_TRUE(Run([&] { return hudA.Shown("DamageNumbers").size() == 1; }));
}

// The characters stand on a floor, so that what one aims at stays in its line of sight.
class CrosshairHudTest : public MatchHudTest {
protected:
    void BeforeCharacters() override {
        GameObject& floor = GameObject::Create("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
    }
};

TEST_F(CrosshairHudTest, TheCrosshairTakesTheStoredColourOnEachChangeAndNamesTheEnemyUnderIt) {
    auto& crosshairs = hudA.Get<engine::kit::CrosshairsMonitor>("Crosshairs");
    auto& image = hudA.Get<engine::Image>("Crosshairs");
    ASSERT_EQ(crosshairs.Character().Get(), &APlayer().CharacterObject());
    // The choice as the settings store it, told as the settings tell it: both HUDs take it at alpha 0.8.
    zk::CrossHairColor::StoreColor({1, 0.5f, 0, 1});
    zk::CrossHairColorSelectorController::OnChangedEvents().Invoke();
    const engine::Color chosen{1, 0.5f, 0, zk::CrossHairSelectorHandler::kAlpha};
    EXPECT_EQ(crosshairs.DefaultColor(), chosen);
    EXPECT_EQ(hudB.Get<engine::kit::CrosshairsMonitor>("Crosshairs").DefaultColor(), chosen);
    // The older 0..255 form reads too.
    engine::Preferences::SetString(zk::CrossHairColorSelectorController::kColorKey, "0-255-0");
    zk::CrossHairColorSelectorController::OnChangedEvents().Invoke();
    EXPECT_EQ(crosshairs.DefaultColor(), (engine::Color{0, 1, 0, zk::CrossHairSelectorHandler::kAlpha}));

    // b steps aside; a bot of the master client (its tree held still) stands in a's line of sight. Both
    // clients' copies of a character stand in this process's one world: either copy is the bot.
    BPlayer().CharacterObject().GetTransform().SetPosition({8, 0, 6});
    const int botView = Create(*a, Creation(*a, bots.at(0)), {0, 0, 3});
    ASSERT_TRUE(botView && OnEveryClient(botView));
    HubOn(*a, botView)->GetComponent<engine::ai::BehaviorTree>()->SetEnabled(false);
    const std::string botName = HubOn(*a, botView)->Character()->Nickname();
    auto onTheBot = [&] {
        GameObject* target = crosshairs.CurrentTarget();
        const CharacterManager* hub = target ? target->GetComponent<CharacterManager>() : nullptr;
        return hub && hub->Character() && hub->Character()->UserId() == bots.at(0);
    };
    ASSERT_TRUE(Run([&] {
        return onTheBot() && image.GetColor() == crosshairs.m_TargetColor &&
               hudA.TextOf("NicknameMarker/Nickname") == botName;
    }));
    EXPECT_EQ(hudA.TextOf("Crosshairs/Readout").rfind("target colour, spread ", 0), 0u)
        << hudA.TextOf("Crosshairs/Readout");

    // The bot steps aside: the chosen colour again and no nickname.
    HubOn(*a, botView)->CharacterObject().GetTransform().SetPosition({-8, 0, 3});
    ASSERT_TRUE(Run([&] {
        return crosshairs.CurrentTarget() == nullptr && image.GetColor() == crosshairs.DefaultColor() &&
               hudA.TextOf("NicknameMarker/Nickname").empty();
    }));
    EXPECT_EQ(hudA.TextOf("Crosshairs/Readout").rfind("colour 0-1-0, spread ", 0), 0u)
        << hudA.TextOf("Crosshairs/Readout");
}

TEST_F(MatchHudTest, AimingHalvesTheSpreadOfTheLocalPlayersWeaponWhileARemoteCopysCrosshairTurnsItselfOff) {
    auto* inventory = APlayer().CharacterObject().GetComponentInChildren<engine::kit::Inventory>(true);
    ASSERT_NE(inventory, nullptr);
    engine::kit::Item* weapon = nullptr;
    ASSERT_TRUE(Run([&] { return (weapon = inventory->GetActiveItem(0)) != nullptr; }));
    auto* spread = weapon->GetComponent<zk::AimingCrosshair>();
    ASSERT_NE(spread, nullptr);
    EXPECT_FLOAT_EQ(weapon->m_QuadrantOffset, zk::kCrosshairQuadrantOffset);
    Frame();
    EXPECT_EQ(hudA.TextOf("Crosshairs/Readout").find(", spread 12"), hudA.TextOf("Crosshairs/Readout").size() - 11);

    auto* locomotion = APlayer().CharacterObject().GetComponent<engine::kit::CharacterLocomotion>();
    auto* aim = locomotion ? locomotion->GetAbility<class engine::kit::Aim>() : nullptr;
    ASSERT_NE(aim, nullptr);
    auto aimed = [&](engine::GameObject& character, bool active) {
        engine::EventBus::Execute<engine::kit::ItemAbility*, bool>(
            &character, engine::kit::events::OnCharacterItemAbilityActive.name, aim, active);
    };
    aimed(APlayer().CharacterObject(), true);
    Frame();
    EXPECT_FLOAT_EQ(weapon->m_QuadrantOffset, zk::kCrosshairQuadrantOffset / 2);
    EXPECT_NE(hudA.TextOf("Crosshairs/Readout").find(", spread 6"), std::string::npos);
    aimed(APlayer().CharacterObject(), false);
    Frame();
    EXPECT_FLOAT_EQ(weapon->m_QuadrantOffset, zk::kCrosshairQuadrantOffset);

    // b's copy of a's character: its weapons' crosshairs are not b's to change.
    CharacterManager& aOnB = *HubOn(*b, aView);
    auto* remoteInventory = aOnB.CharacterObject().GetComponentInChildren<engine::kit::Inventory>(true);
    engine::kit::Item* remoteWeapon = nullptr;
    ASSERT_TRUE(Run([&] { return (remoteWeapon = remoteInventory->GetActiveItem(0)) != nullptr; }));
    auto* remoteSpread = remoteWeapon->GetComponent<zk::AimingCrosshair>();
    aimed(aOnB.CharacterObject(), true);
    Frame();
    EXPECT_FALSE(remoteSpread->Enabled());
    EXPECT_FLOAT_EQ(remoteWeapon->m_QuadrantOffset, zk::kCrosshairQuadrantOffset);
    EXPECT_TRUE(spread->Enabled());
}

TEST_F(MatchHudTest, TheRoomServersDebuffOfTheLocalPlayerTintsTheNextDamageFlashAndNamesIt) {
    zk::RoomNetwork::SetClient(&a->room.client);
    auto& flash = hudA.Get<engine::kit::HealthFlashMonitor>("DamageFlash");
    auto& debuff = hudA.Get<zk::DebuffedMonitor>("DamageFlash");
    Frame();
    EXPECT_EQ(hudA.TextOf("DamageFlash/Debuff"), "");
    EXPECT_EQ(flash.DamageFlash().m_Color, debuff.m_DamageFlash.m_Color);
    const int actor = a->room.client.LocalPlayer()->actorNumber;
    struct Case {
        std::int32_t status;
        const char* name;
        const zk::DebuffedMonitor::Flash* setting;
    };
    for (const Case& c : {Case{1, "poisoned", &debuff.m_PoisonFlash}, Case{3, "frozen", &debuff.m_FrozenFlash},
                          Case{4, "", &debuff.m_DamageFlash}, Case{6, "bleeding", &debuff.m_BloodFlash}}) {
        ASSERT_TRUE(a->room.client.SetPlayerProperties(actor, {{"debuffStatus", RoomValue{c.status}}}));
        ASSERT_TRUE(Run([&] { return hudA.TextOf("DamageFlash/Debuff") == c.name; })) << c.status;
        EXPECT_EQ(flash.DamageFlash().m_Color, c.setting->m_Color) << c.status;
        EXPECT_EQ(hudA.Get<engine::Image>("DamageFlash").GetColor(), c.setting->m_Color) << c.status;
    }
    zk::RoomNetwork::SetClient(nullptr);
}

// a carries the heavy machine gun, whose heat shows on its slot.
class WeaponHeatHudTest : public MatchHudTest {
protected:
    RoomArray ARecord() override {
        RoomArray record = Creation(*a, a->userId);
        record.at(zk::CharacterSlot::Weapon(0, zk::CharacterSlot::WeaponAsset)) = RoomValue{std::string("08")};
        record.at(zk::CharacterSlot::DefinitionId) = RoomValue{std::int32_t{8}};
        return record;
    }
    // The weapon in a's primary slot, once its character holds it.
    engine::kit::ShootableWeapon* Primary() {
        engine::kit::ShootableWeapon* found = nullptr;
        Run([&] {
            for (engine::kit::Item* item :
                 APlayer().CharacterObject().GetComponentInChildren<engine::kit::Inventory>(true)->Items())
                if (item->m_UIMonitorID == 0 && item->GetComponent<zk::WarmableWeapon>())
                    found = dynamic_cast<engine::kit::ShootableWeapon*>(item);
            return found != nullptr;
        });
        return found;
    }
    void Fire(engine::kit::ShootableWeapon& gun, int shots) {
        GameObject& character = APlayer().CharacterObject();
        engine::EventBus::Execute<engine::kit::UsableItem*, bool>(&character, engine::kit::events::OnItemStartUse.name,
                                                                  &gun, true);
        for (int i = 0; i < shots; ++i)
            engine::EventBus::Execute<engine::kit::UsableItem*>(&character,
                                                                engine::kit::events::OnUseAbilityUsedItem.name, &gun);
    }
    void Release(engine::kit::ShootableWeapon& gun) {
        engine::EventBus::Execute<engine::kit::UsableItem*, bool>(
            &APlayer().CharacterObject(), engine::kit::events::OnItemStartUse.name, &gun, false);
    }
};

TEST_F(WeaponHeatHudTest,
       TheGunsSlotShowsItsHeatTurningOrangeAtHalfAndRedAt80ThenCoolsWhileTheOtherSlotsKeepTheirClips) {
    engine::kit::ShootableWeapon* gun = Primary();
    ASSERT_NE(gun, nullptr);
    ASSERT_TRUE(Run([&] { return hudA.Get<zk::WeaponSlotMonitor>("Slots/Primary").ShownItem() == gun; }));
    EXPECT_TRUE(hudA.Get<engine::Image>("Slots/Primary/Icon").Enabled());
    EXPECT_EQ(hudA.TextOf("Slots/Primary/Loaded"), std::to_string(gun->ClipRemaining()));
    const float secondary = hudA.SliderOf("Slots/Secondary/Ammo");
    auto fill = [&] { return hudA.Get<engine::Image>("Slots/Primary/Ammo/Fill").GetColor(); };

    Fire(*gun, 30);
    EXPECT_FLOAT_EQ(hudA.SliderOf("Slots/Primary/Ammo"), 30);
    EXPECT_EQ(fill(), zk::WeaponSlotMonitor::kCold);
    Fire(*gun, 20);
    EXPECT_FLOAT_EQ(hudA.SliderOf("Slots/Primary/Ammo"), 50);
    EXPECT_EQ(fill(), zk::WeaponSlotMonitor::kOrange);
    Fire(*gun, 30);
    EXPECT_FLOAT_EQ(hudA.SliderOf("Slots/Primary/Ammo"), 80);
    EXPECT_EQ(fill(), zk::WeaponSlotMonitor::kRed);
    // A clip change of the hot gun leaves its heat on the slider; the other slot never shows the heat.
    Frame();
    EXPECT_FLOAT_EQ(hudA.SliderOf("Slots/Primary/Ammo"), 80);
    EXPECT_FLOAT_EQ(hudA.SliderOf("Slots/Secondary/Ammo"), secondary);
    // b's HUD shows b's own weapons, untouched by a's heat.
    EXPECT_NE(hudB.Get<zk::WeaponSlotMonitor>("Slots/Primary").ShownItem(), gun);
    EXPECT_EQ(hudB.Get<engine::Image>("Slots/Primary/Ammo/Fill").GetColor(), zk::WeaponSlotMonitor::kCold);

    // Let go: the wait, then it cools back to white below half.
    Release(*gun);
    ASSERT_TRUE(Run([&] { return hudA.SliderOf("Slots/Primary/Ammo") < 50; }));
    EXPECT_EQ(fill(), zk::WeaponSlotMonitor::kCold);
}

// a plays the knight, whose ultimate is a timed one.
class UltimateHudTest : public MatchHudTest {
protected:
    RoomArray ARecord() override {
        RoomArray record = Creation(*a, a->userId);
        record.at(zk::CharacterSlot::CharacterAsset) = RoomValue{std::string("15")};
        return record;
    }
};

TEST_F(UltimateHudTest, TheHeroRingFillsWithTheChargeShowsFullWhileTheUltimateRunsAndOnlyOnItsOwnersHud) {
    zk::UltimateAttackHandler& trigger = *APlayer().GetComponent<zk::UltimateAttackHandler>();
    auto hero = [](const ClientHud& hud) -> engine::Image& {
        return hud.Get<engine::Image>("Abilities/Ultimate/Hero");
    };
    auto ready = [](const ClientHud& hud) -> engine::Image& {
        return hud.Get<engine::Image>("Abilities/Ultimate/HeroReady");
    };
    // Charging: the ring shows the charge.
    trigger.charge = trigger.maxCharge / 4;
    Frame();
    EXPECT_TRUE(hero(hudA).Enabled());
    EXPECT_FALSE(ready(hudA).Enabled());
    EXPECT_NEAR(hero(hudA).FillAmount(), trigger.GetChargeProgress() / 100, 0.01f);
    // Full: the ready ring.
    trigger.charge = trigger.maxCharge;
    Frame();
    EXPECT_FALSE(hero(hudA).Enabled());
    EXPECT_TRUE(ready(hudA).Enabled());
    EXPECT_FLOAT_EQ(ready(hudA).FillAmount(), 1);

    // Running: the ready ring follows the time left, on a's HUD alone.
    const float bFill = hero(hudB).FillAmount();
    const bool bReady = ready(hudB).Enabled();
    ASSERT_TRUE(trigger.HandleAttack("15"));
    ASSERT_TRUE(Run([&] { return trigger.Executing() && trigger.GetChargeProgress() < 60; }));
    Frame();
    EXPECT_TRUE(ready(hudA).Enabled());
    EXPECT_NEAR(ready(hudA).FillAmount(), trigger.GetChargeProgress() / 100, 0.02f);
    EXPECT_FLOAT_EQ(hero(hudB).FillAmount(), bFill);
    EXPECT_EQ(ready(hudB).Enabled(), bReady);

    // Its end: charging again from nothing, an empty ring rather than the last fill.
    ASSERT_TRUE(Run([&] { return !trigger.Executing(); }));
    Frame();
    EXPECT_TRUE(hero(hudA).Enabled());
    EXPECT_FALSE(ready(hudA).Enabled());
    EXPECT_LT(hero(hudA).FillAmount(), 0.05f);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

class WaitingCounterTest : public HudMatchFixture {};

TEST_F(WaitingCounterTest, TheWaitingMapCountsTheCharactersAgainstTheRoomsPlacesAndHidesWhenFull) {
    zk::RoomNetwork::SetClient(&a->room.client);
    GameObject& canvas = GameObject::Create("Waiting");
    canvas.AddComponent<engine::Canvas>();
    zk::MatchMakingPlayerCounterMonitor& counter = zk::AddWaitingPlayerCounter(canvas);
    auto textOf = [&](const char* path) {
        return canvas.GetTransform().Find(path)->GetGameObject().GetComponent<engine::Text>()->GetText();
    };
    const engine::rooms::RoomValue& places = a->room.client.CurrentRoom()->customProperties.at("maxPlayers");
    const std::int32_t max = *places.Get<std::int32_t>();
    ASSERT_EQ(static_cast<std::size_t>(max), 2 + bots.size());

    const int aView = Create(*a, Creation(*a, a->userId));
    ASSERT_TRUE(OnEveryClient(aView));
    EXPECT_EQ(textOf("Players/Max"), std::to_string(max));
    EXPECT_EQ(textOf("Players/Count"), std::to_string(zk::NetworkSpawner::PlayerHashPool.size()));
    ASSERT_TRUE(counter.GetGameObject().ActiveSelf());
    // Every place taken: the counter goes.
    const int bView = Create(*b, Creation(*b, b->userId));
    ASSERT_TRUE(OnEveryClient(bView));
    for (std::size_t i = 0; i < bots.size(); ++i) ASSERT_TRUE(Create(*a, Creation(*a, bots[i]), {3.0f * i, 0, 10}));
    ASSERT_TRUE(Run([&] { return zk::NetworkSpawner::PlayerHashPool.size() == static_cast<std::size_t>(max); }));
    EXPECT_FALSE(counter.GetGameObject().ActiveSelf());
    // One leaves before the waiting countdown: it shows again, with the count.
    zk::NetworkSpawner::RemovePlayer(*HubOn(*a, bView));
    EXPECT_TRUE(counter.GetGameObject().ActiveSelf());
    EXPECT_EQ(textOf("Players/Count"), std::to_string(max - 1));
    zk::RoomNetwork::SetClient(nullptr);
}

TEST_F(WaitingCounterTest, ALeaverAfterTheWaitingCountdownStartedBringsNoCountBackAndTheNextWaitingMapStartsClean) {
    zk::RoomNetwork::SetClient(&a->room.client);
    GameObject& canvas = GameObject::Create("Waiting");
    canvas.AddComponent<engine::Canvas>();
    zk::MatchMakingPlayerCounterMonitor& counter = zk::AddWaitingPlayerCounter(canvas);
    engine::Transform* clock = canvas.GetTransform().Find("Clock/Time");
    ASSERT_NE(clock, nullptr);
    GameObject& clockTime = clock->GetGameObject();
    EXPECT_FALSE(clockTime.ActiveSelf());

    const int aView = Create(*a, Creation(*a, a->userId));
    const int bView = Create(*b, Creation(*b, b->userId));
    ASSERT_TRUE(OnEveryClient(aView) && OnEveryClient(bView));
    for (std::size_t i = 0; i < bots.size(); ++i) ASSERT_TRUE(Create(*a, Creation(*a, bots[i]), {3.0f * i, 0, 10}));
    ASSERT_TRUE(Run([&] { return !counter.GetGameObject().ActiveSelf(); }));

    // The room server counts the waiting map down: its clock shows it, and a leaver brings no count back.
    zk::NetworkEventHandler::instance->OnEvent(
        S2C::MatchTimeChanged, RoomValue(RoomArray{RoomValue{std::int32_t{5}}, RoomValue{std::string("00:05")}}),
        zk::kServerLogicSender);
    EXPECT_TRUE(clockTime.ActiveSelf());
    EXPECT_EQ(clockTime.GetComponent<engine::Text>()->GetText(), "00:05");
    EXPECT_TRUE(zk::MatchTimeIndicator::MatchmakingCountdownStarted);
    zk::NetworkSpawner::RemovePlayer(*HubOn(*a, bView));
    EXPECT_FALSE(counter.GetGameObject().ActiveSelf());

    // The waiting map goes with its countdown running: the next one's counter is not held back by it.
    engine::Destroy(&canvas);
    Frame();
    EXPECT_FALSE(zk::MatchTimeIndicator::MatchmakingCountdownStarted);
    GameObject& next = GameObject::Create("NextWaiting");
    next.AddComponent<engine::Canvas>();
    zk::MatchMakingPlayerCounterMonitor& again = zk::AddWaitingPlayerCounter(next);
    Frame();
    again.GetGameObject().SetActive(false);
    zk::NetworkSpawner::RemovePlayer(*HubOn(*a, aView));
    EXPECT_TRUE(again.GetGameObject().ActiveSelf());
    zk::RoomNetwork::SetClient(nullptr);
}

}  // namespace
