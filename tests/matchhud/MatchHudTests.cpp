// The HUD of each client over real room clients in one match: a hit, a death and a respawn each show on the
// monitors of the client they concern, with the server's texts, and on no other.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "characters/hub/CharacterManager.hpp"
#include "characters/records/CharacterRecordLayout.hpp"
#include "characters/ultimates/UltimateAttackHandler.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/PayloadValues.hpp"
#include "match/RoomNetwork.hpp"
#include "match/hud/monitors/HealthMonitors.hpp"
#include "match/hud/monitors/StatusMonitors.hpp"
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
        aView = Create(*a, ARecord(), {0, 0, 0});
        bView = Create(*b, Creation(*b, b->userId), {0, 0, 6});
        ASSERT_TRUE(aView && bView);
        ASSERT_TRUE(OnEveryClient(aView) && OnEveryClient(bView));
        ASSERT_TRUE(Run([&] { return hudA.relay->Followed() && hudB.relay->Followed(); }));
        ASSERT_TRUE(Impactable(*b, aView) && Impactable(*a, bView));
    }
    virtual RoomArray ARecord() { return Creation(*a, a->userId); }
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

}  // namespace
