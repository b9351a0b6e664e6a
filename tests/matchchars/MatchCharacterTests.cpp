// The match characters between two real room clients of a match the local room server plays: the character
// templates, the networked character's decoding, placing and announcing, and the least road of a fight: a hit
// reported to the server, the server's damage and death applied to every copy. Client a is the master client
// and runs the bots; each client creates its characters from the records the server sent it, as the spawner
// does. Both clients live in this process, so the class-wide registries are shared and the one event handler
// dispatches a's room events to every copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "characters/hub/CharacterHealthHandler.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/hub/NetworkCharacterManager.hpp"
#include "characters/hub/NetworkLayerManager.hpp"
#include "content/KitDeclarations.hpp"
#include "content/MatchCharacters.hpp"
#include "engine/EventBus.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/ai/CanHearObject.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/rooms/NetworkObjects.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/PayloadValues.hpp"
#include "matchchars/MatchCharacterSupport.hpp"
#include "matchserver/MatchServerSupport.hpp"

namespace {

using namespace matchtest;
using engine::GameObject;
using zk::CharacterManager;

constexpr int kDeathmatch = 7;

class MatchCharacterTest : public TwoPlayerFixture {
protected:
    void SetUp() override {
        TwoPlayerFixture::SetUp();
        EmptyScene();
        content::DeclareKitStates(engine::kit::StateManager::Get());
        content::DeclareInputActions(engine::InputSystem::Get());
        content::RegisterMatchCharacterTemplates(Engine().GetTemplates());
        zk::NetworkCharacterManager::ClearRegistries();
        zk::NetworkSpawner::ClearPlayerPools();
        GameObject& events = GameObject::Create("Events");
        events.SetActive(false);
        events.AddComponent<zk::NetworkEventHandler>().SetClient(a->room.client);
        events.AddComponent<zk::NetworkLayerManager>();
        events.SetActive(true);
        enteredToken =
            engine::EventBus::Register("OnPlayerEntered", [this](GameObject* object, const zk::CharacterPtr& record) {
                entered.emplace_back(object, record ? record->UserId() : std::string());
            });
        match = Play(kDeathmatch, {a.get(), b.get()});
        bots = Bots(*a);
        ASSERT_EQ(bots.size(), 2u);
    }

    void TearDown() override {
        engine::EventBus::Unregister(enteredToken);
        TwoPlayerFixture::TearDown();
    }

    // Services both clients and runs a frame until the condition holds.
    bool Run(const std::function<bool()>& condition) {
        return roomtest::PumpUntil(
            [this] {
                a->room.client.Service();
                b->room.client.Service();
                Engine().Step(kFrame);
            },
            condition);
    }
    void RunFor(int ms) {
        roomtest::PumpFor(
            [this] {
                a->room.client.Service();
                b->room.client.Service();
                Engine().Step(kFrame);
            },
            std::chrono::milliseconds(ms));
    }

    // The record the server sent this player to create (its own, or a bot's on the master client).
    // Creates the character as the spawner does: a player's own on its client, a bot as a room object.
    int Create(Player& p, const RoomArray& record, engine::Vector3 at = {}) {
        engine::rooms::NetworkObjects& network = p.room.client.Network();
        engine::Ref<GameObject> made = RecordIsBot(record)
                                           ? network.InstantiateRoomObject(KeyOf(record), at, {}, 0, record)
                                           : network.Instantiate(KeyOf(record), at, {}, 0, record);
        if (!made) return 0;
        return made->GetComponent<engine::rooms::NetworkView>()->ViewId();
    }
    // This client's copy of a view's hub.
    static CharacterManager* HubOn(Player& p, int viewId) {
        engine::rooms::NetworkView* view = p.room.client.Network().Find(viewId);
        return view ? view->GetComponent<CharacterManager>() : nullptr;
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

    std::string match;
    std::vector<std::string> bots;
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

    // Hits at the weapon's pace until the server says the bot died.
    for (int shot = 0; shot < 60 && a->Count(S2C::PlayerDied) == 0; ++shot) {
        clock.Advance(1.0);
        const std::size_t before = a->Count(S2C::PlayerDamaged) + a->Count(S2C::PlayerDied);
        fire();
        ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDamaged) + a->Count(S2C::PlayerDied) > before; }));
    }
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

}  // namespace
