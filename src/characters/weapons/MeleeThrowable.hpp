#pragma once
// What a character that throws its melee weapon is made of, in one place: its inventory and locomotion, the
// melee item, the throwable item and the throwable's use (the kit's throwable item). It does nothing by itself;
// whoever needs those parts reads them here. AttachMeleeThrowable puts it on a character with the character's
// own inventory and locomotion; the items are the template's (unset on the catalogue's characters, which throw
// nothing).
#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace engine::kit {
class CharacterLocomotion;
class Inventory;
class Item;
class ThrowableItem;
}  // namespace engine::kit

namespace zk {

class MeleeThrowable : public engine::Behaviour {
public:
    // --- Designer-set.
    engine::Ref<engine::kit::Inventory> m_Inventory;
    engine::Ref<engine::kit::Item> m_MeleeItem;
    engine::Ref<engine::kit::Item> m_ThrowableItem;
    engine::Ref<engine::kit::ThrowableItem> m_ThrowableItemAction;
    engine::Ref<engine::kit::CharacterLocomotion> m_Locomotion;
};

// Adds it to the character's root, naming the root's inventory and locomotion.
MeleeThrowable& AttachMeleeThrowable(engine::GameObject& root);

}  // namespace zk
