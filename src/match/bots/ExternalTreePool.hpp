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

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace zk
