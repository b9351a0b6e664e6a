#pragma once
// Tasks of a behaviour tree. A task runs when its parent ticks it: OnStart the first time (and again
// each time it is run anew), then OnUpdate each tick, which answers Success, Failure or Running; a task
// that answers Success or Failure ends (OnEnd) and its parent moves on, one that answers Running is
// ticked again on the next tick of its tree. In one tick the tree goes through as many tasks as answer
// at once, and stops at the first one that is running.
//
// Conditional and Action are the two leaf bases game code derives from; Sequence and Selector are the
// composites. Each task belongs to one tree owner (BehaviorTree.hpp), which calls OnAwake on every task
// the first time it starts and OnDestroy on every awoken task when its tasks are destroyed.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace engine::ai {

class BehaviorTree;
class Blackboard;

enum class TaskStatus { Inactive, Failure, Success, Running };

const char* TaskStatusName(TaskStatus status);

class TreeTask {
public:
    TreeTask() = default;
    virtual ~TreeTask() = default;
    TreeTask(const TreeTask&) = delete;
    TreeTask& operator=(const TreeTask&) = delete;

    // Once, when the owner's tree first starts; every task of the tree, parents before children.
    virtual void OnAwake() {}
    // Each time the task begins to run, before its first OnUpdate of that run.
    virtual void OnStart() {}
    // Each tick while it runs: Success, Failure or Running (Inactive counts as Failure).
    virtual TaskStatus OnUpdate() { return TaskStatus::Success; }
    // When a run ends: it answered Success or Failure, or the tree stopped it while it was running.
    virtual void OnEnd() {}
    // Once, when the owner's tasks are destroyed (the component goes or its tree is replaced), if
    // OnAwake ran; children before parents.
    virtual void OnDestroy() {}

    // The component that runs this task; valid from OnAwake on.
    [[nodiscard]] BehaviorTree& Owner() const { return *m_Owner; }
    [[nodiscard]] GameObject& GetGameObject() const;
    [[nodiscard]] Transform& GetTransform() const;
    [[nodiscard]] Blackboard& GetBlackboard() const;

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    // What the task answered last; Inactive before its first run and after it was stopped.
    [[nodiscard]] TaskStatus Status() const { return m_Status; }
    [[nodiscard]] bool IsRunning() const { return m_Running; }

    // This task, then those below it, depth first.
    virtual void ForEach(const std::function<void(TreeTask&)>& fn);

    // Tree plumbing: one tick of this task (start when needed, update, end when done).
    TaskStatus Tick();
    // Ends the task's run (running children first) without an answer; nothing when it is not running.
    virtual void Abort();

private:
    friend class BehaviorTree;
    BehaviorTree* m_Owner = nullptr;
    std::string m_Name;
    TaskStatus m_Status = TaskStatus::Inactive;
    bool m_Running = false;
};

// A check: usually answers Success or Failure at once.
class Conditional : public TreeTask {};

// Something the owner does: may run over many ticks.
class Action : public TreeTask {};

// A task with children, run in their order.
class Composite : public TreeTask {
public:
    // Appends a child; an empty pointer is refused with an error line (the composite is returned).
    TreeTask& Add(std::unique_ptr<TreeTask> child);
    template <typename T, typename... A>
    T& Add(A&&... args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *owned;
        Add(std::move(owned));
        return ref;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<TreeTask>>& Children() const { return m_Children; }

    void OnStart() override { m_Current = 0; }
    void ForEach(const std::function<void(TreeTask&)>& fn) override;
    void Abort() override;

protected:
    // Ticks children from the current one until one answers `stopOn` or Running; answers that, or the
    // other status when every child answered it.
    TaskStatus RunChildren(TaskStatus stopOn);

private:
    std::vector<std::unique_ptr<TreeTask>> m_Children;
    std::size_t m_Current = 0;
};

// Runs its children in order while they succeed: fails at the first failure, succeeds when all
// succeeded (an empty sequence succeeds).
class Sequence final : public Composite {
public:
    TaskStatus OnUpdate() override { return RunChildren(TaskStatus::Failure); }
};

// Tries its children in order until one succeeds: succeeds at the first success, fails when all failed
// (an empty selector fails).
class Selector final : public Composite {
public:
    TaskStatus OnUpdate() override { return RunChildren(TaskStatus::Success); }
};

// A selector that checks its children again from the first one on every tick: a child before the running
// one that now answers Running or Success takes over, and the running one is stopped (its OnEnd runs). Trees
// whose higher branches must break into a long action (an enemy heard while wandering) use it.
class ReactiveSelector final : public Composite {
public:
    TaskStatus OnUpdate() override;
};

// Builds a composite of type T from tasks: Make<Sequence>(std::make_unique<A>(), std::make_unique<B>()).
template <typename T, typename... Tasks>
std::unique_ptr<T> Make(Tasks&&... tasks) {
    auto composite = std::make_unique<T>();
    (composite->Add(std::forward<Tasks>(tasks)), ...);
    return composite;
}

}  // namespace engine::ai
