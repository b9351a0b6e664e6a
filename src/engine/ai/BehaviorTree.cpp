/*
 * Runs a task tree as a component, ticking its root once per Update until it returns something
 * other than Running. Tasks are taken from the external tree at Awake or on a later swap, and
 * woken at the first start. Status, the paused flag and a generation counter keep enabling,
 * stopping, restarting and swapping consistent, even when they happen during a tick.
 */
#include "engine/ai/BehaviorTree.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

namespace engine::ai {

BehaviorTree::~BehaviorTree() = default;

void BehaviorTree::TakeTasks() {
    m_Root = m_External ? m_External->TakeRoot() : nullptr;
    m_Blackboard = m_External ? m_External->Variables() : Blackboard{};
    if (m_Root) m_Root->ForEach([this](TreeTask& task) { task.m_Owner = this; });
}

void BehaviorTree::DestroyTasks() {
    if (m_Root) {
        m_Root->Abort();
        // Only tasks that got OnAwake get OnDestroy, in reverse order: visited A, B, C, they are
        // destroyed C, B, A.
        if (m_TasksAwoken) {
            std::vector<TreeTask*> tasks;
            m_Root->ForEach([&tasks](TreeTask& task) { tasks.push_back(&task); });
            for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) (*it)->OnDestroy();
        }
    }
    m_Root.reset();
    m_TasksAwoken = false;
    m_Status = TaskStatus::Inactive;
    m_Paused = false;
}

void BehaviorTree::StartTree() {
    StopTree();
    if (!m_Root) {
        // Without a tree there is nothing to run yet (a bot template gets its tree after instantiation).
        if (m_External)
            Log::Error("[ai] behaviour tree on '" + GetGameObject().Path() + "' has no tasks to run (tree '" +
                       m_External->Name() + "' built none)");
        return;
    }
    if (!m_TasksAwoken) {
        // Set before the loop, and cleared only with the tasks, so a restart does not wake them
        // twice.
        m_TasksAwoken = true;
        m_Root->ForEach([](TreeTask& task) { task.OnAwake(); });
    }
    m_Status = TaskStatus::Running;
}

void BehaviorTree::StopTree() {
    // Tells an Update in progress that the run it is ticking has ended.
    ++m_Generation;
    if (m_Root) m_Root->Abort();
    m_Status = TaskStatus::Inactive;
    m_Paused = false;
}

void BehaviorTree::SetExternalBehavior(std::shared_ptr<ExternalBehaviorTree> tree) {
    // Swapping now would destroy tasks whose Tick is still on the stack. The tree is parked until
    // Update has finished the tick; a later call in the same tick replaces it.
    if (m_Ticking) {
        m_PendingExternal = std::move(tree);
        m_HasPendingExternal = true;
        return;
    }
    // Read before DestroyTasks resets both fields. A paused or finished tree is not started by a
    // swap.
    const bool wasRunning = m_Status == TaskStatus::Running && !m_Paused;
    DestroyTasks();
    m_External = std::move(tree);
    // Before Awake the tasks are taken there, so that a tree set by a scene builder costs nothing twice.
    if (m_Awake) TakeTasks();
    if (wasRunning && IsActiveAndEnabled()) StartTree();
}

void BehaviorTree::EnableBehavior() {
    if (!Enabled()) {
        SetEnabled(true);  // OnEnable starts or resumes it
        return;
    }
    if (!IsActiveAndEnabled()) return;
    // A paused tree carries on where it was, a finished one starts over, and a running one is left
    // alone.
    if (m_Paused) {
        m_Paused = false;
    } else if (m_Status != TaskStatus::Running) {
        StartTree();
    }
}

void BehaviorTree::DisableBehavior(bool pause) {
    if (!Enabled()) {
        // Already off: a pause keeps nothing more, a stop forgets a paused state.
        if (!pause) StopTree();
        return;
    }
    // Raised only around SetEnabled for OnDisable to read, so a disable from elsewhere stops the
    // tree instead of pausing it.
    m_PauseOnDisable = pause;
    SetEnabled(false);
    m_PauseOnDisable = false;
}

void BehaviorTree::RestartBehavior() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("[ai] behaviour tree on '" + GetGameObject().Path() + "' is not enabled; not restarted");
        return;
    }
    StartTree();
}

void BehaviorTree::Awake() {
    m_Awake = true;
    TakeTasks();
}

void BehaviorTree::OnEnable() {
    if (m_Paused && !m_RestartWhenEnabled) {
        m_Paused = false;
        return;
    }
    StartTree();
}

void BehaviorTree::Update() {
    if (m_Status != TaskStatus::Running || m_Paused || !m_Root) return;
    const unsigned generation = m_Generation;
    m_Ticking = true;
    const TaskStatus status = m_Root->Tick();
    m_Ticking = false;
    // If the tick itself restarted the tree, the generation went from, say, 4 to 5, and the old
    // run's result must not overwrite the new Running status.
    if (generation == m_Generation && status != TaskStatus::Running) m_Status = status;
    if (m_HasPendingExternal) {
        // Cleared first, and with m_Ticking already false, so the call below swaps at once instead
        // of parking the tree again.
        m_HasPendingExternal = false;
        SetExternalBehavior(std::move(m_PendingExternal));
    }
}

void BehaviorTree::OnDisable() {
    // Only a running tree can pause; a finished one falls through to StopTree and starts afresh
    // when enabled.
    if (m_PauseOnDisable && m_Status == TaskStatus::Running) {
        m_Paused = true;
        return;
    }
    StopTree();
}

void BehaviorTree::OnDestroy() { DestroyTasks(); }

}  // namespace engine::ai
