/*
 * Builds the weapon record and derives three answers from its stored fields: a rarity label,
 * whether the asset is a complement, and the skin series, with defaults for an unknown rarity and
 * an empty skin.
 */
#include "characters/records/Weapon.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace zk {

Weapon::Weapon(std::string weaponId, std::string weaponName, std::string weaponAsset, std::string weaponSkin,
               std::int32_t ammo, std::int32_t clipSize, float fireRate, engine::Vector3 recoilMin,
               engine::Vector3 recoilMax, float recoilAccumulative, float accuracy, std::int32_t rarityId,
               std::int32_t definitionId)
    : m_WeaponId(std::move(weaponId)),
      m_WeaponName(std::move(weaponName)),
      m_WeaponAsset(std::move(weaponAsset)),
      m_WeaponSkin(std::move(weaponSkin)),
      m_Ammo(ammo),
      m_ClipSize(clipSize),
      m_FireRate(fireRate),
      m_RecoilMin(recoilMin),
      m_RecoilMax(recoilMax),
      m_RecoilAccumulative(recoilAccumulative),
      m_Accuracy(accuracy),
      m_RarityId(rarityId),
      m_DefinitionId(definitionId) {}

std::string Weapon::RarityName() const {
    static constexpr std::array<const char*, 6> kNames{"COMMON", "LOW RARE", "RARE", "EPIC", "LEGENDARY", "MYTHIC"};
    // The range test must come before the cast, since a negative rarity would become a huge index.
    // Rarity 5 gives "MYTHIC", while 6 and -1 both give "COMMON".
    if (m_RarityId < 0 || m_RarityId >= static_cast<std::int32_t>(kNames.size())) return kNames[0];
    return kNames[static_cast<std::size_t>(m_RarityId)];
}

bool Weapon::IsComplement() const {
    static constexpr std::array<std::string_view, 5> kComplements{"07", "11", "13", "18", "21"};
    // The comparison is by text, not by number, so "7" does not match "07".
    for (std::string_view asset : kComplements)
        if (m_WeaponAsset == asset) return true;
    return false;
}

std::string Weapon::SkinSerie() const { return m_WeaponSkin.empty() ? kDefaultSkinSerie : m_WeaponSkin; }

}  // namespace zk
