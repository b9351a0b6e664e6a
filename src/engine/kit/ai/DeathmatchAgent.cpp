#include "engine/kit/ai/DeathmatchAgent.hpp"

#include "engine/GameObject.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/KitLog.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/kit/items/UsableItem.hpp"

namespace engine::kit {

void DeathmatchAgent::InitializeWeapons() {
    m_Weapons.clear();
    if (const auto* inventory = GetComponentInParent<Inventory>())
        for (Item* item : inventory->Items())
            if (auto* usable = dynamic_cast<UsableItem*>(item)) m_Weapons.emplace_back(usable);
    m_WeaponsInitialized = true;
}

std::vector<UsableItem*> DeathmatchAgent::AvailableWeapons() const {
    std::vector<UsableItem*> out;
    for (const Ref<UsableItem>& weapon : m_Weapons)
        if (UsableItem* usable = weapon.Get()) out.push_back(usable);
    return out;
}

void DeathmatchAgent::Start() {
    if (!m_BehaviorTree) m_BehaviorTree = GetComponent<ai::BehaviorTree>();
    detail::RaiseGlobal(&GetGameObject(), events::OnDeathmatchAgentStarted,
                                                        &GetGameObject(), m_BehaviorTree.Get());
}

}  // namespace engine::kit
