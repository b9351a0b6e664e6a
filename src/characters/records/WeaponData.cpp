/*
 * Turns one catalogue entry into at most two inventory items, the weapon first.
 */
#include "characters/records/WeaponData.hpp"

namespace zk {

std::vector<engine::kit::ItemDefinitionAmount> NetworkWeaponData::LoadoutEntries(std::int32_t ammo) const {
    std::vector<engine::kit::ItemDefinitionAmount> entries;
    if (m_WeaponDefinition.m_ItemDefinition) entries.push_back(m_WeaponDefinition);
    // The amount kept in m_AmmoDefinition is ignored; an `ammo` of 0 still adds an entry.
    if (m_WithAmmo && m_AmmoDefinition.m_ItemDefinition)
        entries.push_back(engine::kit::ItemDefinitionAmount{m_AmmoDefinition.m_ItemDefinition, ammo});
    return entries;
}

}  // namespace zk
