#pragma once
// The bot agent of the kit's AI add-on, as a stub: it announces itself when it starts
// ("OnDeathmatchAgentStarted"(GameObject* agent, ai::BehaviorTree* tree), global) and takes the weapons
// of the character's inventory when told to. What a bot does with them is its behaviour tree's.
#include <vector>

#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace engine::ai {
class BehaviorTree;
}

namespace engine::kit {

class UsableItem;

class DeathmatchAgent final : public Behaviour {
public:
    // The bot's tree; the one on the object when not set.
    Ref<ai::BehaviorTree> m_BehaviorTree;

    // Takes the usable items registered with the character's inventory, in registration order.
    void InitializeWeapons();
    [[nodiscard]] bool WeaponsInitialized() const { return m_WeaponsInitialized; }
    [[nodiscard]] std::vector<UsableItem*> AvailableWeapons() const;

protected:
    // Before the first frame: announces the agent.
    void Start() override;

private:
    std::vector<Ref<UsableItem>> m_Weapons;
    bool m_WeaponsInitialized = false;
};

}  // namespace engine::kit
