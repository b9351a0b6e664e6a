// The two spinning mechanisms: the rotation system's registry and its one job per frame, the pivot pool's
// array with a count, and the turn itself about an object's own up axis.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "match/world/spin/RotationSystem.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// Checks two ways of turning many objects. The rotation system keeps a static list of transforms
// and turns them with one job a frame; the pivot pool keeps a static array in which each pivot
// knows its own slot. Items and pivots enter their registry when enabled and leave it when
// disabled, while a living system or pool sets the speed. As both registries are static, the
// counts expected here hold only if a test starts with them empty.
class SpinTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }
    // The tolerance leaves room for the rounding that builds up when a turn is made in many small
    // steps.
    static void ExpectNear(Vector3 got, Vector3 want) {
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
        EXPECT_NEAR(got.z, want.z, 1e-3f);
    }
    // A tilted object: its own up is not the world's.
    static GameObject& Tilted(const std::string& name, GameObject* parent = nullptr) {
        GameObject& g = GameObject::Create(name, parent);
        g.GetTransform().SetRotation(Quaternion::Euler(30, 0, 20));
        return g;
    }
    // Where a tilted object's forward points after turning `degrees` about its own up.
    static Vector3 ForwardAfter(float degrees) {
        // The turn stands on the right of the tilt, which makes it a turn about the object's own
        // up; on the left it would be about the world's. The tilt must stay the same as in Tilted.
        return (Quaternion::Euler(30, 0, 20) * Quaternion::Euler(0, degrees, 0)) * Vector3::Forward();
    }
    // Where an upright object's forward points after turning `degrees`.
    static Vector3 ForwardAfterFlat(float degrees) { return Quaternion::Euler(0, degrees, 0) * Vector3::Forward(); }
    // Counts only warnings, so an error or plain message with the same words is not included.
    std::size_t Warnings(const std::string& fragment) const {
        std::size_t n = 0;
        for (const testsupport::LogLine& line : LogLines())
            if (line.type == engine::LogType::Warning && line.text.find(fragment) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(SpinTest, TheRotationSystemKeepsOneEntryPerTransformAndSchedulesNothingWithoutItems) {
    GameObject& system = GameObject::Create("System");
    system.AddComponent<zk::RotationSystem>();
    Frames(3);
    EXPECT_EQ(zk::RotationSystem::JobsScheduled(), 0u);

    GameObject& fan = GameObject::Create("Fan");
    zk::RotationSystem::AddItem(fan.GetTransform());
    // Adding the same transform again must not make a second entry, or it would turn twice a
    // frame.
    zk::RotationSystem::AddItem(fan.GetTransform());
    EXPECT_EQ(zk::RotationSystem::ItemCount(), 1u);
    GameObject& other = GameObject::Create("Other");
    // Removing a transform that was never added leaves the list as it was.
    zk::RotationSystem::RemoveItem(other.GetTransform());
    EXPECT_EQ(zk::RotationSystem::ItemCount(), 1u);
    Frames(2);
    // One job for each of the two frames with an item; the three empty frames before added none,
    // and neither do the two after the removal.
    EXPECT_EQ(zk::RotationSystem::JobsScheduled(), 2u);
    zk::RotationSystem::RemoveItem(fan.GetTransform());
    Frames(2);
    EXPECT_EQ(zk::RotationSystem::JobsScheduled(), 2u);
}

TEST_F(SpinTest, AnItemFollowsItsEnabledStateAndTurnsAtTheSystemsSpeedAboutItsOwnUp) {
    GameObject& system = GameObject::Create("System");
    system.AddComponent<zk::RotationSystem>().speed = 100;
    GameObject& fan = Tilted("Fan");
    auto& item = fan.AddComponent<zk::RotationSystemItem>();
    EXPECT_EQ(zk::RotationSystem::ItemCount(), 1u);
    const Vector3 up = fan.GetTransform().Up();
    // Twenty frames of 0.05 s at speed 100 turn the fan by 5 degrees each, 100 in all.
    Seconds(1.0f, 0.05f);
    // An unchanged up vector shows that the turn was about the fan's own axis; a turn about the
    // world's up would have carried it round.
    ExpectNear(fan.GetTransform().Up(), up);
    ExpectNear(fan.GetTransform().Forward(), ForwardAfter(100));
    item.SetEnabled(false);
    EXPECT_EQ(zk::RotationSystem::ItemCount(), 0u);
    system.GetComponent<zk::RotationSystem>()->SetEnabled(false);
    EXPECT_TRUE(zk::RotationSystem::Transforms().empty());
}

TEST_F(SpinTest, TheJobTurnsEveryTransformOnceOverSeveralWorkersAndNestedItemsKeepTheirOwnTurn) {
    // Enough items to be split between workers; every second one the child of the one before.
    std::vector<GameObject*> items;
    for (int i = 0; i < 400; ++i) {
        // Odd items hang under the even one made just before, which gives 200 pairs of parent and
        // child.
        GameObject* parent = i % 2 == 1 ? items.back() : nullptr;
        GameObject& g = GameObject::Create("Item" + std::to_string(i), parent);
        zk::RotationSystem::AddItem(g.GetTransform());
        items.push_back(&g);
    }
    // Runs the job directly, with no system in the scene: speed 90 over a time of 1 gives each
    // transform one turn of 90 degrees.
    zk::RotationSystem::RunParallel(zk::RotateJob{90, 1}, zk::RotationSystem::Transforms());
    for (std::size_t i = 0; i < items.size(); i += 2) {
        ExpectNear(items[i]->GetTransform().Forward(), ForwardAfterFlat(90));
        // The child turned with its parent and by itself.
        ExpectNear(items[i + 1]->GetTransform().Forward(), ForwardAfterFlat(180));
    }
}

// The first 32 pivots fit without a warning. The 33rd makes the capacity 33 and the 34th makes it
// 34: one slot each, not a doubling.
TEST_F(SpinTest, ThePoolGrowsOneSlotAtATimeWithAWarningEach) {
    std::vector<zk::RotateAroundPivot*> pivots;
    for (int i = 0; i < 32; ++i)
        pivots.push_back(&GameObject::Create("P" + std::to_string(i)).AddComponent<zk::RotateAroundPivot>());
    EXPECT_EQ(zk::RotateAroundPivotPool::Capacity(), 32u);
    EXPECT_EQ(Warnings("pivot pool grew"), 0u);
    GameObject::Create("P32").AddComponent<zk::RotateAroundPivot>();
    EXPECT_EQ(zk::RotateAroundPivotPool::Capacity(), 33u);
    EXPECT_EQ(Warnings("pivot pool grew to 33"), 1u);
    GameObject::Create("P33").AddComponent<zk::RotateAroundPivot>();
    EXPECT_EQ(zk::RotateAroundPivotPool::Capacity(), 34u);
    EXPECT_EQ(zk::RotateAroundPivotPool::Length(), 34);
    EXPECT_EQ(Warnings("pivot pool grew"), 2u);
}

TEST_F(SpinTest, RemovingSlotZeroMovesTheOthersDownAndABadIndexChangesNothing) {
    auto& p0 = GameObject::Create("P0").AddComponent<zk::RotateAroundPivot>();
    auto& p1 = GameObject::Create("P1").AddComponent<zk::RotateAroundPivot>();
    auto& p2 = GameObject::Create("P2").AddComponent<zk::RotateAroundPivot>();
    // One index below the range, one equal to the length, and one past it but still within the
    // capacity of 32.
    for (int bad : {-1, 3, 7}) zk::RotateAroundPivotPool::RemoveObject(bad);
    EXPECT_EQ(zk::RotateAroundPivotPool::Length(), 3);
    // Disabling gives up slot 0. The others keep their order and move down, and each must learn
    // its new slot, or its own later removal would hit the wrong entry.
    p0.SetEnabled(false);
    EXPECT_EQ(p0.Slot(), -1);
    EXPECT_EQ(zk::RotateAroundPivotPool::Length(), 2);
    EXPECT_EQ(zk::RotateAroundPivotPool::At(0), &p1);
    EXPECT_EQ(zk::RotateAroundPivotPool::At(1), &p2);
    EXPECT_EQ(p1.Slot(), 0);
    EXPECT_EQ(p2.Slot(), 1);
}

TEST_F(SpinTest, PooledPivotsTurnAtThePoolsSpeedOnlyWhileAPoolLivesAndAnUnpooledOneAtItsOwn) {
    GameObject& pooled = Tilted("Pooled");
    pooled.AddComponent<zk::RotateAroundPivot>().speed = 500;  // not used while pooled
    GameObject& alone = Tilted("Alone");
    // Inactive until m_RotateWithPool is off; otherwise the pivot would be enabled with the
    // default and could take a slot in the pool.
    alone.SetActive(false);
    auto& own = alone.AddComponent<zk::RotateAroundPivot>();
    own.m_RotateWithPool = false;
    own.speed = 50;
    alone.SetActive(true);
    Seconds(1.0f, 0.05f);
    // The pivot is registered, but without a living pool nothing turns it, not even its own speed
    // of 500.
    ExpectNear(pooled.GetTransform().Forward(), ForwardAfter(0));  // no pool in the scene yet
    ExpectNear(alone.GetTransform().Forward(), ForwardAfter(50));

    GameObject& pool = GameObject::Create("Pool");
    pool.AddComponent<zk::RotateAroundPivotPool>().speed = 100;
    Seconds(1.0f, 0.05f);
    // It turned 100 degrees in this second, at the pool's speed; the slot it took before the pool
    // existed still counts.
    ExpectNear(pooled.GetTransform().Forward(), ForwardAfter(100));
    EXPECT_EQ(zk::RotateAroundPivotPool::Length(), 1);
}

// When the pool goes, the registry starts again with length 0 and capacity 32, while the old pivot
// is still enabled.
TEST_F(SpinTest, APivotDisabledAfterThePoolWentLeavesTheFreshRegistryAlone) {
    GameObject& pool = GameObject::Create("Pool");
    pool.AddComponent<zk::RotateAroundPivotPool>();
    GameObject& old = GameObject::Create("Old");
    old.AddComponent<zk::RotateAroundPivot>();
    engine::Destroy(&pool);
    Frames(1);
    EXPECT_EQ(zk::RotateAroundPivotPool::Length(), 0);
    EXPECT_EQ(zk::RotateAroundPivotPool::Capacity(), 32u);
    auto& fresh = GameObject::Create("Fresh").AddComponent<zk::RotateAroundPivot>();
    // The new pivot now has the same slot number that the old one was given.
    ASSERT_EQ(fresh.Slot(), 0);
    old.SetActive(false);  // it held slot 0 before the reset
    // Removal by slot number alone would throw out the new pivot; the entry must belong to the
    // pivot that leaves.
    EXPECT_EQ(zk::RotateAroundPivotPool::Length(), 1);
    EXPECT_EQ(zk::RotateAroundPivotPool::At(0), &fresh);
}

}  // namespace
