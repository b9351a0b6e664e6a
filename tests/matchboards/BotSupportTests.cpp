// The bots' tree pool and their two shield tasks, over frames on a small navigation mesh.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BoardSupport.hpp"
#include "bots/BotSupport.hpp"
#include "engine/EventBus.hpp"
#include "kit/KitFixture.hpp"
#include "match/bots/ExternalTreePool.hpp"
#include "match/bots/IsShieldNear.hpp"
#include "match/bots/SearchForShield.hpp"
#include "match/world/NetworkDropSpawner.hpp"

using namespace bottest;
using boardtest::Inactive;

namespace {

// Puts bots, drops and a tree pool into a scene that advances frame by frame, then reads the
// outcome from the trees and their tasks. Trees are taken from the static queue ExternalPool.
// Drops reach the shield tasks through the static list DropTransformsPools together with an event
// on the bus. The shield tests give a bot a tree that holds one task, run a frame, fetch the task
// from the tree, and then change the drops between one check and the next.
class BotSupportTest : public kittest::KitTest {
protected:
    void TearDown() override {
        // Both containers are static, so trees or drop references left here would still be present
        // when the next test begins.
        zk::ExternalTreePool::ExternalPool.clear();
        zk::NetworkDropSpawner::DropTransformsPools.clear();
        KitTest::TearDown();
    }
    // Replaces the whole list before raising the event, so each call is one complete notice. The
    // order of the arguments becomes the order of the list, which matters to IsShieldNear.
    static void AnnounceDrops(std::initializer_list<GameObject*> drops) {
        zk::NetworkDropSpawner::DropTransformsPools.clear();
        for (GameObject* drop : drops) zk::NetworkDropSpawner::DropTransformsPools.emplace_back(&drop->GetTransform());
        engine::EventBus::Execute(zk::NetworkDropSpawner::kDropsSpawnedEvent);
    }
    static GameObject& Drop(const std::string& name, Vector3 at) {
        GameObject& g = GameObject::Create(name);
        g.GetTransform().SetPosition(at);
        return g;
    }
    // Tests the condition before each frame and once more after the last, so a condition that
    // turns true in the final frame still counts, and one that already holds costs no frame.
    // Running out of budget returns false instead of failing the test, so the caller has to assert
    // on the result.
    bool StepUntil(const std::function<bool()>& condition, int budget = 3000) {
        for (int i = 0; i < budget; ++i) {
            if (condition()) return true;
            Step();
        }
        return condition();
    }
};

// The builder returns the root task. With a lambda that makes a single task, that task is the
// whole tree, and the tree's status can be read as the task's result.
std::shared_ptr<ai::ExternalBehaviorTree> OneTaskTree(const std::string& name, ai::TreeBuilder builder) {
    return std::make_shared<ai::ExternalBehaviorTree>(name, std::move(builder));
}

TEST_F(BotSupportTest, APoolHandsOutItsPreparedTreesThenMakesNewOnesFromTheSameAsset) {
    auto asset = OneTaskTree("Custom", [] { return std::make_unique<ai::Sequence>(); });
    // Kept inactive until the asset and the count are set, because activation fills the pool. On
    // an active holder AddComponent fills it at once with the default values, as the next test
    // shows with its 33 trees.
    GameObject& holder = Inactive("Pool");
    auto& pool = holder.AddComponent<zk::ExternalTreePool>();
    pool.externalBehaviorTree = asset;
    pool.m_CharacterCount = 3;
    holder.SetActive(true);
    ASSERT_EQ(zk::ExternalTreePool::ExternalPool.size(), 3U);
    // Copied before the first call, since GetBehavior takes the tree off the queue and front()
    // would then name a different one.
    const auto first = zk::ExternalTreePool::ExternalPool.front();

    EXPECT_EQ(zk::ExternalTreePool::GetBehavior(), first);
    zk::ExternalTreePool::GetBehavior();
    const auto last = zk::ExternalTreePool::GetBehavior();
    EXPECT_TRUE(last->IsInitialized());
    EXPECT_TRUE(zk::ExternalTreePool::ExternalPool.empty());

    // The fourth bot still gets a tree of its own, of the designer's asset.
    const auto extra = zk::ExternalTreePool::GetBehavior();
    ASSERT_NE(extra, nullptr);
    EXPECT_NE(extra, last);
    EXPECT_EQ(extra->Name(), "Custom");
    EXPECT_TRUE(extra->IsInitialized());

    // The pool was already empty, so this shows that neither the extra tree nor the end of the
    // holder puts anything back into the queue.
    engine::Destroy(&holder);
    Step();
    EXPECT_TRUE(zk::ExternalTreePool::ExternalPool.empty());
}

TEST_F(BotSupportTest, ADefaultPoolOfThirtyThreeWithoutAnAssetHoldsDeathmatchTreesAndABotStillGetsOneAfterIt) {
    GameObject& holder = GameObject::Create("Pool");
    holder.AddComponent<zk::ExternalTreePool>();
    ASSERT_EQ(zk::ExternalTreePool::ExternalPool.size(), 33U);
    // Taking the trees serves two purposes: each of the 33 names is checked, and the queue is
    // drained for the second half of the test.
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(zk::ExternalTreePool::GetBehavior()->Name(), engine::kit::kDeathmatchBotTree);
    ASSERT_TRUE(zk::ExternalTreePool::ExternalPool.empty());

    // A bot made after the pool ran out runs a whole deathmatch tree.
    Arena(20, 20);
    Bot bot = MakeBot("Late", {0, 0, 0}, zk::ExternalTreePool::GetBehavior());
    // A status of Running does not tell which tasks a tree holds, so the search for CanHearObject
    // is what shows that the late bot got the full deathmatch tree.
    Step(5);
    EXPECT_EQ(bot.tree->ExecutionStatus(), ai::TaskStatus::Running);
    EXPECT_NE(bot.tree->FindTask<ai::CanHearObject>(), nullptr);
}

TEST_F(BotSupportTest, IsShieldNearMeasuresOnlyTheFirstLiveDropOfTheLastNotice) {
    Arena(20, 20);
    Bot bot = MakeBot("Bot", {0, 0, 0}, OneTaskTree("Near", [] { return std::make_unique<zk::IsShieldNear>(); }));
    Step();
    // The task is called directly below, so each result belongs to the state set up just above it
    // and not to the moment the tree last ran.
    auto* near = bot.tree->FindTask<zk::IsShieldNear>();
    ASSERT_NE(near, nullptr);
    GameObject& far = Drop("Far", {5, 0, 0});
    GameObject& close = Drop("Close", {1, 0, 0});
    EXPECT_EQ(near->OnUpdate(), ai::TaskStatus::Failure) << "no notice yet";

    // Far is listed first and decides the result, although Close at 1 unit would give Success. The
    // task does not look for the nearest drop.
    AnnounceDrops({&far, &close});
    EXPECT_EQ(near->OnUpdate(), ai::TaskStatus::Failure) << "the first drop is 5 units away";

    // No new notice follows, so the task itself has to pass over the dead reference and go on to
    // Close. The frame after Destroy lets the destruction take effect first.
    engine::Destroy(&far);
    Step();
    EXPECT_EQ(near->OnUpdate(), ai::TaskStatus::Success) << "the destroyed drop is skipped";

    engine::Destroy(&close);
    Step();
    EXPECT_EQ(near->OnUpdate(), ai::TaskStatus::Failure) << "no live drop";
}

// Both cases use the same scene. Without the destruction the bot should end at Open, and with it
// BehindWall is the one drop left. The name becomes the suffix of the test's name.
struct SearchCase {
    const char* name;
    // Refers to the drop with the shorter walk, Open, and not to the one that is closer in a
    // straight line.
    bool destroyNearestByPath;
    Vector3 expected;
};

class SearchForShieldTest : public BotSupportTest, public ::testing::WithParamInterface<SearchCase> {};

// The first drop is nearer in a straight line but behind a wall; the second is farther but open.
TEST_P(SearchForShieldTest, ABotWalksToTheDropWithTheShortestPathAndSkipsDestroyedOnes) {
    const SearchCase& c = GetParam();
    Arena(40, 40);
    // The wall covers x from -12 to 12 and z from -2.5 to -1.5, so the way from z = -6 to z = 2
    // has to go round one end: about 12.5 to the corner, 1 past it and 12.5 back, which makes 26
    // before any clearance for the bot.
    Wall("Wall", {0, 1.5f, -2}, {24, 3, 1});
    GameObject& behindWall = Drop("BehindWall", {0, 0, 2});  // 8 straight, about 27 by path
    GameObject& open = Drop("Open", {12, 0, -6});            // 12 straight and by path
    Bot bot = MakeBot("Bot", {0, 0, -6}, OneTaskTree("Search", [] { return std::make_unique<zk::SearchForShield>(); }));
    Step();
    // The pointer is used again after RestartBehavior, so the test relies on a restart keeping the
    // same task object.
    auto* search = bot.tree->FindTask<zk::SearchForShield>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(bot.tree->ExecutionStatus(), ai::TaskStatus::Failure) << "no notice: no path";

    AnnounceDrops({&behindWall, &open});
    if (c.destroyNearestByPath) {
        engine::Destroy(&open);
        Step();
    }
    // The first run has already ended in Failure, so the tree is started again to let the search
    // work with the announced drops.
    bot.tree->RestartBehavior();
    Step();
    ASSERT_TRUE(search->PathFound());
    kittest::ExpectNear(search->TargetPosition(), c.expected, 0.01f);
    ASSERT_TRUE(StepUntil([&] { return bot.tree->ExecutionStatus() == ai::TaskStatus::Success; }));
    // The bot may stop a little short of the drop. The two drops are about 14.4 units apart, so a
    // limit of 1.5 still tells them from each other.
    EXPECT_LT(Vector3::Distance(bot.Position(), c.expected), 1.5f);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Bots, SearchForShieldTest,
                         ::testing::Values(SearchCase{"ShortestPath", false, {12, 0, -6}},
                                           SearchCase{"DestroyedSkipped", true, {0, 0, 2}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
