/*
 * Builds task trees from an asset's builder, keeping at most one prepared tree until an owner
 * takes it.
 */
#include "engine/ai/ExternalBehaviorTree.hpp"

#include "engine/Log.hpp"

namespace engine::ai {

std::shared_ptr<ExternalBehaviorTree> ExternalBehaviorTree::Instantiate() const {
    auto copy = std::make_shared<ExternalBehaviorTree>(m_Name, m_Builder);
    copy->m_Variables = m_Variables;
    return copy;
}

std::unique_ptr<TreeTask> ExternalBehaviorTree::Build() const {
    std::unique_ptr<TreeTask> root = m_Builder ? m_Builder() : nullptr;
    if (!root) Log::Error("[ai] behaviour tree '" + m_Name + "' builds no tasks");
    return root;
}

bool ExternalBehaviorTree::Init() {
    if (!m_Prepared) m_Prepared = Build();
    return m_Prepared != nullptr;
}

std::unique_ptr<TreeTask> ExternalBehaviorTree::TakeRoot() {
    // The move leaves m_Prepared null, so the next call builds a new tree and Init can prepare one
    // again.
    if (m_Prepared) return std::move(m_Prepared);
    return Build();
}

}  // namespace engine::ai
