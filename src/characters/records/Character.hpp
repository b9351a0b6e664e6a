#pragma once
// The match record of one player or bot, the same on every client: built from the room server's 75-slot
// instantiation data (fromObject), kept by the character's hub for the life of its object and shared by
// reference (CharacterPtr) with the components that read it; the damage, heal, death and respawn road
// updates its health and shield. Main thread only.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "characters/records/RankedCategory.hpp"
#include "characters/records/Weapon.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace zk {

// Instantiation data that does not decode: too short, or a slot of another kind than its layout's.
class MalformedCharacterRecord : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Character;
using CharacterPtr = std::shared_ptr<Character>;

class Character {
public:
    // The speed every bot moves with, whatever its record holds.
    static constexpr float kBotSpeed = 0.105f;

    Character(std::string userId, std::string nickname, std::int32_t level, std::int32_t team,
              std::string characterAsset, std::string characterSkin, float health, float maxHealth, float shield,
              float maxShield, float speed, Weapon primaryWeapon, Weapon secondaryWeapon, Weapon complementWeapon,
              bool isBot, bool verified, zk::RankedCategory rankedCategory, float scale,
              std::string characterAssetObject, std::int32_t hashedUserId, std::string formattedHealth,
              std::string formattedShield);

    // Decodes the room server's 75-slot list (CharacterRecordLayout.hpp): every slot must hold exactly its
    // kind (a string slot may hold nothing, read as ""); numbers are never converted. Slots past 74 are not
    // read. Throws MalformedCharacterRecord naming the first bad slot; no record is built then.
    static CharacterPtr fromObject(const engine::rooms::RoomArray& instantiationData);

    // The asset code read as a decimal integer, plus one, with at least two digits ("06" gives "07").
    // Throws MalformedCharacterRecord for a code that is not a decimal integer.
    static std::string BuildCharacterAssetObject(const std::string& asset);

    [[nodiscard]] const std::string& UserId() const { return m_UserId; }
    [[nodiscard]] const std::string& Nickname() const { return m_Nickname; }
    [[nodiscard]] std::int32_t Level() const { return m_Level; }
    [[nodiscard]] std::int32_t Team() const { return m_Team; }
    [[nodiscard]] const std::string& CharacterAsset() const { return m_CharacterAsset; }
    [[nodiscard]] const std::string& CharacterSkin() const { return m_CharacterSkin; }
    [[nodiscard]] float Health() const { return m_Health; }
    [[nodiscard]] float MaxHealth() const { return m_MaxHealth; }
    [[nodiscard]] float Shield() const { return m_Shield; }
    [[nodiscard]] float MaxShield() const { return m_MaxShield; }
    // kBotSpeed for a bot; the record's speed for a player.
    [[nodiscard]] float Speed() const { return m_IsBot ? kBotSpeed : m_Speed; }
    [[nodiscard]] const Weapon& PrimaryWeapon() const { return m_PrimaryWeapon; }
    [[nodiscard]] const Weapon& SecondaryWeapon() const { return m_SecondaryWeapon; }
    [[nodiscard]] const Weapon& ComplementWeapon() const { return m_ComplementWeapon; }
    [[nodiscard]] bool IsBot() const { return m_IsBot; }
    [[nodiscard]] bool Verified() const { return m_Verified; }
    [[nodiscard]] zk::RankedCategory RankedCategory() const { return m_RankedCategory; }
    [[nodiscard]] float Scale() const { return m_Scale; }
    [[nodiscard]] const std::string& CharacterAssetObject() const { return m_CharacterAssetObject; }
    [[nodiscard]] std::int32_t HashedUserId() const { return m_HashedUserId; }
    [[nodiscard]] const std::string& FormattedHealth() const { return m_FormattedHealth; }
    [[nodiscard]] const std::string& FormattedShield() const { return m_FormattedShield; }

    [[nodiscard]] bool IsAlive() const { return m_Health > 0; }

    // A positive shield takes the whole amount (it may go below 0; nothing spills into health); otherwise
    // health takes it, down to 0 at the least, and the shield becomes 0. No check of the amount.
    void Damage(float amount);
    // Adds both, each capped at its maximum.
    void Heal(float health, float shield);
    // Health back to its maximum; the shield stays.
    void Heal();
    void Die();
    // Slot 0 primary, 1 secondary, 2 complement; any other slot changes nothing.
    void ChangeWeapon(const Weapon& weapon, std::int32_t slot);
    void SetFormattedHealth(std::string text) { m_FormattedHealth = std::move(text); }
    void SetFormattedShield(std::string text) { m_FormattedShield = std::move(text); }

    // A 61-slot list of the record (its own layout, not the server's; nothing in the match flow uses it).
    [[nodiscard]] engine::rooms::RoomArray ToObject() const;

private:
    std::string m_UserId;
    std::string m_Nickname;
    std::int32_t m_Level;
    std::int32_t m_Team;
    std::string m_CharacterAsset;
    std::string m_CharacterSkin;
    float m_Health;
    float m_MaxHealth;
    float m_Shield;
    float m_MaxShield;
    float m_Speed;
    Weapon m_PrimaryWeapon;
    Weapon m_SecondaryWeapon;
    Weapon m_ComplementWeapon;
    bool m_IsBot;
    bool m_Verified;
    zk::RankedCategory m_RankedCategory;
    float m_Scale;
    std::string m_CharacterAssetObject;
    std::int32_t m_HashedUserId;
    std::string m_FormattedHealth;
    std::string m_FormattedShield;
};

}  // namespace zk
