/*
 * Adds the component and fills in what the root already carries; the lookup happens once, so
 * inventory and locomotion must be there before the call.
 */
#include "characters/weapons/MeleeThrowable.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/items/Inventory.hpp"

namespace zk {

MeleeThrowable& AttachMeleeThrowable(engine::GameObject& root) {
    auto& parts = root.AddComponent<MeleeThrowable>();
    parts.m_Inventory = root.GetComponent<engine::kit::Inventory>();
    parts.m_Locomotion = root.GetComponent<engine::kit::CharacterLocomotion>();
    return parts;
}

}  // namespace zk
