// The freeze between three real room clients: the client that saw the freezing hit tells the others, every
// copy freezes once and thaws once, the owner's end reaches the copies still frozen, and a start or stop from
// a client the rules do not let speak is refused with a log line.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "charabilities/CharAbilitySupport.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "characters/status/Freeze.hpp"
#include "characters/status/NetworkEffectHandler.hpp"
#include "engine/EventBus.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Renderer.hpp"

namespace {

using namespace abilitytest;
namespace kit = engine::kit;

class FreezeTest : public ThreeClientTest {
protected:
    void SetUp() override {
        ThreeClientTest::SetUp();
        // c's character carries an ice gun; a's and b's do not.
        aView = Create(*a, Creation(*a, a->userId), {-6, 0, 0});
        bView = Create(*b, Creation(*b, b->userId), {0, 0, 0});
        cView = Create(*c, Carrying(*c, kIceGun), {6, 0, 0});
        ASSERT_TRUE(aView && bView && cView);
        ASSERT_TRUE(OnEveryClient({aView, bView, cView}));
        for (Player* p : Clients()) {
            GameObject* copy = On(*p, bView);
            tokens.push_back(engine::EventBus::Register(
                copy, zk::kOnFreeze, [this, copy](bool frozen) { ++(frozen ? froze : thawed)[copy]; }));
        }
    }
    void TearDown() override {
        for (engine::EventToken t : tokens) engine::EventBus::Unregister(t);
        ThreeClientTest::TearDown();
    }
    static zk::Freeze& FreezeOf(GameObject& character) {
        return *character.GetComponent<kit::CharacterLocomotion>()->GetEffect<zk::Freeze>();
    }
    bool FrozenOn(Player& p) { return FreezeOf(*On(p, bView)).IsActive(); }
    int Froze(Player& p) { return froze[On(p, bView)]; }
    int Thawed(Player& p) { return thawed[On(p, bView)]; }

    int aView = 0;
    int bView = 0;
    int cView = 0;
    std::map<GameObject*, int> froze;
    std::map<GameObject*, int> thawed;
    std::vector<engine::EventToken> tokens;
};

TEST_F(FreezeTest, AFreezeSeenByAnotherClientFreezesEveryCopyOnceAndTheOwnersEndThawsThemOnce) {
    GameObject& owners = *On(*b, bView);
    auto& locomotion = *owners.GetComponent<kit::CharacterLocomotion>();
    const engine::Vector3 acceleration = locomotion.MotorAcceleration();

    // c's shot froze its copy of b's character.
    ASSERT_TRUE(zk::FreezeCharacter(*On(*c, bView)));
    ASSERT_TRUE(Run([&] { return FrozenOn(*a) && FrozenOn(*b) && FrozenOn(*c); }));
    // The owner's copy is slowed, cannot jump and is held to the freeze's acceleration.
    EXPECT_FLOAT_EQ(locomotion.TimeScale(), 0.05f);
    EXPECT_FALSE(locomotion.GetAbility<kit::Jump>()->Enabled());
    Frame();
    EXPECT_FLOAT_EQ(locomotion.MotorAcceleration().x, 0.1f);
    // Long enough for any further start to arrive: each copy froze once.
    RunFor(200);
    for (Player* p : Clients()) EXPECT_EQ(Froze(*p), 1) << p->userId;

    // Four seconds later every copy has thawed, each once; the owner is as before.
    ASSERT_TRUE(Run([&] { return !FrozenOn(*a) && !FrozenOn(*b) && !FrozenOn(*c); }));
    RunFor(200);
    for (Player* p : Clients()) {
        EXPECT_EQ(Froze(*p), 1) << p->userId;
        EXPECT_EQ(Thawed(*p), 1) << p->userId;
    }
    EXPECT_FLOAT_EQ(locomotion.TimeScale(), 1);
    EXPECT_TRUE(locomotion.GetAbility<kit::Jump>()->Enabled());
    EXPECT_FLOAT_EQ(locomotion.MotorAcceleration().x, acceleration.x);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// c fires its ice gun at b: every client flies its copy of the shot, c's alone (it drives the shooter) starts
// the freeze, and each copy of b's character freezes once.
TEST_F(FreezeTest, AnIceGunShotFreezesTheCharacterItMeetsOnceOnEveryCopy) {
    // The clients share this process's collision world: only c's copies are solid, so c's shot meets c's copy
    // of b (the other clients' shots fly through).
    for (Player* p : Clients())
        for (int view : {aView, bView, cView})
            for (engine::Collider* collider : On(*p, view)->GetComponentsInChildren<engine::Collider>(true))
                collider->SetEnabled(p == c.get());
    for (Player* p : Clients())  // no spread: the shot flies where c aims, on every copy
        HubOn(*p, cView)->CurrentWeapons()[0]->GetComponent<kit::ShootableWeapon>()->m_Spread = 0;
    GameObject& shooter = *On(*c, cView);
    shooter.GetTransform().SetRotation(engine::Quaternion::LookRotation({-1, 0, 0}));  // towards b, a behind it
    auto& locomotion = *shooter.GetComponent<kit::CharacterLocomotion>();
    kit::Use* use = locomotion.GetAbility<kit::Use>();
    ASSERT_NE(use, nullptr);
    ASSERT_TRUE(locomotion.TryStartAbility(*use));
    ASSERT_TRUE(Run([&] { return FrozenOn(*a) && FrozenOn(*b) && FrozenOn(*c); }));
    locomotion.TryStopAbility(*use);
    RunFor(300);
    for (Player* p : Clients()) EXPECT_EQ(Froze(*p), 1) << p->userId;
    EXPECT_FALSE(FreezeOf(*On(*a, aView)).IsActive());
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(FreezeTest, TheOwnersEarlyEndThawsTheCopiesStillFrozen) {
    ASSERT_TRUE(zk::FreezeCharacter(*On(*c, bView)));
    ASSERT_TRUE(Run([&] { return FrozenOn(*a) && FrozenOn(*b) && FrozenOn(*c); }));
    // A respawn ends the owner's freeze at once; its end goes to the others.
    On(*b, bView)->GetComponent<zk::CharacterManager>()->Respawn();
    ASSERT_TRUE(Run([&] { return !FrozenOn(*a) && !FrozenOn(*b) && !FrozenOn(*c); }));
    for (Player* p : Clients()) EXPECT_EQ(Thawed(*p), 1) << p->userId;
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(FreezeTest, AStartFromAClientWhoseCharacterCannotFreezeIsRefusedByTheOthers) {
    // a's character carries no ice gun: its own copy freezes (its own business), nobody else's does.
    ASSERT_TRUE(zk::FreezeCharacter(*On(*a, bView)));
    ASSERT_TRUE(Run([&] { return ErrorsWith("drives no character that can freeze; refused") == 2; }));
    RunFor(150);
    EXPECT_FALSE(FrozenOn(*b));
    EXPECT_FALSE(FrozenOn(*c));
    EXPECT_EQ(Froze(*b) + Froze(*c), 0);
    EXPECT_EQ(ErrorsWith("drives no character that can freeze; refused"), 2u);
}

TEST_F(FreezeTest, AStopFromAnyoneButTheControllerAndMalformedCallsChangeNothing) {
    ASSERT_TRUE(zk::FreezeCharacter(*On(*c, bView)));
    ASSERT_TRUE(Run([&] { return FrozenOn(*a) && FrozenOn(*b) && FrozenOn(*c); }));
    const int freezeIndex = FreezeOf(*On(*b, bView)).Index();
    engine::rooms::NetworkView& fromC = *c->room.client.Network().Find(bView);
    struct Case {
        const char* what;
        const char* method;
        RoomArray args;
        const char* logged;
    };
    const std::vector<Case> cases{
        {"a stop from another client",
         zk::kOnEffectStoppedRPC,
         {RoomValue{std::int32_t{freezeIndex}}},
         "only the character's controller ends it"},
        {"an index past the list", zk::kOnEffectStartedRPC, {RoomValue{std::int32_t{99}}}, "is no freeze"},
        {"an effect that is no freeze", zk::kOnEffectStoppedRPC, {RoomValue{std::int32_t{-1}}}, "is no freeze"},
        {"a number that is not an index", zk::kOnEffectStoppedRPC, {RoomValue{std::nanf("")}}, "not one effect index"},
        {"two arguments",
         zk::kOnEffectStartedRPC,
         {RoomValue{std::int32_t{freezeIndex}}, RoomValue{std::int32_t{1}}},
         "not one effect index"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::size_t before = ErrorsWith(k.logged);
        ASSERT_TRUE(fromC.RpcWithArgs(k.method, engine::rooms::RpcTarget::Others, k.args));
        // a and b each log it once.
        ASSERT_TRUE(Run([&] { return ErrorsWith(k.logged) == before + 2; }));
        EXPECT_TRUE(FrozenOn(*a));
        EXPECT_TRUE(FrozenOn(*b));
    }
    // The match goes on: the owner's end still thaws everyone.
    ASSERT_TRUE(Run([&] { return !FrozenOn(*a) && !FrozenOn(*b) && !FrozenOn(*c); }));
}

TEST_F(FreezeTest, ASecondFreezeCoatsOverTheSkinAndEveryThawGivesTheSkinBack) {
    GameObject& copy = *On(*b, bView);
    zk::Freeze& freeze = FreezeOf(copy);
    ASSERT_TRUE(freeze.m_RenderersParent);
    auto& renderer = freeze.m_RenderersParent->AddComponent<engine::MeshRenderer>();
    const engine::MaterialPtr skin = engine::Material::Create("Skin");
    renderer.SetSharedMaterials({skin});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(copy.GetComponent<zk::NetworkEffectHandler>()->StartEffectHere(freeze));
        EXPECT_EQ(renderer.SharedMaterials(), (std::vector<engine::MaterialPtr>{skin, freeze.m_IcedMaterial}));
        EXPECT_TRUE(freeze.m_Effect->ActiveSelf());
        ASSERT_TRUE(Run([&] { return !freeze.IsActive(); }));
        EXPECT_EQ(renderer.SharedMaterials(), std::vector<engine::MaterialPtr>{skin});
        EXPECT_FALSE(freeze.m_Effect->ActiveSelf());
        ASSERT_TRUE(Run([&] { return !FrozenOn(*a) && !FrozenOn(*c); }));
    }
    EXPECT_EQ(Froze(*b), 2);
    EXPECT_EQ(Thawed(*b), 2);
}

TEST_F(FreezeTest, ADeadCharactersCopyDoesNotFreeze) {
    zk::CharacterManager& copy = *HubOn(*c, bView);
    copy.Death();
    EXPECT_FALSE(zk::FreezeCharacter(copy.GetGameObject()));
    EXPECT_FALSE(FrozenOn(*c));
}

TEST_F(FreezeTest, ABotFrozenByAPlayersShotFreezesOnEveryCopyOnceAndTheMasterClientEndsIt) {
    const int bot = Create(*a, Creation(*a, bots[0]), {0, 0, 12});
    ASSERT_NE(bot, 0);
    ASSERT_TRUE(OnEveryClient(bot));
    QuietBot(bot);
    std::map<GameObject*, std::pair<int, int>> seen;  // froze, thawed
    std::vector<engine::EventToken> listened;
    for (Player* p : Clients()) {
        GameObject* copy = On(*p, bot);
        listened.push_back(engine::EventBus::Register(
            copy, zk::kOnFreeze, [&seen, copy](bool frozen) { ++(frozen ? seen[copy].first : seen[copy].second); }));
    }
    auto frozenOn = [&](Player& p) { return FreezeOf(*On(p, bot)).IsActive(); };
    ASSERT_TRUE(zk::FreezeCharacter(*On(*c, bot)));
    ASSERT_TRUE(Run([&] { return frozenOn(*a) && frozenOn(*b) && frozenOn(*c); }));
    ASSERT_TRUE(Run([&] { return !frozenOn(*a) && !frozenOn(*b) && !frozenOn(*c); }));
    RunFor(150);
    for (Player* p : Clients()) EXPECT_EQ(seen[On(*p, bot)], std::make_pair(1, 1)) << p->userId;
    for (engine::EventToken t : listened) engine::EventBus::Unregister(t);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
