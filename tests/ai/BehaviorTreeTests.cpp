/*
 * Checks the behaviour tree runtime one frame at a time: composites, pausing, shared assets, tree
 * replacement, the blackboard and hearing. Most tests build trees of Scripted tasks, which note
 * their callbacks in a shared journal and answer from a fixed list. Bot loads such a tree and runs
 * its first frame, Frames moves it on, and Take returns and empties the journal. Each journal
 * expectation therefore covers exactly the callbacks since the previous Take, in order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/ai/CanHearObject.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::ai::Action;
using engine::ai::BehaviorTree;
using engine::ai::ExternalBehaviorTree;
using engine::ai::Make;
using engine::ai::Selector;
using engine::ai::Sequence;
using engine::ai::TaskStatus;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Journal = std::shared_ptr<std::vector<std::string>>;

// A task that writes its callbacks to a journal and answers from a script; the last answer repeats.
class Scripted final : public Action {
public:
    // The script needs at least one answer, because OnUpdate reads the front without checking.
    Scripted(std::string name, Journal journal, std::vector<TaskStatus> answers)
        : m_Journal(std::move(journal)), m_Answers(answers.begin(), answers.end()) {
        SetName(std::move(name));
    }
    void OnAwake() override { Note("awake"); }
    void OnStart() override { Note("start"); }
    // With {R, R, S} the first two updates answer Running and every later one Success, as the last
    // entry is never popped. The hook runs before the answer is read, so the task must stay alive
    // until this returns, even when the hook replaces its tree.
    TaskStatus OnUpdate() override {
        Note("update");
        if (onUpdate) onUpdate(*this);
        TaskStatus answer = m_Answers.front();
        if (m_Answers.size() > 1) m_Answers.pop_front();
        return answer;
    }
    void OnEnd() override { Note("end"); }
    void OnDestroy() override { Note("destroy"); }

    // Optional hook for tests that act from inside an update; it receives the task, and through it
    // the owning tree.
    std::function<void(Scripted&)> onUpdate;

private:
    void Note(const char* what) { m_Journal->push_back(Name() + " " + what); }
    // Shared ownership keeps the journal alive for tasks destroyed after the test class's own
    // members, for example during the base fixture's teardown.
    Journal m_Journal;
    std::deque<TaskStatus> m_Answers;
};

constexpr TaskStatus S = TaskStatus::Success;
constexpr TaskStatus F = TaskStatus::Failure;
constexpr TaskStatus R = TaskStatus::Running;

class BehaviorTreeTest : public testsupport::EngineFixture {
protected:
    // Each call makes a task with a fresh script, so a factory that runs twice yields tasks that
    // do not share their progress.
    std::unique_ptr<Scripted> Task(const std::string& name, std::vector<TaskStatus> answers) {
        return std::make_unique<Scripted>(name, m_Journal, std::move(answers));
    }

    // A bot object running `tree`, loaded in a scene; the first frame (Start) has run.
    BehaviorTree& Bot(std::shared_ptr<ExternalBehaviorTree> tree, const std::string& name = "Bot") {
        // Filled in by the scene callback, which must have run by the time LoadScene returns,
        // since the pointer is dereferenced right after.
        BehaviorTree* component = nullptr;
        LoadScene(name + "Scene", [&](engine::Scene& scene) {
            component = &scene.CreateGameObject(name).AddComponent<BehaviorTree>(std::move(tree));
        });
        return *component;
    }

    // Clears the vector in place; swapping in a new journal would leave existing tasks writing to
    // the old one.
    std::vector<std::string> Take() {
        auto lines = *m_Journal;
        m_Journal->clear();
        return lines;
    }

    Journal m_Journal = std::make_shared<std::vector<std::string>>();
};

TEST_F(BehaviorTreeTest, ASequenceSucceedsWhenEveryChildDoesInOneTick) {
    auto tree = std::make_shared<ExternalBehaviorTree>(
        "Patrol", [this] { return Make<Sequence>(Task("a", {S}), Task("b", {S})); });
    BehaviorTree& bot = Bot(tree);

    // The frame run by Bot is enough: both children succeed in that single tick.
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Success);
    // Both tasks awake before either starts, so awakening covers the whole tree first, while
    // start, update and end follow execution order.
    EXPECT_THAT(Take(),
                ElementsAre("a awake", "b awake", "a start", "a update", "a end", "b start", "b update", "b end"));
    Frames(2);
    EXPECT_TRUE(Take().empty()) << "a finished tree stays finished";
}

TEST_F(BehaviorTreeTest, ASequenceFailsAtItsFirstFailureAndIsRestartedFromItsRoot) {
    auto tree = std::make_shared<ExternalBehaviorTree>("Attack", [this] {
        // The first run takes F from "a" and never reaches "b"; the run after the restart takes S
        // and goes on.
        return Make<Sequence>(Task("a", {F, S}), Task("b", {S}));
    });
    BehaviorTree& bot = Bot(tree);
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Failure);
    EXPECT_THAT(Take(), ElementsAre("a awake", "b awake", "a start", "a update", "a end"));

    bot.RestartBehavior();
    // Both tasks would finish within one tick, so Running here shows that the restart has not
    // ticked the tree yet.
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Running);
    Frames(1);
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Success);
    EXPECT_THAT(Take(), ElementsAre("a start", "a update", "a end", "b start", "b update", "b end"))
        << "no second awake";
}

TEST_F(BehaviorTreeTest, ASelectorTriesItsChildrenAndResumesTheRunningOne) {
    auto tree = std::make_shared<ExternalBehaviorTree>("Find", [this] {
        return Make<Selector>(Task("near", {F}), Task("walk", {R, R, S}), Task("idle", {S}));
    });
    BehaviorTree& bot = Bot(tree);
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Running);
    // The first frame used up "near" and the first Running of "walk"; these two frames bring the
    // second Running and then Success.
    Frames(2);
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Success);
    // "near" is updated only once, as later ticks go straight to the running child, and "idle"
    // awakes but never starts.
    EXPECT_THAT(Take(), ElementsAre("near awake", "walk awake", "idle awake", "near start", "near update", "near end",
                                    "walk start", "walk update", "walk update", "walk update", "walk end"));
    EXPECT_EQ(bot.Root()->Status(), TaskStatus::Success);
}

TEST_F(BehaviorTreeTest, EmptyCompositesAnswerAtOnce) {
    // No child failed, so an empty sequence succeeds; below, no child succeeded, so an empty
    // selector fails.
    EXPECT_EQ(Bot(std::make_shared<ExternalBehaviorTree>("S", [] { return std::make_unique<Sequence>(); }), "A")
                  .ExecutionStatus(),
              TaskStatus::Success);
    EXPECT_EQ(Bot(std::make_shared<ExternalBehaviorTree>("F", [] { return std::make_unique<Selector>(); }), "B")
                  .ExecutionStatus(),
              TaskStatus::Failure);
}

TEST_F(BehaviorTreeTest, DisablingInPauseModeKeepsTheRunningTaskForTheNextEnable) {
    auto tree = std::make_shared<ExternalBehaviorTree>("Walk", [this] { return Make<Sequence>(Task("walk", {R})); });
    BehaviorTree& bot = Bot(tree);
    Take();

    bot.DisableBehavior(true);
    EXPECT_FALSE(bot.Enabled());
    EXPECT_TRUE(bot.IsPaused());
    // These frames must add nothing to the journal: the single update expected below belongs to
    // the frame after enabling.
    Frames(2);
    bot.EnableBehavior();
    Frames(1);
    EXPECT_FALSE(bot.IsPaused());
    EXPECT_THAT(Take(), ElementsAre("walk update")) << "resumed: no end, no new start";

    // A plain disable stops it: the next enable starts over.
    bot.DisableBehavior();
    bot.SetEnabled(true);
    Frames(1);
    // After a plain disable the task ends and starts anew, but does not awake again, as its
    // instance is kept.
    EXPECT_THAT(Take(), ElementsAre("walk end", "walk start", "walk update"));

    // Restart-when-enabled starts over even after a pause.
    bot.SetRestartWhenEnabled(true);
    bot.DisableBehavior(true);
    bot.EnableBehavior();
    Frames(1);
    // The paused task gets its end before the new start, so starts and ends stay paired even when
    // a pause is thrown away.
    EXPECT_THAT(Take(), ElementsAre("walk end", "walk start", "walk update"));
}

TEST_F(BehaviorTreeTest, DeactivatingTheObjectStopsTheTreeAndReactivatingStartsIt) {
    auto tree = std::make_shared<ExternalBehaviorTree>("Walk", [this] { return Make<Sequence>(Task("walk", {R})); });
    BehaviorTree& bot = Bot(tree);
    Take();
    bot.GetGameObject().SetActive(false);
    // The status drops as soon as the object is deactivated, without waiting for a frame.
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Inactive);
    // A frame passes while inactive; an update in it would show up as an extra line in the journal
    // below.
    Frames(1);
    bot.GetGameObject().SetActive(true);
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("walk end", "walk start", "walk update"));
}

TEST_F(BehaviorTreeTest, EachOwnerRunsItsOwnTasksAndBlackboard) {
    int builds = 0;
    auto asset = std::make_shared<ExternalBehaviorTree>("Bot", [this, &builds] {
        ++builds;
        return Make<Sequence>(Task("t", {R}));
    });
    // Set before Instantiate, because the second bot gets this default by way of the prepared
    // copy.
    asset->Variables().Set("Aggression", 0.5f);
    auto prepared = asset->Instantiate();
    EXPECT_FALSE(prepared->IsInitialized());
    ASSERT_TRUE(prepared->Init());
    // The repeated Init succeeds without calling the factory again, which the count of one
    // confirms.
    ASSERT_TRUE(prepared->Init());
    EXPECT_EQ(builds, 1);

    // The prepared tasks go to the first owner as they are; later owners get new ones.
    BehaviorTree* first = nullptr;
    BehaviorTree* second = nullptr;
    BehaviorTree* third = nullptr;
    LoadScene("Bots", [&](engine::Scene& scene) {
        first = &scene.CreateGameObject("First").AddComponent<BehaviorTree>(prepared);
        second = &scene.CreateGameObject("Second").AddComponent<BehaviorTree>(prepared);
        third = &scene.CreateGameObject("Third").AddComponent<BehaviorTree>(asset);
    });
    // One build came from Init and went to the first bot. The second bot builds from the emptied
    // prepared tree and the third from the asset, making three.
    EXPECT_EQ(builds, 3);
    // Giving its tasks away leaves the prepared tree uninitialized again.
    EXPECT_FALSE(prepared->IsInitialized());
    // Roots are checked for null first, since the comparisons below would say little about missing
    // trees.
    ASSERT_TRUE(first->Root() && second->Root() && third->Root());
    EXPECT_NE(first->Root(), second->Root());
    EXPECT_NE(second->Root(), third->Root());
    for (BehaviorTree* bot : {first, second, third}) EXPECT_EQ(bot->ExecutionStatus(), TaskStatus::Running);

    first->GetBlackboard().Set("Aggression", 1.0f);
    // The first bot's 1.0 must reach neither the second bot's blackboard nor the asset's
    // variables, which both still read 0.5.
    EXPECT_EQ(second->GetBlackboard().GetOr("Aggression", 0.0f), 0.5f) << "defaults, not another owner's values";
    EXPECT_EQ(asset->Variables().GetOr("Aggression", 0.0f), 0.5f);
}

TEST_F(BehaviorTreeTest, ReplacingTheTreeDestroysTheOldTasksAndRunsTheNewOnes) {
    auto oldTree = std::make_shared<ExternalBehaviorTree>(
        "Old", [this] { return Make<Sequence>(Task("old1", {R}), Task("old2", {S})); });
    BehaviorTree& bot = Bot(oldTree);
    EXPECT_TRUE(bot.HasExternalBehavior());
    Take();
    // The new root is a plain task; a tree does not need a composite at the top.
    bot.SetExternalBehavior(std::make_shared<ExternalBehaviorTree>("New", [this] { return Task("new", {S}); }));
    EXPECT_EQ(bot.ExternalBehavior()->Name(), "New");
    // The replacement is marked running at once, but its outcome comes only with the next frame.
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Running);
    Frames(1);
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Success);
    // Children are destroyed before their parents (the sequence journals nothing).
    EXPECT_THAT(Take(), ElementsAre("old1 end", "old2 destroy", "old1 destroy", "new awake", "new start", "new update",
                                    "new end"));

    // "new" has already finished, so destroying the component gives only its destroy line and no
    // second end.
    engine::Destroy(&bot);
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("new destroy"));
}

TEST_F(BehaviorTreeTest, ATaskMayStopOrReplaceItsOwnTreeWhileItRuns) {
    auto tree = std::make_shared<ExternalBehaviorTree>("Self", [this] {
        auto first = Task("first", {S});
        // The hook stops the tree, yet the task still returns Success; the stop has to win,
        // leaving the tree Inactive instead of moving on to "second".
        first->onUpdate = [](Scripted& self) { self.Owner().DisableBehavior(); };
        return Make<Sequence>(std::move(first), Task("second", {S}));
    });
    BehaviorTree& bot = Bot(tree);
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Inactive);
    EXPECT_THAT(Take(), ElementsAre("first awake", "second awake", "first start", "first update", "first end"))
        << "the run ends once, and the second task never starts";

    auto swap = std::make_shared<ExternalBehaviorTree>("Swap", [this] {
        auto task = Task("swapper", {R});
        // The hook is a member of the task being replaced, so the old task may be destroyed only
        // after its update has returned. The inner lambda's `this` is the fixture, not the task.
        task->onUpdate = [this](Scripted& self) {
            self.Owner().SetExternalBehavior(
                std::make_shared<ExternalBehaviorTree>("Next", [this] { return Task("next", {S}); }));
        };
        return task;
    });
    bot.SetExternalBehavior(swap);
    // The first half left the behaviour disabled, so setting a new tree is not enough to run it.
    bot.EnableBehavior();
    // Drops what the first swap journaled, including the awake of "swapper", so that only the
    // frame below is compared.
    Take();
    Frames(1);
    EXPECT_EQ(bot.ExternalBehavior()->Name(), "Next");
    // The new tree awakes in the frame of the swap, but its first start has to wait for a later
    // one.
    EXPECT_THAT(Take(), ElementsAre("swapper start", "swapper update", "swapper end", "swapper destroy", "next awake"));
}

TEST_F(BehaviorTreeTest, ATreeWithoutTasksSaysSoAndStaysInactive) {
    // The factory itself is present but returns null, which is reported as an error, unlike a bot
    // given no tree at all.
    BehaviorTree& bot = Bot(std::make_shared<ExternalBehaviorTree>("Broken", [] { return nullptr; }));
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Inactive);
    EXPECT_TRUE(Logged("behaviour tree 'Broken' builds no tasks"));
    EXPECT_TRUE(Logged("has no tasks to run"));
    Frames(1);

    // No tree yet is no fault: the tree is set later, and runs once it is enabled.
    const auto errors = Errors().size();
    BehaviorTree& empty = Bot(nullptr, "Empty");
    EXPECT_FALSE(empty.HasExternalBehavior());
    EXPECT_EQ(empty.ExecutionStatus(), TaskStatus::Inactive);
    EXPECT_EQ(Errors().size(), errors);
    // Disabled first, so that setting the tree leaves it Inactive until EnableBehavior is called.
    empty.DisableBehavior();
    empty.SetExternalBehavior(std::make_shared<ExternalBehaviorTree>("Late", [this] { return Task("late", {R}); }));
    EXPECT_EQ(empty.ExecutionStatus(), TaskStatus::Inactive);
    empty.EnableBehavior();
    Frames(1);
    EXPECT_EQ(empty.ExecutionStatus(), TaskStatus::Running);
    EXPECT_THAT(Take(), ElementsAre("late awake", "late start", "late update"));
}

TEST_F(BehaviorTreeTest, TheBlackboardHoldsNamedValues) {
    engine::ai::Blackboard board;
    board.Set("Target", engine::Vector3{1, 2, 3});
    board.Set("Count", 3);
    board.Set("Name", std::string("Bot"));
    EXPECT_EQ(board.Get<engine::Vector3>("Target"), (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(board.GetOr("Count", 0), 3);
    // A missing name and a wrong type both read as nothing, but only the wrong type, checked next,
    // writes an error.
    EXPECT_FALSE(board.Get<float>("Missing"));
    EXPECT_TRUE(Errors().empty()) << "a missing value is no error";
    EXPECT_FALSE(board.Get<float>("Count"));
    EXPECT_TRUE(Logged("blackboard value 'Count' is a int, not a float"));
    board.Set("Count", 2.5f);  // a new type replaces the old
    EXPECT_EQ(board.GetOr("Count", 0.0f), 2.5f);
    EXPECT_TRUE(board.Erase("Name"));
    EXPECT_FALSE(board.Erase("Name"));
    // Three names were set and "Name" was erased; giving "Count" a new type replaced its entry
    // instead of adding one.
    EXPECT_EQ(board.Size(), 2u);

    EmptyScene();
    GameObject& enemy = GameObject::Create("Enemy");
    board.Set("Enemy", Ref<GameObject>(&enemy));
    engine::Destroy(&enemy);
    Frames(1);
    // The outer check proves that the entry is still on the board; the line below looks at the
    // reference inside it, which the destruction has emptied.
    ASSERT_TRUE(board.Get<Ref<GameObject>>("Enemy"));
    EXPECT_FALSE(*board.Get<Ref<GameObject>>("Enemy")) << "a destroyed object reads as nothing";
}

TEST_F(BehaviorTreeTest, CanHearObjectHearsTheNearestLiveEnemyInRange) {
    auto tree = std::make_shared<ExternalBehaviorTree>("Hear", [] {
        auto hear = std::make_unique<engine::ai::CanHearObject>();
        // With the bot left at its default position, the enemies below stand 12, 6 and 3 away, so
        // only "Far" is outside this radius.
        hear->m_HearingRadius = 10;
        hear->m_ReturnedObject = "Heard";
        return Make<Sequence>(std::move(hear));
    });
    BehaviorTree& bot = Bot(tree);
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Failure) << "no enemy yet";

    // Fetches the bot's live task, so that enemies and filter are set on the instance that
    // actually runs.
    auto* hear = bot.FindTask<engine::ai::CanHearObject>();
    ASSERT_NE(hear, nullptr);
    EXPECT_EQ(bot.FindTasks<engine::ai::CanHearObject>().size(), 1u);
    GameObject& far = GameObject::Create("Far");
    far.GetTransform().SetPosition({0, 0, 12});
    GameObject& near = GameObject::Create("Near");
    near.GetTransform().SetPosition({0, 0, 6});
    GameObject& nearest = GameObject::Create("Nearest");
    nearest.GetTransform().SetPosition({3, 0, 0});
    // Five additions leave three enemies: the repeated "Near" and the null are ignored. The cast
    // gives the list a single element type, which a bare nullptr would prevent.
    for (GameObject* g : {&far, &near, &nearest, &near, static_cast<GameObject*>(nullptr)}) hear->AddEnemy(g);
    EXPECT_EQ(hear->Enemies().size(), 3u);

    // Runs one fresh check and names its result. The restart is needed because a finished tree
    // stays finished, and the status is tested along with the blackboard so that an object left
    // from an earlier success does not count as heard.
    auto heard = [&bot] {
        bot.RestartBehavior();
        engine::Engine::Current().Step(1.0f / 60);
        auto ref = bot.GetBlackboard().GetOr("Heard", Ref<GameObject>());
        return bot.ExecutionStatus() == TaskStatus::Success && ref ? ref->Name() : std::string("nothing");
    };
    EXPECT_EQ(heard(), "Nearest");
    // An inactive enemy is passed over although it is closest, so the next one in range, at 6, is
    // heard.
    nearest.SetActive(false);
    EXPECT_EQ(heard(), "Near");
    // A filter leaves out the enemies it refuses (the bots hear only living ones).
    hear->m_Filter = [](const GameObject& enemy) { return enemy.Name() != "Near"; };
    // "Nearest" is inactive, "Near" is refused and "Far" is out of range, so no candidate is left.
    EXPECT_EQ(heard(), "nothing");
    // The enemy is destroyed without being taken off the task's list, so the next check has to
    // cope with an entry whose object has gone.
    engine::Destroy(&near);
    Frames(1);
    EXPECT_EQ(heard(), "nothing");
}

TEST_F(BehaviorTreeTest, AReactiveSelectorLetsAHigherChildBreakIntoTheRunningOne) {
    auto tree = std::make_shared<ExternalBehaviorTree>("Bot", [this] {
        // The load frame and the next one read F from "enemy", letting "wander" run; the third
        // reads S. The final F is never reached in this test.
        return Make<engine::ai::ReactiveSelector>(Task("enemy", {F, F, S, F}), Task("wander", {R}));
    });
    BehaviorTree& bot = Bot(tree);
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Running);
    Frames(1);
    EXPECT_THAT(Take(),
                ElementsAre("enemy awake", "wander awake", "enemy start", "enemy update", "enemy end", "wander start",
                            "wander update", "enemy start", "enemy update", "enemy end", "wander update"))
        << "the running child is resumed after the higher one is checked again";
    Frames(1);
    EXPECT_EQ(bot.ExecutionStatus(), TaskStatus::Success);
    // "wander" gets its end without another update, since the higher child settles the selector
    // before the running one is resumed.
    EXPECT_THAT(Take(), ElementsAre("enemy start", "enemy update", "enemy end", "wander end"))
        << "the higher child's success ends the running one";
}

}  // namespace
