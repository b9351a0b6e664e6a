// The health trait and the damage-target interface: damage, death, invincibility, the order of targets, bad
// hits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/health/CharacterHealth.hpp"
#include "engine/kit/health/CharacterRespawner.hpp"
#include "engine/kit/health/DamageTarget.hpp"
#include "engine/physics/Collider.hpp"
#include "support/EngineFixture.hpp"

using namespace engine;
using namespace engine::kit;

namespace {

// Exercises a character's health trait by sending hits through the damage target found from its
// collider's object, then comparing the remaining value with what an OnHealthDamage listener
// heard. Each test gets a fresh Hero with a Body child and a Villain, and the listener appends one
// record per event to a shared list. Because that list grows only when the event is raised, its
// size tells an accepted hit from an ignored one. Respawning is triggered by executing OnRespawn
// on the character, and the timed test advances the clock in steps.
struct HealthDamage {
    float amount;
    Vector3 position;
    Vector3 force;
    Ref<GameObject> attacker;
    Ref<Collider> collider;
};

// A game's own damage target: it keeps score of the kit's hits and ignores them.
class IgnoringTarget : public Behaviour, public IDamageTarget {
public:
    int hits = 0;
    [[nodiscard]] Ref<GameObject> Owner() const override { return Ref<GameObject>(GetGameObject()); }
    [[nodiscard]] Ref<GameObject> HitGameObject() const override { return Ref<GameObject>(GetGameObject()); }
    void Damage(const DamageData&) override { ++hits; }
    [[nodiscard]] bool IsAlive() const override { return true; }
};

class Health : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        character = &GameObject::Create("Hero");
        health = &character->AddComponent<CharacterHealth>();
        // Body carries the collider but no health of its own, so a hit on it must be resolved up
        // the hierarchy to the trait on Hero.
        body = &GameObject::Create("Body", character);
        collider = &body->AddComponent<SphereCollider>();
        attacker = &GameObject::Create("Villain");
        // The listener's parameters arrive in the same order as the fields of HealthDamage, which
        // the brace initialisation below relies on.
        kit::Listen(character, events::OnHealthDamage, [this](float a, Vector3 p, Vector3 f, GameObject* who, Collider* c) {
            heard.push_back({a, p, f, who, c});
        });
        Frames(1);
    }

    // A hit through the damage target a collider's object finds.
    void Hit(float amount, Vector3 direction = {1, 0, 0}, float force = 0) {
        IDamageTarget* target = FindDamageTarget(*body);
        // A fatal assertion in a helper returns from the helper only; the calling test carries on
        // and fails at its own checks.
        ASSERT_NE(target, nullptr);
        // The originator is a local whose address goes into the damage data, so it is good only
        // while the Damage call runs.
        DefaultDamageOriginator from{Ref<GameObject>(attacker), Ref<GameObject>(attacker)};
        target->Damage(DamageData::Of(amount, {1, 2, 3}, direction, force, 2, 0, &from, collider));
    }

    GameObject* character = nullptr;
    GameObject* body = nullptr;
    GameObject* attacker = nullptr;
    CharacterHealth* health = nullptr;
    Collider* collider = nullptr;
    std::vector<HealthDamage> heard;
};

}  // namespace

TEST_F(Health, AHitThroughTheDamageTargetLowersTheValueAndIsHeardWithItsParts) {
    IDamageTarget* target = FindDamageTarget(*body);
    ASSERT_EQ(target, health);
    EXPECT_EQ(target->Owner(), character);
    EXPECT_EQ(target->HitGameObject(), character);

    // The direction has length 2 on purpose: 2 times 5 gives a force of 10, where a normalised
    // direction would give 5.
    Hit(30, {0, 0, 2}, 5);
    EXPECT_FLOAT_EQ(health->Value(), 70);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FLOAT_EQ(heard[0].amount, 30);
    // The extra parentheses keep the preprocessor from splitting the braced vector at its commas
    // into several macro arguments.
    EXPECT_EQ(heard[0].position, (Vector3{1, 2, 3}));
    EXPECT_EQ(heard[0].force, (Vector3{0, 0, 10}));  // direction times force, as given
    EXPECT_EQ(heard[0].attacker, attacker);
    EXPECT_EQ(heard[0].collider, collider);
}

TEST_F(Health, AtZeroTheTraitIsDeadAndTakesNoMoreHitsUntilItRespawns) {
    Hit(60);
    // The first hit leaves 100 - 60 = 40, so this one overshoots by 20 and exercises the clamp.
    Hit(60);
    EXPECT_FLOAT_EQ(health->Value(), 0);  // never below 0
    EXPECT_FALSE(health->IsAlive());
    Hit(10);
    // The killing hit is still heard; only the one sent after death is not, hence two records from
    // three hits.
    EXPECT_EQ(heard.size(), 2u);

    EventBus::Execute(character, "OnRespawn");
    EXPECT_TRUE(health->IsAlive());
    EXPECT_FLOAT_EQ(health->Value(), 100);
    Hit(10);
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(Health, TheInvincibleSwitchTurnsEveryHitAway) {
    health->SetInvincible(true);
    Hit(10);
    EXPECT_FLOAT_EQ(health->Value(), 100);
    EXPECT_TRUE(heard.empty());
    health->SetInvincible(false);
    Hit(10);
    EXPECT_FLOAT_EQ(health->Value(), 90);
}

TEST_F(Health, HitsWithinTheSpawnSpellAreIgnoredOnTheGameClock) {
    health->SetTimeInvincibleAfterSpawn(2);
    Hit(10);  // no spawn yet: nothing protects it
    EXPECT_EQ(heard.size(), 1u);

    EventBus::Execute(character, "OnRespawn");
    // 1.5 s lies inside the 2 s spell; the 0.6 s step further down brings it to 2.1 s, just past
    // the end.
    Seconds(1.5f);
    EXPECT_TRUE(health->IsInvincibleNow());
    Hit(10);
    EXPECT_EQ(heard.size(), 1u);
    Seconds(0.6f);
    EXPECT_FALSE(health->IsInvincibleNow());
    Hit(10);
    EXPECT_EQ(heard.size(), 2u);

    // The spell is game time: at half speed it lasts twice as many real frames.
    EventBus::Execute(character, "OnRespawn");
    Time::SetTimeScale(0.5f);
    // At half speed 3.0 s is 1.5 s of game time, still protected; the next 1.2 s adds 0.6 s,
    // making 2.1 s.
    Seconds(3.0f);
    EXPECT_TRUE(health->IsInvincibleNow());
    Seconds(1.2f);
    EXPECT_FALSE(health->IsInvincibleNow());
}

TEST_F(Health, TheFirstDamageTargetInComponentOrderTakesTheHit) {
    // A game target added before the trait (on a fresh object, so the order is the builder's).
    GameObject& other = GameObject::Create("Other");
    auto& game = other.AddComponent<IgnoringTarget>();
    auto& trait = other.AddComponent<CharacterHealth>();
    GameObject& child = GameObject::Create("Arm", &other);
    Frames(1);
    // Arm has no target itself, so the search climbs to Other, where the component added first
    // wins over the trait.
    ASSERT_EQ(FindDamageTarget(child), &game);
    FindDamageTarget(child)->Damage(DamageData::Of(25, {}, {}, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(game.hits, 1);
    EXPECT_FLOAT_EQ(trait.Value(), 100);

    GameObject& loose = GameObject::Create("Rock");
    EXPECT_EQ(FindDamageTarget(loose), nullptr);
}

TEST_F(Health, BadHitsAreRefusedWithTheObjectsNameAndChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        DamageData data;
        // Whether the refusal must also report an error: a zero amount is dropped silently, the
        // malformed hits are not.
        bool logged;
    };
    const std::vector<Case> cases = {
        {"NaN amount", DamageData::Of(nan, {}, {}, 0, 0, 0, nullptr, nullptr), true},
        {"infinite amount", DamageData::Of(inf, {}, {}, 0, 0, 0, nullptr, nullptr), true},
        {"negative amount", DamageData::Of(-5, {}, {}, 0, 0, 0, nullptr, nullptr), true},
        {"NaN position", DamageData::Of(5, {nan, 0, 0}, {}, 0, 0, 0, nullptr, nullptr), true},
        {"NaN direction", DamageData::Of(5, {}, {0, nan, 0}, 0, 0, 0, nullptr, nullptr), true},
        {"NaN force", DamageData::Of(5, {}, {}, nan, 0, 0, nullptr, nullptr), true},
        {"NaN radius", DamageData::Of(5, {}, {}, 0, 0, nan, nullptr, nullptr), true},
        {"zero amount", DamageData::Of(0, {}, {}, 0, 0, 0, nullptr, nullptr), false},
    };
    for (const Case& k : cases) {
        // Counted afresh for each case, since errors from the earlier cases stay in the list.
        std::size_t errors = Errors().size();
        health->Damage(k.data);
        // NaN compares equal to nothing, so a value poisoned by a bad hit would fail here too.
        EXPECT_FLOAT_EQ(health->Value(), 100) << k.name;
        EXPECT_TRUE(heard.empty()) << k.name;
        EXPECT_EQ(Errors().size(), errors + (k.logged ? 1 : 0)) << k.name;
    }
    EXPECT_TRUE(Logged("health of Hero"));

    health->SetTimeInvincibleAfterSpawn(nan);
    health->SetMaxValue(-1);
    EXPECT_FLOAT_EQ(health->TimeInvincibleAfterSpawn(), 0);
    EXPECT_FLOAT_EQ(health->MaxValue(), 100);

    Hit(10);  // and it still works
    EXPECT_FLOAT_EQ(health->Value(), 90);
}

TEST_F(Health, AHitWithoutAnOriginatorHasNoAttacker) {
    health->Damage(4, {}, {}, 0, 0, 0, nullptr, nullptr);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].attacker, nullptr);
    EXPECT_EQ(heard[0].collider, nullptr);
}
