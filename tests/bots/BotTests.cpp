// Bots over whole frames on a small navigation mesh: they hunt enemies, aim and fire, reload, use their fight
// abilities, go for pick-ups and objectives, and wander when there is nothing else to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BotSupport.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/abilities/Reload.hpp"
#include "kit/KitFixture.hpp"

using namespace bottest;
using kittest::ExpectNear;
using weapontest::Dummy;
using weapontest::HealthOf;

namespace {

// A fight ability that counts its starts and ends at once.
class Dash final : public kit::Ability {
public:
    int starts = 0;
    void AbilityStarted() override {
        ++starts;
        StopAbility(true);
    }
};

class BotTest : public kittest::KitTest {
protected:
    // Steps until the condition holds, at most `budget` frames (a failure guard, not a timing).
    bool StepUntil(const std::function<bool()>& condition, int budget = 3000) {
        for (int i = 0; i < budget; ++i) {
            if (condition()) return true;
            Step();
        }
        return condition();
    }
};

struct FightCase {
    const char* name;
    Vector3 enemyAt;
    bool wall;  // a wall between the bot and the enemy: the bot walks round it
};

class BotFight : public BotTest, public ::testing::WithParamInterface<FightCase> {};

TEST_P(BotFight, ABotReachesItsEnemyAimsFiresOnlyInSightReloadsAndKillsIt) {
    const FightCase& c = GetParam();
    Arena(40, 40);
    if (c.wall) Wall("Wall", {0, 1.5f, 0}, {16, 3, 1});
    GameObject& enemy = Dummy("Enemy", c.enemyAt);
    enemy.GetComponent<kit::CharacterHealth>()->SetMaxValue(50);  // five hits of 10
    Bot bot = MakeBot("Bot", {0, 0, -12}, kit::DeathmatchBotTree(), /*clipSize*/ 2);
    bot.Ears().AddEnemy(&enemy);
    const float startDistance = Vector3::Distance(bot.Position(), enemy.GetTransform().Position());

    int shots = 0;
    int reloads = 0;
    int clip = bot.gun->ClipRemaining();
    auto watch = [&] {
        const int now = bot.gun->ClipRemaining();
        if (now < clip) {
            ++shots;
            const Vector3 aim = bot.agent->AimPointOf(enemy);
            EXPECT_TRUE(bot.agent->HasLineOfSight(enemy, aim, 1000)) << "a shot without line of sight";
            EXPECT_TRUE(bot.Look().IsAiming());
            ExpectNear(bot.Look().AimPoint(), aim, 0.2f);
        }
        if (now > clip) ++reloads;
        clip = now;
    };
    ASSERT_TRUE(StepUntil([&] {
        watch();
        return HealthOf(enemy) <= 0;
    })) << "health left: "
        << HealthOf(enemy) << ", shots: " << shots;
    EXPECT_GE(shots, 5);
    EXPECT_GE(reloads, 2);  // a clip of two for five hits
    EXPECT_LT(Vector3::Distance(bot.Position(), enemy.GetTransform().Position()), startDistance);

    // The dead enemy is no target any more: the bot stops firing and goes on wandering.
    const int clipAfterKill = bot.gun->ClipRemaining();
    Step(100);
    EXPECT_GE(bot.gun->ClipRemaining(), clipAfterKill);
    EXPECT_EQ(bot.Ears().OnUpdate(), ai::TaskStatus::Failure);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

INSTANTIATE_TEST_SUITE_P(
    Bots, BotFight,
    ::testing::Values(FightCase{"FarInTheOpen", {14, 0, 17}, false},  // 32 m: out of range at first
                      FightCase{"BehindAWall", {0, 0, 4}, true}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(BotTest, ABotUsesItsFightAbilitiesOnlyWhileItFights) {
    Arena(40, 40);
    GameObject& enemy = Dummy("Enemy", {0, 0, 6});
    Dash* dash = nullptr;
    Bot bot = MakeBot("Bot", {0, 0, -6}, kit::DeathmatchBotTree(), 30,
                      [&](content::KitCharacterParts& parts) { dash = &parts.locomotion->AddAbility<Dash>(); });
    bot.agent->m_FightAbilities = {dash->Index()};
    bot.agent->m_AbilityInterval = 0.5f;
    Step(200);  // nobody heard yet: no fight
    EXPECT_EQ(dash->starts, 0);
    bot.Ears().AddEnemy(&enemy);
    ASSERT_TRUE(StepUntil([&] { return dash->starts >= 2; }));
    EXPECT_LT(HealthOf(enemy), 1000);
}

struct PickupCase {
    const char* name;
    bool wallBeforeNear;  // the nearer pick-up lies behind a wall: the shorter path leads to the other
};

class BotPickup : public BotTest, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(BotPickup, ABotWithoutEnemiesGoesForThePickupWithTheShortestPath) {
    const PickupCase& c = GetParam();
    Arena(40, 40);
    if (c.wallBeforeNear) Wall("Wall", {-6, 1.5f, 3}, {22, 3, 1});  // from x = -17 to 5, in front of the near one
    GameObject& near = GameObject::Create("Near");
    near.GetTransform().SetPosition({-4, 0, 8});
    GameObject& far = GameObject::Create("Far");
    far.GetTransform().SetPosition({12, 0, 6});
    Bot bot = MakeBot("Bot", {-4, 0, -4}, kit::DeathmatchBotTree());
    bot.agent->SetPickups({&near, &far});
    GameObject& expected = c.wallBeforeNear ? far : near;

    // Reached: the bot has dealt with it and goes on (to the other one).
    ASSERT_TRUE(StepUntil([&] { return bot.agent->Pickups().size() == 1; }));
    EXPECT_NE(bot.agent->Pickups().front(), &expected);
    EXPECT_LT(Vector3::Distance(bot.Position(), expected.GetTransform().Position()), 0.5f);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Bots, BotPickup,
                         ::testing::Values(PickupCase{"NearestInTheOpen", false},
                                           PickupCase{"NearestBehindAWall", true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(BotTest, ABotAttacksItsObjectiveStandingOffTheMeshUntilItIsDestroyed) {
    Arena(40, 40);
    GameObject& base = Dummy("Base", {8, 0, 16});
    base.GetComponent<kit::CharacterHealth>()->SetMaxValue(30);
    // Its footprint is off the mesh: the nearest walkable point is 3 m from its centre.
    GameObject& footprint = GameObject::Create("Footprint");
    footprint.GetTransform().SetPosition({8, 1, 16});
    footprint.AddComponent<engine::NavMeshBox>(Vector3{5, 2, 5}, engine::NavMeshBox::Kind::Obstacle);
    Bot bot = MakeBot("Bot", {-8, 0, -16}, kit::ObjectiveBotTree());
    bot.agent->SetObjective(&base, kit::BotObjectiveKind::Attack);
    ASSERT_TRUE(StepUntil([&] { return HealthOf(base) <= 0; }));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(BotTest, ABotHoldsItsZoneAndBreaksOffToFightAnEnemyThatComesNear) {
    Arena(40, 40);
    GameObject& zone = GameObject::Create("Zone");
    zone.GetTransform().SetPosition({10, 0, 10});
    Bot bot = MakeBot("Bot", {-10, 0, -10}, kit::ObjectiveBotTree());
    bot.agent->SetObjective(&zone, kit::BotObjectiveKind::Hold, 2);
    auto inZone = [&] { return Vector3::Distance(bot.Position(), zone.GetTransform().Position()) <= 2.1f; };
    ASSERT_TRUE(StepUntil(inZone));
    // It stays there rather than wander off.
    for (int i = 0; i < 300; ++i) {
        Step();
        ASSERT_TRUE(inZone()) << "left the zone after " << i << " frames";
    }
    GameObject& enemy = Dummy("Enemy", {10, 0, -6});
    bot.Ears().AddEnemy(&enemy);
    ASSERT_TRUE(StepUntil([&] { return HealthOf(enemy) < 1000; }));
}

TEST_F(BotTest, ABotWithNothingToDoWandersOverTheMeshWithoutAnErrorAndTheSameSeedChoosesTheSameWay) {
    Arena(200, 40);
    const Vector3 firstAt{-60, 0, 0};
    const Vector3 secondAt{60, 0, 0};
    const Vector3 otherAt{0, 0, 0};
    Bot first = MakeBot("First", firstAt, kit::DeathmatchBotTree());
    Bot second = MakeBot("Second", secondAt, kit::DeathmatchBotTree());
    Bot other = MakeBot("Other", otherAt, kit::DeathmatchBotTree(), 30, [](content::KitCharacterParts& parts) {
        parts.root->GetComponent<kit::DeathmatchAgent>()->m_Seed = 7;  // taken when the agent wakes
    });

    float walked = 0;
    float apart = 0;
    Vector3 last = first.Position();
    for (int i = 0; i < 500; ++i) {
        Step();
        walked += Vector3::Distance(first.Position(), last);
        last = first.Position();
        // The same seed: the same walk, wherever it started.
        ExpectNear(second.Position() - secondAt, first.Position() - firstAt, 0.05f);
        apart = std::max(apart, Vector3::Distance(other.Position() - otherAt, first.Position() - firstAt));
        ASSERT_NEAR(first.Position().y, 0, 0.1f);
    }
    EXPECT_GT(walked, 5);
    EXPECT_GT(apart, 1);  // another seed goes another way
    EXPECT_EQ(first.tree->ExecutionStatus(), ai::TaskStatus::Running);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
