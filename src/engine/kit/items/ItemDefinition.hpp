#pragma once
// Item definitions: what an item is (a weapon, its ammunition), shared by reference between the loadouts,
// the inventory and the item objects. An inventory counts amounts per definition, told apart by m_ID.
#include <limits>
#include <memory>
#include <string>

#include "engine/Templates.hpp"

namespace engine::kit {

struct ItemDefinition {
    int m_ID = -1;  // -1: not set (refused by the inventory)
    std::string m_Name;
    // The most an inventory holds of it.
    int m_Capacity = std::numeric_limits<int>::max();
    // What an inventory leaves in the world when it removes the item with its drop flag (a pick-up carrying
    // the amount removed, items/DroppedItem.hpp); unset: nothing is dropped.
    TemplateRef m_DropPrefab{};
};

// A definition with an amount: a loadout entry, a pick-up.
struct ItemDefinitionAmount {
    std::shared_ptr<ItemDefinition> m_ItemDefinition;
    int m_Amount = 1;
};

}  // namespace engine::kit
