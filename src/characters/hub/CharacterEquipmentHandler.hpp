#pragma once
// Keeps the hub's selected weapon in step with the kit's equipped item: when the kit is about to equip an
// item ("OnAbilityWillEquipItem"), once the weapons are loaded, the record's weapon of the item's slot (its
// UI monitor id) becomes the selected weapon, the one the hit reports name; a later equip replaces one still
// waiting. Main thread only.
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"

namespace engine::kit {
class Item;
}

namespace zk {

class CharacterManager;

class CharacterEquipmentHandler : public engine::Behaviour {
protected:
    // Creation, once: listens to the character's "OnAbilityWillEquipItem".
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::EventToken m_EquipToken = 0;
    engine::RoutineId m_Pending = 0;
};

}  // namespace zk
