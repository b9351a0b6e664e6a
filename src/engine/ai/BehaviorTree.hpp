#pragma once
// The behaviour tree component: runs one owner's tasks, built from its tree asset (the external tree),
// ticking the root once per frame in its Update while the tree runs.
//
// Execution: a tree is Inactive (not started, or stopped), Running (possibly paused), or done with the
// root's Success or Failure; a done tree stays done until it is started again.
// - Enabling the component (or its object) starts the tree from its root, except that a paused tree
//   resumes where it was; with restart-when-enabled set, every enable starts over from the root.
// - Disabling the component (or its object) stops the tree: running tasks end. DisableBehavior(true)
//   disables it in pause mode instead: the running tasks are kept, and the next enable resumes them.
// Main thread only.
#include <memory>
#include <vector>

#include "engine/Component.hpp"
#include "engine/ai/Blackboard.hpp"
#include "engine/ai/ExternalBehaviorTree.hpp"
#include "engine/ai/TreeTask.hpp"

namespace engine::ai {

class BehaviorTree final : public Behaviour {
public:
    BehaviorTree() = default;
    explicit BehaviorTree(std::shared_ptr<ExternalBehaviorTree> tree) : m_External(std::move(tree)) {}
    ~BehaviorTree() override;

    [[nodiscard]] const std::shared_ptr<ExternalBehaviorTree>& ExternalBehavior() const { return m_External; }
    [[nodiscard]] bool HasExternalBehavior() const { return m_External != nullptr; }
    // Gives the component a tree asset: the tasks of the previous one are destroyed and this owner's
    // tasks are taken from the new one; a running tree starts over with them. nullptr leaves no tree.
    void SetExternalBehavior(std::shared_ptr<ExternalBehaviorTree> tree);

    // Enables the component and starts the tree (or resumes it when paused).
    void EnableBehavior();
    // Disables the component: the tree stops, or with pause keeps its running tasks for the next enable.
    void DisableBehavior(bool pause = false);
    // Stops the tree and starts it from its root now (the component must be enabled and active).
    void RestartBehavior();

    [[nodiscard]] TaskStatus ExecutionStatus() const { return m_Status; }
    [[nodiscard]] bool IsPaused() const { return m_Paused; }
    [[nodiscard]] bool RestartWhenEnabled() const { return m_RestartWhenEnabled; }
    void SetRestartWhenEnabled(bool restart) { m_RestartWhenEnabled = restart; }

    Blackboard& GetBlackboard() { return m_Blackboard; }
    [[nodiscard]] TreeTask* Root() const { return m_Root.get(); }

    // The first task of type T in the tree, depth first; nullptr when there is none.
    template <typename T>
    [[nodiscard]] T* FindTask() const {
        T* found = nullptr;
        if (m_Root)
            m_Root->ForEach([&found](TreeTask& task) {
                if (!found) found = dynamic_cast<T*>(&task);
            });
        return found;
    }
    template <typename T>
    [[nodiscard]] std::vector<T*> FindTasks() const {
        std::vector<T*> found;
        if (m_Root)
            m_Root->ForEach([&found](TreeTask& task) {
                if (T* t = dynamic_cast<T*>(&task)) found.push_back(t);
            });
        return found;
    }

protected:
    // Once, when the object is first active: takes this owner's tasks from the tree asset.
    void Awake() override;
    // Each time it becomes enabled and active: starts the tree, or resumes it when paused.
    void OnEnable() override;
    // Every frame while enabled: one tick of the root while the tree runs.
    void Update() override;
    // When disabled or deactivated: stops the tree, unless disabled in pause mode.
    void OnDisable() override;
    // Once, when destroyed: the tasks get OnDestroy.
    void OnDestroy() override;

private:
    void TakeTasks();
    void DestroyTasks();
    void StartTree();
    void StopTree();

    std::shared_ptr<ExternalBehaviorTree> m_External;
    // A tree set by one of its own tasks during a tick: swapped in once the tick is over.
    std::shared_ptr<ExternalBehaviorTree> m_PendingExternal;
    bool m_HasPendingExternal = false;
    std::unique_ptr<TreeTask> m_Root;
    Blackboard m_Blackboard;
    TaskStatus m_Status = TaskStatus::Inactive;
    bool m_Awake = false;
    bool m_TasksAwoken = false;
    bool m_Ticking = false;
    // Counts stops, so that a tick that stopped or restarted its own tree does not overwrite the outcome.
    unsigned m_Generation = 0;
    bool m_Paused = false;
    bool m_PauseOnDisable = false;
    bool m_RestartWhenEnabled = false;
};

}  // namespace engine::ai
