#pragma once
// Item definitions: what an item is (a weapon, its ammunition), shared by reference between the loadouts,
// the inventory and the item objects. An inventory counts amounts per definition, told apart by m_ID.
#include <limits>
#include <memory>
#include <string>

namespace engine::kit {

struct ItemDefinition {
    int m_ID = -1;  // -1: not set (refused by the inventory)
    std::string m_Name;
    // The most an inventory holds of it.
    int m_Capacity = std::numeric_limits<int>::max();
};

// A definition with an amount: a loadout entry, a pick-up.
struct ItemDefinitionAmount {
    std::shared_ptr<ItemDefinition> m_ItemDefinition;
    int m_Amount = 1;
};

}  // namespace engine::kit
