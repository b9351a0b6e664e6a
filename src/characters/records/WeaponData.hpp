#pragma once
// The designers' weapon catalogues: which networked weapon template (NetworkWeaponData) or display model
// (DumbWeaponData) belongs to a weapon and skin series. The contents are in src/content/WeaponCatalogue.
// The kit's item definitions of the networked entries (weapon and ammunition, with amounts) and the
// weapon template's root component join these records with the character-controller kit.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "characters/records/Weapon.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/items/ItemDefinition.hpp"
#include "heroes/DecimalText.hpp"
#include "heroes/DumbWeaponData.hpp"

namespace zk {

struct NetworkWeaponData {
    std::string m_AssetIndex;      // the weapon's definition id as decimal text
    engine::Vector3 m_Position{};  // local placement of the weapon model
    engine::Vector3 m_Rotation{};
    engine::kit::ItemDefinitionAmount m_WeaponDefinition;  // the kit's item of the weapon, with its amount
    engine::kit::ItemDefinitionAmount m_AmmoDefinition;    // its ammunition (no definition without ammunition)
    bool m_WithAmmo = false;                               // the weapon uses ammunition
    std::string m_AddressableKey;                          // the networked weapon template

    // What the weapon puts in an inventory: the weapon's entry, then, with ammunition, the ammunition's with
    // `ammo` as its amount (the weapon record's).
    [[nodiscard]] std::vector<engine::kit::ItemDefinitionAmount> LoadoutEntries(std::int32_t ammo) const;
};

struct NetworkWeaponDataSerieCollection {
    std::string m_Serie;  // skin series code, such as "SX"
    std::vector<NetworkWeaponData> m_Weapons;
};

struct DumbWeaponDataSerieCollection {
    std::string m_Serie;
    std::vector<DumbWeaponData> m_Weapons;
};

// The hub's designer list of these is read by nothing.
struct WeaponDefinition {
    std::string m_SkinSerie = kDefaultSkinSerie;
    std::int32_t m_Id = 0;
    engine::kit::ItemDefinitionAmount m_WeaponDefinition;
    engine::kit::ItemDefinitionAmount m_AmmoDefinition;
    bool m_WithAmmo = false;
    engine::Ref<engine::GameObject> m_WeaponObject;
};

// The user's map from series code to collection. A series listed twice is a set-up error: the first stays.
template <typename Collection>
std::map<std::string, Collection> WeaponSeriesBySerie(const std::vector<Collection>& collections) {
    std::map<std::string, Collection> bySerie;
    for (const Collection& c : collections)
        if (!bySerie.emplace(c.m_Serie, c).second)
            engine::Log::Error("[characters] weapon series \"" + c.m_Serie + "\" is listed twice; the first is kept");
    return bySerie;
}

// The first entry of the series' collection (an empty series meaning the default "SX") whose asset index,
// read as a decimal integer, is `number`: the definition id for networked entries, the asset code for
// display entries. nullptr when the series or the entry is missing. An entry whose index is not a decimal
// integer matches nothing (an error line names it).
template <typename Collection>
const auto* FindWeaponData(const std::map<std::string, Collection>& bySerie, const std::string& serie,
                           std::int32_t number) {
    using Entry = typename decltype(Collection::m_Weapons)::value_type;
    auto found = bySerie.find(serie.empty() ? std::string(kDefaultSkinSerie) : serie);
    if (found == bySerie.end()) return static_cast<const Entry*>(nullptr);
    for (const Entry& entry : found->second.m_Weapons) {
        std::optional<std::int32_t> index = Zentrik::TryParseInt32(entry.m_AssetIndex);
        if (!index) {
            engine::Log::Error("[characters] weapon series \"" + found->first + "\" has an entry with asset index \"" +
                               entry.m_AssetIndex + "\", not a decimal integer");
            continue;
        }
        if (*index == number) return &entry;
    }
    return static_cast<const Entry*>(nullptr);
}

}  // namespace zk
