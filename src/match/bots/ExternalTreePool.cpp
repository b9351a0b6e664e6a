#include "match/bots/ExternalTreePool.hpp"

#include <string>

#include "engine/Log.hpp"
#include "engine/kit/ai/bots/BotTrees.hpp"

namespace zk {

namespace {
std::shared_ptr<engine::ai::ExternalBehaviorTree> Prepared(const engine::ai::ExternalBehaviorTree& asset) {
    auto tree = asset.Instantiate();
    tree->Init();
    return tree;
}
}  // namespace

std::shared_ptr<engine::ai::ExternalBehaviorTree> ExternalTreePool::Asset() const {
    return externalBehaviorTree ? externalBehaviorTree : engine::kit::DeathmatchBotTree();
}

std::shared_ptr<engine::ai::ExternalBehaviorTree> ExternalTreePool::GetBehavior() {
    if (!ExternalPool.empty()) {
        auto tree = std::move(ExternalPool.front());
        ExternalPool.erase(ExternalPool.begin());
        return tree;
    }
    // More bots than prepared trees (or no pool in the scene): this bot still gets a tree of its own.
    if (!s_LastAsset) s_LastAsset = engine::kit::DeathmatchBotTree();
    engine::Log::Warning("[bots] the bot tree pool is empty: a new '" + s_LastAsset->Name() + "' tree is made");
    return Prepared(*s_LastAsset);
}

// Creation: prepares m_CharacterCount trees of the asset.
void ExternalTreePool::Awake() {
    s_LastAsset = Asset();
    for (std::int32_t i = 0; i < m_CharacterCount; ++i) ExternalPool.push_back(Prepared(*s_LastAsset));
}

// Destruction: the trees no bot took go with the pool.
void ExternalTreePool::OnDestroy() { ExternalPool.clear(); }

}  // namespace zk
