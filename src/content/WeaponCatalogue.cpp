// Series "SX" (the default art) has every weapon, 00 to 22; series "S0" lacks 12, 14, 15 and 21 and spells
// its crossbow "Crossbow". Keys: "Weapons/<series>/<name>" for the networked templates and
// "Dumb/<series>/<name>" for the display models (the key the lobby's key table writes). Only the knife (11)
// uses no ammunition.
//
// The kit's item definitions: one per weapon, shared by both series, with the weapon's number as its id and its
// name without the series prefix ("AssaultRifle"); and one ammunition definition per weapon that uses ammunition,
// id 100 + the weapon's number, named after it ("AssaultRifleAmmo"). A loadout holds one of a weapon.
#include "content/WeaponCatalogue.hpp"

#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace content {

namespace {

struct WeaponName {
    const char* index;
    const char* name;  // "<series>_<index>_<weapon>"
};

constexpr WeaponName kSX[] = {
    {"00", "SX_00_AssaultRifle"}, {"01", "SX_01_Bazookah"},    {"02", "SX_02_ChemicalGun"},
    {"03", "SX_03_CrossBow"},     {"04", "SX_04_ElectricGun"}, {"05", "SX_05_FlameThrower"},
    {"06", "SX_06_GravityGun"},   {"07", "SX_07_Grenade"},     {"08", "SX_08_HMG"},
    {"09", "SX_09_HuntingRifle"}, {"10", "SX_10_IceGun"},      {"11", "SX_11_Knife"},
    {"12", "SX_12_MiniGun"},      {"13", "SX_13_Pistol"},      {"14", "SX_14_RailGun"},
    {"15", "SX_15_SawGun"},       {"16", "SX_16_ShotGun"},     {"17", "SX_17_SMG"},
    {"18", "SX_18_SmokeGrenade"}, {"19", "SX_19_SniperRifle"}, {"20", "SX_20_TommyGun"},
    {"21", "SX_21_Revolver"},     {"22", "SX_22_Kar94"},
};

constexpr WeaponName kS0[] = {
    {"00", "S0_00_AssaultRifle"}, {"01", "S0_01_Bazookah"},    {"02", "S0_02_ChemicalGun"},
    {"03", "S0_03_Crossbow"},     {"04", "S0_04_ElectricGun"}, {"05", "S0_05_FlameThrower"},
    {"06", "S0_06_GravityGun"},   {"07", "S0_07_Grenade"},     {"08", "S0_08_HMG"},
    {"09", "S0_09_HuntingRifle"}, {"10", "S0_10_IceGun"},      {"11", "S0_11_Knife"},
    {"13", "S0_13_Pistol"},       {"16", "S0_16_ShotGun"},     {"17", "S0_17_SMG"},
    {"18", "S0_18_SmokeGrenade"}, {"19", "S0_19_SniperRifle"}, {"20", "S0_20_TommyGun"},
    {"22", "S0_22_Kar94"},
};

struct Series {
    const char* serie;
    const WeaponName* first;
    const WeaponName* last;
};

constexpr Series kSeries[] = {{"SX", std::begin(kSX), std::end(kSX)}, {"S0", std::begin(kS0), std::end(kS0)}};

constexpr const char* kKnife = "11";
constexpr int kAmmoIdBase = 100;

struct KitDefinitions {
    std::shared_ptr<engine::kit::ItemDefinition> weapon;
    std::shared_ptr<engine::kit::ItemDefinition> ammo;  // none for the knife
};

// The weapon's definitions, made once per process and shared by every entry of the weapon.
const KitDefinitions& DefinitionsOf(const WeaponName& w) {
    static std::map<std::string, KitDefinitions> made;
    auto [at, fresh] = made.try_emplace(w.index);
    if (!fresh) return at->second;
    const int number = std::stoi(w.index);
    const std::string name = std::string(w.name).substr(6);  // "SX_00_AssaultRifle" -> "AssaultRifle"
    at->second.weapon = std::make_shared<engine::kit::ItemDefinition>();
    at->second.weapon->m_ID = number;
    at->second.weapon->m_Name = name;
    if (std::string(w.index) != kKnife) {
        at->second.ammo = std::make_shared<engine::kit::ItemDefinition>();
        at->second.ammo->m_ID = kAmmoIdBase + number;
        at->second.ammo->m_Name = name + "Ammo";
    }
    return at->second;
}

const WeaponName& SXNameOf(const WeaponName& w) {
    for (const WeaponName& sx : kSX)
        if (std::string(sx.index) == w.index) return sx;
    return w;
}

// One collection per series, one entry per weapon of it, each entry filled further by fill.
template <typename Collection, typename Fill>
std::vector<Collection> EachSeries(Fill fill) {
    std::vector<Collection> out;
    for (const Series& s : kSeries) {
        Collection& c = out.emplace_back();
        c.m_Serie = s.serie;
        for (const WeaponName* w = s.first; w != s.last; ++w) {
            auto& entry = c.m_Weapons.emplace_back();
            entry.m_AssetIndex = w->index;
            fill(entry, s.serie, *w);
        }
    }
    return out;
}

}  // namespace

std::vector<zk::NetworkWeaponDataSerieCollection> NetworkWeaponSeries() {
    return EachSeries<zk::NetworkWeaponDataSerieCollection>(
        [](zk::NetworkWeaponData& d, const char* serie, const WeaponName& w) {
            d.m_WithAmmo = std::string(w.index) != kKnife;
            d.m_AddressableKey = std::string("Weapons/") + serie + "/" + w.name;
            const KitDefinitions& kit = DefinitionsOf(SXNameOf(w));
            d.m_WeaponDefinition = {kit.weapon, 1};
            if (kit.ammo) d.m_AmmoDefinition = {kit.ammo, 0};
        });
}

std::vector<zk::DumbWeaponDataSerieCollection> DumbWeaponSeries() {
    return EachSeries<zk::DumbWeaponDataSerieCollection>(
        [](zk::DumbWeaponData& d, const char* serie, const WeaponName& w) {
            d.m_Name = std::string(serie) + "_" + w.index + "_" + w.name;
            d.m_AddressableKey = std::string("Dumb/") + serie + "/" + w.name;
        });
}

}  // namespace content
