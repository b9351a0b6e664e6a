/*
 * Builds the table from weapon name to template path once, in the constructor, and uses it in
 * OnEnable to rewrite the keys of the listed records. The records are shared objects, so the new
 * key is visible to everyone holding them.
 */
#include "framework/ScriptableKeyAddressable.hpp"

#include <array>
#include <string_view>

#include "engine/Log.hpp"

namespace zk {

namespace {

// Series "S0" has no weapons 12, 14, 15 and 21, and writes "Crossbow" where "SX" writes "CrossBow".
constexpr std::array<std::string_view, 42> kWeaponAssetNames = {
    "SX_00_AssaultRifle", "SX_01_Bazookah",   "SX_02_ChemicalGun",  "SX_03_CrossBow",     "SX_04_ElectricGun",
    "SX_05_FlameThrower", "SX_06_GravityGun", "SX_07_Grenade",      "SX_08_HMG",          "SX_09_HuntingRifle",
    "SX_10_IceGun",       "SX_11_Knife",      "SX_12_MiniGun",      "SX_13_Pistol",       "SX_14_RailGun",
    "SX_15_SawGun",       "SX_16_ShotGun",    "SX_17_SMG",          "SX_18_SmokeGrenade", "SX_19_SniperRifle",
    "SX_20_TommyGun",     "SX_21_Revolver",   "SX_22_Kar94",        "S0_00_AssaultRifle", "S0_01_Bazookah",
    "S0_02_ChemicalGun",  "S0_03_Crossbow",   "S0_04_ElectricGun",  "S0_05_FlameThrower", "S0_06_GravityGun",
    "S0_07_Grenade",      "S0_08_HMG",        "S0_09_HuntingRifle", "S0_10_IceGun",       "S0_11_Knife",
    "S0_13_Pistol",       "S0_16_ShotGun",    "S0_17_SMG",          "S0_18_SmokeGrenade", "S0_19_SniperRifle",
    "S0_20_TommyGun",     "S0_22_Kar94",
};

}  // namespace

ScriptableKeyAddressable::ScriptableKeyAddressable() {
    for (std::string_view name : kWeaponAssetNames) {
        const std::string key(name);
        // The first two characters of the name are its series and become the subfolder:
        // "S0_03_Crossbow" maps to "Weapons/S0/S0_03_Crossbow". A name added to the list must keep
        // that two-character prefix.
        dictionary.emplace(key, std::string(kTemplateFolder) + key.substr(0, 2) + "/" + key + kTemplateExtension);
    }
}

void ScriptableKeyAddressable::OnEnable() {
    const std::string folder(kTemplateFolder);
    for (const std::shared_ptr<DumbWeaponData>& record : m_DumbWeaponData) {
        if (!record) continue;
        auto it = dictionary.find(record->m_Name);
        if (it == dictionary.end()) {
            engine::Log::Error("[sprites] the weapon display record '" + record->m_Name +
                               "' is not in the key table; it keeps its key '" + record->m_AddressableKey + "'");
            continue;
        }
        // Swaps the leading folder for the display one: "Weapons/SX/SX_07_Grenade" loses its first
        // 8 characters and becomes "Dumb/SX/SX_07_Grenade". This relies on table values starting
        // with kTemplateFolder, as the constructor writes them.
        record->m_AddressableKey = kDumbFolder + it->second.substr(folder.size());
    }
}

}  // namespace zk
