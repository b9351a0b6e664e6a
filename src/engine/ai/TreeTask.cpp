/*
 * Drives the run of each task and passes ticks down through composites. Tick calls a task's
 * OnUpdate, which in a composite ticks the children in turn, so one call at the root walks the
 * tree. A task may stop its own tree from inside that walk, so the running flag is tested again
 * after each call down.
 */
#include "engine/ai/TreeTask.hpp"

#include "engine/Log.hpp"
#include "engine/ai/BehaviorTree.hpp"

namespace engine::ai {

const char* TaskStatusName(TaskStatus status) {
    switch (status) {
        case TaskStatus::Inactive:
            return "Inactive";
        case TaskStatus::Failure:
            return "Failure";
        case TaskStatus::Success:
            return "Success";
        case TaskStatus::Running:
            return "Running";
    }
    return "Inactive";
}

GameObject& TreeTask::GetGameObject() const { return m_Owner->GetGameObject(); }
Transform& TreeTask::GetTransform() const { return m_Owner->GetTransform(); }
Blackboard& TreeTask::GetBlackboard() const { return m_Owner->GetBlackboard(); }

void TreeTask::ForEach(const std::function<void(TreeTask&)>& fn) { fn(*this); }

TaskStatus TreeTask::Tick() {
    if (!m_Running) {
        m_Running = true;
        OnStart();
    }
    TaskStatus status = OnUpdate();
    // Stopped by its own update (its tree was disabled or restarted): Abort has ended the run.
    if (!m_Running) return TaskStatus::Inactive;
    if (status == TaskStatus::Inactive) status = TaskStatus::Failure;
    m_Status = status;
    if (status != TaskStatus::Running) {
        m_Running = false;
        OnEnd();
    }
    return status;
}

void TreeTask::Abort() {
    if (!m_Running) return;
    // Cleared before OnEnd, so an Abort made from inside OnEnd returns at once and the task does
    // not end twice.
    m_Running = false;
    m_Status = TaskStatus::Inactive;
    OnEnd();
}

TreeTask& Composite::Add(std::unique_ptr<TreeTask> child) {
    if (!child) {
        Log::Error("[ai] a composite was given no task; nothing is added");
        return *this;
    }
    m_Children.push_back(std::move(child));
    return *m_Children.back();
}

void Composite::ForEach(const std::function<void(TreeTask&)>& fn) {
    fn(*this);
    for (auto& child : m_Children) child->ForEach(fn);
}

void Composite::Abort() {
    // Asked of every child, not just the current one; those that are not running ignore it.
    for (auto& child : m_Children) child->Abort();
    TreeTask::Abort();
}

TaskStatus Composite::RunChildren(TaskStatus stopOn) {
    // A sequence stops on Failure and so ends in Success; a selector is the reverse.
    const TaskStatus allAnswered = stopOn == TaskStatus::Failure ? TaskStatus::Success : TaskStatus::Failure;
    // m_Current outlasts the tick: if the first of three children succeeded and the second is
    // running, the next tick begins at the second.
    while (m_Current < m_Children.size()) {
        const TaskStatus status = m_Children[m_Current]->Tick();
        if (!IsRunning()) return TaskStatus::Inactive;  // the tree was stopped from inside the child
        if (status == TaskStatus::Running || status == stopOn) return status;
        ++m_Current;
    }
    return allAnswered;
}

TaskStatus ReactiveSelector::OnUpdate() {
    const auto& children = Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const TaskStatus status = children[i]->Tick();
        if (!IsRunning()) return TaskStatus::Inactive;  // the tree was stopped from inside the child
        if (status != TaskStatus::Running && status != TaskStatus::Success) continue;
        // A later child may still be running from an earlier tick and must end before this one
        // takes over.
        for (std::size_t later = i + 1; later < children.size(); ++later) children[later]->Abort();
        return status;
    }
    return TaskStatus::Failure;
}

}  // namespace engine::ai
