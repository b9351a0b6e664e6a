#pragma once
// A pool of prepared bot behaviour trees: made and initialised when the component is created, one handed to
// each new bot. An empty pool makes a new tree from the last asset given (or the default bot tree).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.hpp"
#include "engine/ai/ExternalBehaviorTree.hpp"

namespace zk {

class ExternalTreePool : public engine::Behaviour {
public:
    // Designer-set.
    std::shared_ptr<engine::ai::ExternalBehaviorTree> externalBehaviorTree;
    std::int32_t m_CharacterCount = 33;

    static inline std::vector<std::shared_ptr<engine::ai::ExternalBehaviorTree>> ExternalPool;

    // The first prepared tree, removed from the pool; never null.
    static std::shared_ptr<engine::ai::ExternalBehaviorTree> GetBehavior();

    // The asset the pool makes its trees from: the designer's, else the kit's deathmatch bot tree.
    [[nodiscard]] std::shared_ptr<engine::ai::ExternalBehaviorTree> Asset() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // The asset of the last pool created, for the trees made when the pool has run out.
    static inline std::shared_ptr<engine::ai::ExternalBehaviorTree> s_LastAsset;
};

}  // namespace zk
