// The hazard objects between three real room clients: a poison stuck to the bot, a black hole next to it and
// a venom gas cloud around it, left by b's character. Every client's copy of a hazard raises its hits, only b
// (which drives the attacker) reports them, the room server takes each as a part of a hit of b's weapon, and
// every copy of the bot takes each damage once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "charabilities/CharAbilitySupport.hpp"
#include "characters/status/BlackHole.hpp"
#include "characters/status/CharacterStatusEffect.hpp"
#include "characters/status/HazardHits.hpp"
#include "characters/status/Poison.hpp"
#include "engine/EventBus.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/weapons/Explosion.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "localbackend/rooms/match/MatchRules.hpp"
#include "match/PayloadValues.hpp"

namespace {

using namespace abilitytest;
namespace kit = engine::kit;

class HazardTest : public ThreeClientTest {
protected:
    void SetUp() override {
        ThreeClientTest::SetUp();
        botView = Create(*a, Creation(*a, bots[0]), {0, 0, 10});
        bView = Create(*b, Creation(*b, b->userId), {0, 0, 0});
        ASSERT_TRUE(botView && bView);
        ASSERT_TRUE(OnEveryClient({botView, bView}));
        ASSERT_TRUE(HittableEverywhere({botView, bView}));
        QuietBot(botView);
        // The bot stays where it is, so that every copy stands in the hazard alike.
        HubOn(*a, botView)->m_Locomotion->SetEnabled(false);
        // The reduced hits raised on b's copy: the ones b reports.
        raisedToken = kit::Listen(On(*b, botView), kit::events::OnHitscanImpactReduced,
                                  [this](int, int, engine::Vector3, bool, engine::Vector3, float factor) {
                                      ++raised;
                                      factors.push_back(factor);
                                  });
    }
    void TearDown() override {
        engine::EventBus::Unregister(raisedToken);
        ThreeClientTest::TearDown();
    }

    // The damage the server makes of one hazard hit of b's selected weapon with this factor (no critical).
    float HitOf(float factor) {
        const auto& weapon = HubOn(*b, bView)->SelectedWeapon();
        EXPECT_TRUE(weapon.has_value());
        const auto* row = rules->Weapon(weapon ? weapon->WeaponAsset() : "");
        EXPECT_NE(row, nullptr);
        return row ? localbackend::rooms::match::HitDamage(*row, 0, factor, 0, 0, rules->amounts.maxMultiplier) : 0;
    }
    // Every copy of the bot holds what the server's damages made of its record, each applied once.
    void ExpectEveryCopyTookEachDamageOnce() {
        zk::Character expected = *zk::Character::fromObject(Creation(*a, bots[0]));
        for (const RoomArray& d : a->Of(S2C::PlayerDamaged)) expected.Damage(zk::payload::FloatAt(d, 0));
        RunFor(150);  // long enough for a mirrored call to arrive
        for (Player* p : Clients()) {
            const zk::CharacterPtr& record = HubOn(*p, botView)->Character();
            EXPECT_FLOAT_EQ(record->Health(), expected.Health()) << p->userId;
            EXPECT_FLOAT_EQ(record->Shield(), expected.Shield()) << p->userId;
        }
    }
    // Frames with the server's clock moving along, so that the weapon's fire rate allows the hazards' hits.
    bool RunPaced(const std::function<bool()>& condition) {
        return Run([&] {
            clock.Advance(0.02);
            return condition();
        });
    }
    // A trigger volume on a still body at the point (trigger pairs need a body on one side).
    static GameObject& Volume(const char* name, engine::Vector3 at) {
        GameObject& object = GameObject::Create(name);
        object.GetTransform().SetPosition(at);
        auto& body = object.AddComponent<engine::Rigidbody>();
        body.SetConstraints(engine::RigidbodyConstraints::FreezeAll);
        auto& sphere = object.AddComponent<engine::SphereCollider>();
        sphere.SetRadius(1);
        sphere.SetIsTrigger(true);
        return object;
    }

    int botView = 0;
    int bView = 0;
    int raised = 0;
    std::vector<float> factors;
    engine::EventToken raisedToken = 0;
};

TEST_F(HazardTest, APoisonHitsThreeTimesAtHalfAHitAndThenGoesOnEveryClient) {
    std::vector<engine::Ref<GameObject>> poisons;
    for (Player* p : Clients()) {
        GameObject& poison = GameObject::Create("Poison", On(*p, botView));
        poison.SetActive(false);
        auto& component = poison.AddComponent<zk::Poison>();
        component.SetOriginator(On(*p, bView));
        component.SetTarget(On(*p, botView));
        poison.SetActive(true);
        poisons.emplace_back(&poison);
    }
    ASSERT_TRUE(
        Run([&] { return std::none_of(poisons.begin(), poisons.end(), [](const auto& r) { return bool(r); }); }));
    ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDamaged) == 3; }));
    EXPECT_EQ(raised, 3);
    EXPECT_EQ(factors, std::vector<float>(3, 0.5f));
    for (const RoomArray& d : a->Of(S2C::PlayerDamaged)) EXPECT_FLOAT_EQ(zk::payload::FloatAt(d, 0), HitOf(0.5f));
    ExpectEveryCopyTookEachDamageOnce();
    EXPECT_EQ(a->Count(S2C::PlayerDamaged), 3u);
    EXPECT_EQ(ErrorsWith("refused"), 0u);
}

TEST_F(HazardTest, APoisonWithoutAParentOrATargetGoesAtItsFirstTick) {
    GameObject& loose = GameObject::Create("Poison");
    loose.SetActive(false);
    auto& poison = loose.AddComponent<zk::Poison>();
    poison.SetOriginator(On(*b, bView));
    poison.SetTarget(On(*b, botView));
    loose.SetActive(true);
    GameObject& noTarget = GameObject::Create("Poison", On(*b, botView));
    noTarget.SetActive(false);
    noTarget.AddComponent<zk::Poison>().SetOriginator(On(*b, bView));
    noTarget.SetActive(true);
    engine::Ref<GameObject> first = &loose;
    engine::Ref<GameObject> second = &noTarget;
    ASSERT_TRUE(Run([&] { return !first && !second; }));
    EXPECT_EQ(raised, 0);
}

TEST_F(HazardTest, ABlackHoleHitsTheBotAtMostOncePerFireRateWithAFiftiethOfAHit) {
    GameObject& object =
        Volume("BlackHole", HubOn(*b, botView)->GetTransform().Position() + engine::Vector3{0, 0.5f, 0});
    object.SetActive(false);
    auto& hole = object.AddComponent<zk::BlackHole>();
    hole.scaleDuration = 0.5f;
    hole.downscaleDuration = 0.5f;
    hole.SetOriginator(On(*b, bView));
    object.SetActive(true);
    engine::Ref<GameObject> alive = &object;
    ASSERT_TRUE(RunPaced([&] { return !alive; }));
    ASSERT_GE(raised, 2);
    // Three copies of the bot share the fire timer; at most one hit per fire rate for each of them.
    EXPECT_LE(raised, 2 * 3 * 4);
    for (float f : factors) EXPECT_FLOAT_EQ(f, 1.0f / 50);
    ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDamaged) == static_cast<std::size_t>(raised); }));
    for (const RoomArray& d : a->Of(S2C::PlayerDamaged)) EXPECT_FLOAT_EQ(zk::payload::FloatAt(d, 0), HitOf(1.0f / 50));
    ExpectEveryCopyTookEachDamageOnce();
    EXPECT_EQ(ErrorsWith("refused"), 0u);
}

TEST_F(HazardTest, ABlackHolesVisitorAtTheCentreOrWithoutAViewIsNeitherPulledNorHit) {
    GameObject& object = GameObject::Create("BlackHole");
    auto& hole = object.AddComponent<zk::BlackHole>();
    hole.SetOriginator(On(*b, bView));
    GameObject& copy = *On(*b, botView);
    object.GetTransform().SetPosition(copy.GetTransform().Position() + engine::Vector3{0, 0.05f, 0});
    auto* body = copy.GetComponent<engine::CapsuleCollider>();
    ASSERT_NE(body, nullptr);
    hole.Visit(*body, 0.02f);
    EXPECT_EQ(raised, 0);
    // A collider of an object without a view.
    GameObject& crate = GameObject::Create("Crate");
    auto& box = crate.AddComponent<engine::BoxCollider>();
    object.GetTransform().SetPosition(engine::Vector3{0, 0.5f, 0});
    hole.Visit(box, 0.02f);
    EXPECT_EQ(raised, 0);
    // Off the centre and within reach: one hit, then none until the fire rate has passed.
    object.GetTransform().SetPosition(copy.GetTransform().Position() + engine::Vector3{0, 0.5f, 0});
    hole.Visit(*body, 0.2f);
    hole.Visit(*body, 0.2f);
    EXPECT_EQ(raised, 1);
    hole.Visit(*body, 0.2f);
    hole.Visit(*body, 0.2f);
    EXPECT_EQ(raised, 2);
}

TEST_F(HazardTest, VenomGasHitsOnEntryOncePerSecondInsideAndSixTimesAfterLeaving) {
    GameObject& gas = Volume("Gas", HubOn(*b, botView)->GetTransform().Position());
    gas.SetTag(zk::kVenomGasTag);
    auto& explosion = gas.AddComponent<kit::Explosion>();
    explosion.SetOriginator(On(*b, bView));
    explosion.m_DamageAmount = 1000;  // the cloud's word, which the server does not take
    auto& status = *On(*b, botView)->GetComponent<zk::CharacterStatusEffect>();
    ASSERT_TRUE(RunPaced([&] { return status.GasHits() >= 3; }));
    // Away from the cloud: the lingering hits, then clean.
    gas.GetComponent<engine::Rigidbody>()->SetPosition({500, 0, 500});
    const int inside = status.GasHits();
    ASSERT_TRUE(RunPaced([&] { return status.isPoisoned; }));
    ASSERT_TRUE(RunPaced([&] { return !status.isPoisoned; }));
    EXPECT_EQ(status.GasHits(), inside + 6);
    EXPECT_EQ(raised, status.GasHits());
    ASSERT_TRUE(Run([&] { return a->Count(S2C::PlayerDamaged) == static_cast<std::size_t>(raised); }));
    for (const RoomArray& d : a->Of(S2C::PlayerDamaged)) EXPECT_FLOAT_EQ(zk::payload::FloatAt(d, 0), HitOf(1));
    ExpectEveryCopyTookEachDamageOnce();
}

TEST(HazardFactor, ADivisorBecomesTheFactorTheServerTakes) {
    EXPECT_FLOAT_EQ(zk::HitFactor(2), 0.5f);
    EXPECT_FLOAT_EQ(zk::HitFactor(50), 0.02f);
    for (float odd : {1.0f, 0.5f, 0.0f, -3.0f, std::nanf(""), INFINITY}) EXPECT_FLOAT_EQ(zk::HitFactor(odd), 1) << odd;
}

}  // namespace
