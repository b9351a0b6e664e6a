#pragma once
// One weapon slot of a match character (primary, secondary or complement): what the room server's
// character record or equip event says about the weapon. Immutable; a character changes weapons by
// replacing the whole record (Character::ChangeWeapon).
#include <cstdint>
#include <string>

#include "engine/Math.hpp"

namespace zk {

class Weapon {
public:
    Weapon() = default;
    Weapon(std::string weaponId, std::string weaponName, std::string weaponAsset, std::string weaponSkin,
           std::int32_t ammo, std::int32_t clipSize, float fireRate, engine::Vector3 recoilMin,
           engine::Vector3 recoilMax, float recoilAccumulative, float accuracy, std::int32_t rarityId,
           std::int32_t definitionId);

    // The weapon hero's id; "-1" in an empty slot.
    [[nodiscard]] const std::string& WeaponId() const { return m_WeaponId; }
    [[nodiscard]] const std::string& WeaponName() const { return m_WeaponName; }
    // Two-digit asset code; "-1" in an empty slot.
    [[nodiscard]] const std::string& WeaponAsset() const { return m_WeaponAsset; }
    // Skin series code; may be empty.
    [[nodiscard]] const std::string& WeaponSkin() const { return m_WeaponSkin; }
    // The ammo pick-up fills six times this.
    [[nodiscard]] std::int32_t Ammo() const { return m_Ammo; }
    [[nodiscard]] std::int32_t ClipSize() const { return m_ClipSize; }
    [[nodiscard]] float FireRate() const { return m_FireRate; }
    [[nodiscard]] const engine::Vector3& RecoilMin() const { return m_RecoilMin; }
    [[nodiscard]] const engine::Vector3& RecoilMax() const { return m_RecoilMax; }
    [[nodiscard]] float RecoilAccumulative() const { return m_RecoilAccumulative; }
    [[nodiscard]] float Accuracy() const { return m_Accuracy; }
    [[nodiscard]] std::int32_t RarityId() const { return m_RarityId; }
    // The kit's item definition of the weapon; -1 in an empty slot.
    [[nodiscard]] std::int32_t DefinitionId() const { return m_DefinitionId; }

    // "COMMON", "LOW RARE", "RARE", "EPIC", "LEGENDARY", "MYTHIC" for rarities 0 to 5; "COMMON" otherwise.
    [[nodiscard]] std::string RarityName() const;
    // One of the complement items: assets "07", "11", "13", "18" and "21" (two digits exactly).
    [[nodiscard]] bool IsComplement() const;
    // The weapon's skin series, or the default "SX" when it has none.
    [[nodiscard]] std::string SkinSerie() const;

    friend bool operator==(const Weapon&, const Weapon&) = default;

private:
    std::string m_WeaponId;
    std::string m_WeaponName;
    std::string m_WeaponAsset;
    std::string m_WeaponSkin;
    std::int32_t m_Ammo = 0;
    std::int32_t m_ClipSize = 0;
    float m_FireRate = 0;
    engine::Vector3 m_RecoilMin{};
    engine::Vector3 m_RecoilMax{};
    float m_RecoilAccumulative = 0;
    float m_Accuracy = 0;
    std::int32_t m_RarityId = 0;
    std::int32_t m_DefinitionId = 0;
};

// The series of everything without a skin of its own.
inline constexpr const char* kDefaultSkinSerie = "SX";

}  // namespace zk
