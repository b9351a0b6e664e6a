// The match characters between two real room clients of a match the local room server plays: the character
// templates, the networked character's decoding, placing and announcing, and the least road of a fight: a hit
// reported to the server, the server's damage and death applied to every copy. Client a is the master client
// and runs the bots; each client creates its characters from the records the server sent it, as the spawner
// does. Both clients live in this process, so the class-wide registries are shared and the one event handler
// dispatches a's room events to every copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "characters/hub/CharacterDeployer.hpp"
#include "characters/hub/CharacterHealthHandler.hpp"
#include "characters/hub/CharacterImpactHandler.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/HubCompanions.hpp"
#include "characters/hub/NetworkCharacterManager.hpp"
#include "characters/hub/NetworkLayerManager.hpp"
#include "characters/weapons/MeleeThrowable.hpp"
#include "content/KitDeclarations.hpp"
#include "content/MatchCharacters.hpp"
#include "engine/EventBus.hpp"
#include "engine/Time.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/ai/CanHearObject.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/Item.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/PayloadValues.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/world/deco/SceneControls.hpp"
#include "matchchars/MatchCharacterSupport.hpp"
#include "matchserver/MatchServerSupport.hpp"

namespace {

using namespace matchtest;
using engine::GameObject;
using zk::CharacterManager;

class MatchCharacterTest : public CharacterMatchFixture {
protected:
    void SetUp() override {
        CharacterMatchFixture::SetUp();
        ASSERT_EQ(bots.size(), 2u);
        enteredToken =
            engine::EventBus::Register("OnPlayerEntered", [this](GameObject* object, const zk::CharacterPtr& record) {
                entered.emplace_back(object, record ? record->UserId() : std::string());
            });
    }

    void TearDown() override {
        engine::EventBus::Unregister(enteredToken);
        CharacterMatchFixture::TearDown();
    }

    // How many times this client announced the user's character.
    std::size_t Announced(const Player& p, const std::string& userId) const {
        return static_cast<std::size_t>(std::count_if(entered.begin(), entered.end(), [&](const auto& e) {
            auto* view = e.first->template GetComponent<engine::rooms::NetworkView>();
            return e.second == userId && view && &view->Client() == &p.room.client;
        }));
    }
    std::vector<std::string> AnnouncedOn(const Player& p) const {
        std::vector<std::string> out;
        for (const auto& [object, user] : entered) {
            auto* view = object->GetComponent<engine::rooms::NetworkView>();
            if (view && &view->Client() == &p.room.client) out.push_back(user);
        }
        return out;
    }

    std::vector<std::pair<GameObject*, std::string>> entered;
    engine::EventToken enteredToken = 0;
};

TEST_F(MatchCharacterTest, EveryCharacterOfTheCatalogueHasItsTemplate) {
    const std::vector<std::string> keys = content::MatchCharacterKeys();
    EXPECT_EQ(keys.size(), 3u * content::kMatchCharacterModels);
    for (const char* key : {"SmartCharacter/SX/SX_01", "SmartCharacter/S0/S0_21", "BotCharacter/SX/SX_06"}) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
        EXPECT_TRUE(Engine().GetTemplates().IsRegistered(key)) << key;
    }
    // Every record the server sent names a template there is.
    for (const RoomArray& r : a->Of(S2C::PlayerReceived))
        EXPECT_TRUE(Engine().GetTemplates().IsRegistered(KeyOf(r))) << KeyOf(r);
}

TEST_F(MatchCharacterTest, ACharacterCreatedByOneClientAppearsOnTheOtherWithItsRecord) {
    const int bot = Create(*a, Creation(*a, bots[0]), {5, 0, 0});
    const RoomArray aRecord = Creation(*a, a->userId);
    const int aView = Create(*a, aRecord);
    ASSERT_NE(bot, 0);
    ASSERT_NE(aView, 0);
    ASSERT_TRUE(Run([&] { return HubOn(*b, aView) && HubOn(*b, aView)->Character() && HubOn(*b, bot); }));

    // b's copy of a's character carries a's record as the server wrote it, and its weapons.
    const zk::CharacterPtr sent = zk::Character::fromObject(aRecord);
    CharacterManager& onB = *HubOn(*b, aView);
    EXPECT_EQ(onB.Character()->UserId(), a->userId);
    EXPECT_EQ(onB.Character()->HashedUserId(), sent->HashedUserId());
    EXPECT_EQ(onB.Character()->Team(), sent->Team());
    EXPECT_EQ(onB.Character()->Nickname(), sent->Nickname());
    EXPECT_EQ(onB.Character()->MaxHealth(), sent->MaxHealth());
    EXPECT_EQ(onB.SelectedWeaponID(), sent->PrimaryWeapon().WeaponId());
    const auto weapons = onB.CurrentWeapons();
    for (std::size_t slot = 0; slot < 3; ++slot) EXPECT_NE(weapons[slot], nullptr) << slot;
    EXPECT_NE(onB.m_Inventory->GetItemIdentifierAmount(sent->PrimaryWeapon().DefinitionId()), 0);
    // The parts a thrown melee weapon would use are the character's own.
    const auto* melee = onB.GetComponent<zk::MeleeThrowable>();
    ASSERT_NE(melee, nullptr);
    EXPECT_EQ(melee->m_Inventory.Get(), onB.m_Inventory.Get());
    EXPECT_EQ(melee->m_Locomotion.Get(), onB.m_Locomotion.Get());
    // Only a's own copy takes a's input and moves; b's copy is driven by the network.
    CharacterManager& onA = *HubOn(*a, aView);
    EXPECT_TRUE(onA.m_PlayerInput->Enabled());
    EXPECT_FALSE(onB.m_PlayerInput->Enabled());
    EXPECT_TRUE(onA.m_Locomotion->Enabled());
    EXPECT_FALSE(onB.m_Locomotion->Enabled());
    // The bot's copy on the master client runs the bot tree; b's copy keeps its tree off.
    EXPECT_TRUE(HubOn(*a, bot)->GetComponent<engine::ai::BehaviorTree>()->HasExternalBehavior());
    EXPECT_TRUE(HubOn(*a, bot)->GetComponent<engine::ai::BehaviorTree>()->Enabled());
    EXPECT_FALSE(HubOn(*b, bot)->GetComponent<engine::ai::BehaviorTree>()->Enabled());
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// A match character's health is the friendly-fire trait, off in this deathmatch room ("gm" 7) where everyone is
// an enemy, with the match end's invincible switch; its start actions run once, at the first announcement that
// the local player's character exists.
TEST_F(MatchCharacterTest, TheHealthTraitKnowsADeathmatchRoomAndTheStartActionsRunOnce) {
    const int aView = Create(*a, Creation(*a, a->userId));
    ASSERT_NE(aView, 0);
    CharacterManager& own = *HubOn(*a, aView);
    auto* health = own.GetComponent<zk::FriendlyFireCharacterHealth>();
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(own.GetComponent<engine::kit::CharacterHealth>(), health);
    EXPECT_FALSE(health->active);
    EXPECT_FALSE(health->Invincible());
    health->SetInvincible();
    EXPECT_TRUE(health->Invincible());
    health->ResetInvincible(2);
    EXPECT_FLOAT_EQ(health->TimeInvincibleAfterSpawn(), 2);
    health->UnsetInvincible();
    EXPECT_FLOAT_EQ(health->TimeInvincibleAfterSpawn(), 0);

    auto* start = own.GetComponent<zk::ExecuteOnCharacterStart>();
    ASSERT_NE(start, nullptr);
    const bool ranAlready = start->m_Initialized;
    int ran = 0;
    start->m_Events.AddListener([&ran] { ++ran; });
    engine::EventBus::Execute("OnLocalPlayerFinishInitialization");
    engine::EventBus::Execute("OnLocalPlayerFinishInitialization");
    EXPECT_EQ(ran + (ranAlready ? 1 : 0), 1);
    EXPECT_TRUE(start->m_Initialized);
}

// The announcements of one client (b does not service its connection here, so that only a's copies exist and
// the class-wide lists are a's alone).
TEST_F(MatchCharacterTest, TheLocalCharacterIsAnnouncedFirstThenThoseBeforeItAndALaterOneWhenItArrives) {
    const auto runA = [&](const std::function<bool()>& condition) {
        return roomtest::PumpUntil(
            [this] {
                a->room.client.Service();
                Engine().Step(kFrame);
            },
            condition);
    };
    const int bot0 = Create(*a, Creation(*a, bots[0]), {5, 0, 0});
    ASSERT_NE(bot0, 0);
    ASSERT_TRUE(runA([] { return true; }));
    EXPECT_TRUE(entered.empty());  // nobody is announced before the local character

    ASSERT_NE(Create(*a, Creation(*a, a->userId)), 0);
    EXPECT_EQ(AnnouncedOn(*a), (std::vector<std::string>{a->userId, bots[0]}));
    const int bot1 = Create(*a, Creation(*a, bots[1]), {-5, 0, 0});
    ASSERT_NE(bot1, 0);
    EXPECT_EQ(AnnouncedOn(*a), (std::vector<std::string>{a->userId, bots[0], bots[1]}));
    // Leaving the room's players forgets who was announced; the same characters are announced anew.
    engine::EventBus::Execute("OnLeftedRoom");
    entered.clear();
    ASSERT_NE(Create(*a, Creation(*a, a->userId)), 0);
    EXPECT_EQ(AnnouncedOn(*a), (std::vector<std::string>{a->userId, bots[0], bots[1]}));

    // Everyone fights everyone: each bot hears the other characters.
    for (int bot : {bot0, bot1}) {
        auto* tree = HubOn(*a, bot)->GetComponent<engine::ai::BehaviorTree>();
        ASSERT_TRUE(runA([&] { return tree->FindTask<engine::ai::CanHearObject>() != nullptr; }));
        ASSERT_TRUE(runA([&] { return tree->FindTask<engine::ai::CanHearObject>()->Enemies().size() >= 2; }));
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(MatchCharacterTest, APlayersHitScanHitOnABotIsDamageOnEveryCopyOnceAndItsDeathKillsEveryCopy) {
    const int bot = Create(*a, Creation(*a, bots[0]), {0, 0, 10});
    ASSERT_NE(bot, 0);
    // The bot stands still, so that the bot's own hits change nothing here.
    HubOn(*a, bot)->GetComponent<engine::ai::BehaviorTree>()->SetEnabled(false);
    const RoomArray bRecord = Creation(*b, b->userId);
    const int shooter = Create(*b, bRecord);
    ASSERT_TRUE(Run([&] { return HubOn(*a, shooter) && HubOn(*b, bot) && HubOn(*b, bot)->Character(); }));
    CharacterManager& botOnA = *HubOn(*a, bot);
    CharacterManager& botOnB = *HubOn(*b, bot);
    // The bot's spawn protection ends on b's copy too before b's hits count.
    ASSERT_TRUE(Run([&] { return botOnB.GetComponent<zk::CharacterImpactHandler>()->IsImpactable(); }));
    const zk::CharacterPtr botRecord = botOnA.Character();
    zk::Character expected = *botRecord;  // what the server's damages make of it

    // b's weapon hits the bot's critical point on b's client: the kit's hit event on b's copy of the bot.
    auto fire = [&] {
        engine::rooms::NetworkView& victim = *b->room.client.Network().Find(bot);
        engine::rooms::NetworkView& attacker = *b->room.client.Network().Find(shooter);
        engine::kit::RaiseHitscanImpact(victim, attacker, botOnB.CriticalPoint()->Position(), {0, 0, 1});
    };
    fire();
    ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDamaged) == 1 && b->Count(S2C::PlayerDamaged) == 1; }));
    const RoomArray damage = a->Last(S2C::PlayerDamaged);
    EXPECT_EQ(zk::payload::IntAt(damage, 5), botRecord->HashedUserId());
    EXPECT_EQ(zk::payload::IntAt(damage, 4), zk::Character::fromObject(bRecord)->HashedUserId());
    EXPECT_FLOAT_EQ(zk::payload::FloatAt(damage, 1), 0.8f);  // the critical point's multiplier
    expected.Damage(zk::payload::FloatAt(damage, 0));
    // Long enough for a mirrored call from b's copy to reach a's: the bot took the damage once on each copy.
    RunFor(150);
    EXPECT_FLOAT_EQ(botOnA.Character()->Shield(), expected.Shield());
    EXPECT_FLOAT_EQ(botOnA.Character()->Health(), expected.Health());
    EXPECT_FLOAT_EQ(botOnB.Character()->Shield(), expected.Shield());
    EXPECT_EQ(botOnA.Character()->FormattedShield(), zk::payload::StringAt(damage, 8));

    // Hits at the weapon's pace until the bot dies. The killing hit's damage and death come as two messages,
    // so the death is awaited once the damages say the health is gone.
    for (int shot = 0; shot < 60 && expected.Health() > 0; ++shot) {
        clock.Advance(1.0);
        const std::size_t before = a->Count(S2C::PlayerDamaged);
        fire();
        ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDamaged) > before; }));
        expected.Damage(zk::payload::FloatAt(a->Last(S2C::PlayerDamaged), 0));
    }
    ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDied) > 0; }));
    ASSERT_EQ(a->Count(S2C::PlayerDied), 1u);
    ASSERT_TRUE(Run([&] { return botOnA.IsDeath() && botOnB.IsDeath(); }));
    EXPECT_EQ(botOnA.Character()->Health(), 0.0f);
    EXPECT_FALSE(botOnA.GetComponent<engine::CapsuleCollider>()->Enabled());
    EXPECT_FALSE(botOnB.m_Locomotion->Enabled());
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(MatchCharacterTest, ARecordThatDoesNotDecodeOrNamesNoTemplateLeavesThatCharacterOut) {
    const RoomArray good = Creation(*a, a->userId);
    struct Case {
        const char* what;
        std::function<void(RoomArray&)> spoil;
    };
    const std::vector<Case> cases{
        {"short", [](RoomArray& r) { r.resize(30); }},
        {"wrong kind", [](RoomArray& r) { r.at(zk::CharacterSlot::IsBot) = RoomValue{std::string("yes")}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomArray bad = good;
        c.spoil(bad);
        const std::size_t errors = Errors().size();
        engine::Ref<GameObject> made = a->room.client.Network().Instantiate("SmartCharacter/SX/SX_01", {}, {}, 0, bad);
        ASSERT_TRUE(made);
        EXPECT_FALSE(made->ActiveSelf());
        EXPECT_EQ(Errors().size(), errors + 1);
        EXPECT_NE(Errors().back().find("does not decode"), std::string::npos) << Errors().back();
        EXPECT_FALSE(zk::NetworkSpawner::PlayerPool.contains(a->userId));
    }
    // A key no template has: one line, no object.
    const std::size_t errors = Errors().size();
    EXPECT_FALSE(a->room.client.Network().Instantiate("SmartCharacter/SX/SX_99", {}, {}, 0, good));
    EXPECT_EQ(Errors().size(), errors + 1);
    // The good record after them arrives, and is the only one announced.
    const int view = Create(*a, good);
    ASSERT_NE(view, 0);
    ASSERT_TRUE(Run([&] { return HubOn(*b, view) && HubOn(*b, view)->Character(); }));
    EXPECT_EQ(AnnouncedOn(*a), std::vector<std::string>{a->userId});
    EXPECT_TRUE(zk::NetworkSpawner::PlayerPool.contains(a->userId));
}

TEST_F(MatchCharacterTest, AWeaponTheServerHandsOutGoesIntoItsSlotOnEveryCopyAndAnUnknownOneChangesNothing) {
    rules->equipFromDrops = false;  // no drop on this map: the equip stands alone
    const RoomArray record = Creation(*a, a->userId);
    const int view = Create(*a, record);
    ASSERT_NE(view, 0);
    ASSERT_TRUE(Run([&] { return HubOn(*b, view) && HubOn(*b, view)->Character(); }));
    // A gun (not a complement) the character does not hold.
    const zk::CharacterPtr sent = zk::Character::fromObject(record);
    std::string asset;
    for (const char* candidate : {"00", "03", "08", "09", "14", "16", "19"})
        if (candidate != sent->PrimaryWeapon().WeaponAsset() && candidate != sent->SecondaryWeapon().WeaponAsset()) {
            asset = candidate;
            break;
        }
    ASSERT_TRUE(HubOn(*a, view)->SelectedWeapon());
    ASSERT_FALSE(HubOn(*a, view)->SelectedWeapon()->IsComplement());
    const std::int32_t slot = HubOn(*a, view)->GetCurrentSlotID();
    std::size_t pickedUp = 0;
    const engine::EventToken token =
        engine::EventBus::Register("OnWeaponPickedUp", [&](const zk::Weapon&) { ++pickedUp; });

    a->Send(zk::PlayerEquippedCTS(a->userId, asset, "0420", slot));
    ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerEquipped) == 1 && b->Count(S2C::PlayerEquipped) == 1; }));
    const std::string weaponId = zk::payload::StringAt(a->Last(S2C::PlayerEquipped), 3);
    for (Player* p : {a.get(), b.get()}) {
        SCOPED_TRACE(p == a.get() ? "a" : "b");
        CharacterManager& hub = *HubOn(*p, view);
        EXPECT_EQ(hub.SelectedWeaponID(), weaponId);
        const zk::Weapon& inSlot = slot == 0 ? hub.Character()->PrimaryWeapon() : hub.Character()->SecondaryWeapon();
        EXPECT_EQ(inSlot.WeaponAsset(), asset);
        EXPECT_EQ(hub.SlotSelectedIndex(), slot);
        EXPECT_NE(hub.m_Inventory->GetItemIdentifierAmount(std::stoi(asset)), 0);
        ASSERT_NE(hub.CurrentWeapons()[static_cast<std::size_t>(slot)], nullptr);
    }
    EXPECT_EQ(pickedUp, 2u);  // once for each copy

    // The same asset again changes nothing; one the catalogue lacks is one error line and changes nothing.
    CharacterManager& onA = *HubOn(*a, view);
    const zk::Character before = *onA.Character();
    onA.AddWeapon(onA.Character()->PrimaryWeapon());
    const std::size_t errors = Errors().size();
    onA.AddWeapon(zk::Weapon("w-x", "Nothing", "77", "SX", 10, 10, 0.1f, {}, {}, 0, 50, 0, 77));
    EXPECT_EQ(Errors().size(), errors + 1);
    EXPECT_EQ(onA.Character()->PrimaryWeapon(), before.PrimaryWeapon());
    EXPECT_EQ(onA.Character()->SecondaryWeapon(), before.SecondaryWeapon());
    EXPECT_EQ(onA.SelectedWeaponID(), weaponId);
    EXPECT_EQ(pickedUp, 2u);
    engine::EventBus::Unregister(token);
}

TEST_F(MatchCharacterTest, ABotOnAnAirborneStartDeploysOnceBetweenTenAndFiftySecondsAfterItMay) {
    const int bot = Create(*a, Creation(*a, bots[0]), {0, 20, 0});
    ASSERT_NE(bot, 0);
    ASSERT_TRUE(Run([&] { return HubOn(*b, bot) && HubOn(*b, bot)->Character(); }));
    CharacterManager& hub = *HubOn(*a, bot);
    GameObject& carrier = GameObject::Create("Airplane");
    hub.GetTransform().SetParent(&carrier.GetTransform());
    hub.m_Locomotion->SetEnabled(false);
    auto& deployer = *hub.GetComponent<zk::CharacterDeployer>();
    const float drawn = deployer.BotTimeRemaining();
    EXPECT_GE(drawn, 10.0f);
    EXPECT_LE(drawn, 50.0f);
    int deployed = 0;
    const engine::EventToken token =
        engine::EventBus::Register(&hub.CharacterObject(), "OnCharacterDeployed", [&](GameObject*) { ++deployed; });
    RunFor(100);
    EXPECT_EQ(deployed, 0);  // not before it may

    HubOn(*a, bot)->CanDeploy();
    HubOn(*b, bot)->CanDeploy();  // b's copy is not b's to drop
    const double allowedAt = engine::Time::GameTime();
    ASSERT_TRUE(Run([&] { return deployed == 1; }));
    EXPECT_NEAR(engine::Time::GameTime() - allowedAt, drawn, 0.1);
    EXPECT_EQ(hub.GetTransform().Parent(), nullptr);
    EXPECT_TRUE(hub.m_Locomotion->Enabled());
    RunFor(100);
    EXPECT_EQ(deployed, 1);
    EXPECT_FALSE(HubOn(*b, bot)->GetComponent<zk::CharacterDeployer>()->BotDeployed());
    engine::EventBus::Unregister(token);
}

TEST_F(MatchCharacterTest, APlayerDeploysAtEachPressAndItsCameraLeavesTheCarrierForItsController) {
    const int view = Create(*a, Creation(*a, a->userId), {0, 20, 0});
    ASSERT_NE(view, 0);
    ASSERT_TRUE(OnEveryClient(view));
    CharacterManager& hub = *HubOn(*a, view);
    GameObject& carrier = GameObject::Create("Airplane");
    hub.GetTransform().SetParent(&carrier.GetTransform());
    hub.m_Locomotion->SetEnabled(false);
    // On the carrier the camera trails the plane by itself and its controller rests.
    GameObject& camera = GameObject::Create("Camera");
    auto& controller = camera.AddComponent<engine::kit::CameraController>();
    auto& follow = camera.AddComponent<zk::CameraFollowSpeed>();
    follow.target = &carrier.GetTransform();
    controller.SetCharacter(&hub.CharacterObject());
    controller.SetEnabled(false);
    int deployed = 0;
    int deployedOnB = 0;
    const engine::EventToken token =
        engine::EventBus::Register(&hub.CharacterObject(), "OnCharacterDeployed", [&](GameObject*) { ++deployed; });
    const engine::EventToken tokenOnB = engine::EventBus::Register(
        &HubOn(*b, view)->CharacterObject(), "OnCharacterDeployed", [&](GameObject*) { ++deployedOnB; });
    const auto press = [&] {
        engine::InputSystem::Get().PressAction("Deploy");
        Frame();
        engine::InputSystem::Get().ReleaseAction("Deploy");
        Frame();
    };
    press();
    EXPECT_EQ(deployed, 0);  // not before it may
    EXPECT_TRUE(follow.Enabled());

    hub.CanDeploy();
    HubOn(*b, view)->CanDeploy();  // b's copy is not b's to drop
    press();
    EXPECT_EQ(deployed, 1);
    EXPECT_EQ(hub.GetTransform().Parent(), nullptr);
    EXPECT_TRUE(hub.m_Locomotion->Enabled());
    EXPECT_FALSE(follow.Enabled());
    EXPECT_TRUE(controller.Enabled());
    press();
    EXPECT_EQ(deployed, 2);
    EXPECT_EQ(deployedOnB, 0);
    engine::EventBus::Unregister(token);
    engine::EventBus::Unregister(tokenOnB);
}

TEST_F(MatchCharacterTest, AnotherPlayersArrivalOnTheMapIsAnnouncedAgainByTheLocalCharacterOnly) {
    const int aView = Create(*a, Creation(*a, a->userId));
    const int bView = Create(*b, Creation(*b, b->userId), {5, 0, 0});
    ASSERT_TRUE(Run([&] { return HubOn(*a, bView) && HubOn(*a, bView)->Character() && HubOn(*b, aView); }));
    const auto times = [&](const std::string& user) {
        return std::count_if(entered.begin(), entered.end(), [&](const auto& e) { return e.second == user; });
    };
    const auto before = times(b->userId);
    const std::int32_t hashed = HubOn(*a, bView)->Character()->HashedUserId();
    // The arrival notice as a player's client hears it (b's own id, then one naming nobody in the match).
    ASSERT_TRUE(b->room.client.RaiseEvent(zk::ClientToClientServerCodes::PlayerEntered,
                                          RoomValue{RoomArray{RoomValue{hashed}, RoomValue{b->userId}}}));
    ASSERT_TRUE(Run([&] { return times(b->userId) == before + 1; }));
    ASSERT_TRUE(b->room.client.RaiseEvent(zk::ClientToClientServerCodes::PlayerEntered,
                                          RoomValue{RoomArray{RoomValue{0}, RoomValue{std::string("nobody")}}}));
    RunFor(100);
    EXPECT_EQ(times(b->userId), before + 1);
    EXPECT_EQ(times("nobody"), 0);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(MatchCharacterTest, ARespawnAtAPoseThatIsNotFiniteIsOneErrorLineAndLeavesTheCharacterDead) {
    const int bot = Create(*a, Creation(*a, bots[0]));
    ASSERT_NE(bot, 0);
    CharacterManager& hub = *HubOn(*a, bot);
    hub.Death();
    const std::size_t errors = Errors().size();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    hub.Respawn({nan, 0, 0}, {});
    hub.Respawn({0, 0, 0}, {0, 0, std::numeric_limits<float>::infinity(), 1});
    EXPECT_EQ(Errors().size(), errors + 2);
    EXPECT_TRUE(hub.IsDeath());
    EXPECT_EQ(hub.Character()->Health(), 0.0f);
    hub.Respawn({1, 0, 1}, {});
    EXPECT_FALSE(hub.IsDeath());
    EXPECT_EQ(hub.Character()->Health(), hub.Character()->MaxHealth());
}

TEST_F(MatchCharacterTest, TheWeaponTheKitEquipsBecomesTheSelectedOneThatHitsName) {
    const RoomArray record = Creation(*a, a->userId);
    const int view = Create(*a, record);
    ASSERT_NE(view, 0);
    CharacterManager& hub = *HubOn(*a, view);
    ASSERT_TRUE(hub.WeaponsLoaded());
    const zk::CharacterPtr sent = zk::Character::fromObject(record);
    ASSERT_EQ(hub.SelectedWeaponID(), sent->PrimaryWeapon().WeaponId());
    // The kit's equip ability is about to equip the secondary, then the complement, then the primary again.
    const std::vector<std::pair<std::size_t, std::string>> steps{{1, sent->SecondaryWeapon().WeaponId()},
                                                                 {2, sent->ComplementWeapon().WeaponId()},
                                                                 {0, sent->PrimaryWeapon().WeaponId()}};
    for (const auto& step : steps) {
        const std::size_t slot = step.first;
        const std::string& id = step.second;
        SCOPED_TRACE(slot);
        GameObject* weapon = hub.CurrentWeapons()[slot];
        ASSERT_NE(weapon, nullptr);
        auto* item = weapon->GetComponent<engine::kit::Item>();
        ASSERT_NE(item, nullptr);
        engine::EventBus::Execute(&hub.CharacterObject(), "OnAbilityWillEquipItem", item, 0);
        ASSERT_TRUE(Run([&] { return hub.SelectedWeaponID() == id; }));
        EXPECT_EQ(hub.SlotSelectedIndex(), static_cast<std::int32_t>(slot));
    }
}

}  // namespace
