#pragma once
// The character instantiation data: the flat list of 75 values the room server sends with
// InstantiatePlayerEvent (100) and PlayerReceived (117), which the match flow hands unchanged to the
// character's networked object and Character::fromObject decodes. Slot numbers and kinds are declared here
// once; header-only, so that the room server's logic can build the same layout.
#include <array>
#include <cstddef>

#include "match/RoomPayloadShape.hpp"

namespace zk {

namespace CharacterSlot {

inline constexpr std::size_t UserId = 0;
inline constexpr std::size_t CharacterAsset = 1;
inline constexpr std::size_t CharacterSkin = 2;
inline constexpr std::size_t Health = 3;
inline constexpr std::size_t MaxHealth = 4;
inline constexpr std::size_t Shield = 5;
inline constexpr std::size_t MaxShield = 6;
inline constexpr std::size_t Speed = 7;

// The eleven slots of each weapon from its first slot: primary 8, secondary 19, complement 30.
inline constexpr std::size_t PrimaryWeapon = 8;
inline constexpr std::size_t WeaponStride = 11;
inline constexpr std::size_t WeaponAsset = 0;
inline constexpr std::size_t WeaponId = 1;
inline constexpr std::size_t Ammo = 2;
inline constexpr std::size_t FireRate = 3;
inline constexpr std::size_t RecoilMin = 4;  // x, y, z
inline constexpr std::size_t RecoilMax = 7;  // x, y, z
inline constexpr std::size_t RecoilAccumulative = 10;
constexpr std::size_t Weapon(std::size_t weaponSlot, std::size_t field) {
    return PrimaryWeapon + weaponSlot * WeaponStride + field;
}

inline constexpr std::size_t IsBot = 41;
inline constexpr std::size_t Nickname = 42;
inline constexpr std::size_t Team = 43;
inline constexpr std::size_t Level = 46;
inline constexpr std::size_t Scale = 47;
inline constexpr std::size_t RarityId = 48;  // + weapon slot, and so on for the per-weapon slots below
inline constexpr std::size_t Accuracy = 51;
inline constexpr std::size_t WeaponName = 54;
inline constexpr std::size_t ClipSize = 58;
inline constexpr std::size_t ActorNumber = 61;  // the client that creates the character; read by the match flow
inline constexpr std::size_t WeaponSkin = 62;
inline constexpr std::size_t CharacterAssetObject = 65;
inline constexpr std::size_t HashedUserId = 66;
inline constexpr std::size_t Verified = 67;
inline constexpr std::size_t RankedCategory = 68;
inline constexpr std::size_t DefinitionId = 70;
inline constexpr std::size_t FormattedHealth = 73;
inline constexpr std::size_t FormattedShield = 74;

inline constexpr std::size_t Count = 75;
inline constexpr std::size_t WeaponSlots = 3;

}  // namespace CharacterSlot

// The kind of every slot. The slots nobody reads (44, 45, 57, 69) only have to exist.
constexpr std::array<PayloadElement, CharacterSlot::Count> CharacterRecordElements() {
    using E = PayloadElement;
    namespace S = CharacterSlot;
    std::array<E, S::Count> kinds{};
    for (E& kind : kinds) kind = E::Any;
    for (std::size_t i : {S::UserId, S::CharacterAsset, S::CharacterSkin, S::Nickname, S::CharacterAssetObject,
                          S::FormattedHealth, S::FormattedShield})
        kinds[i] = E::StringOrEmpty;
    for (std::size_t i : {S::Health, S::MaxHealth, S::Shield, S::MaxShield, S::Speed, S::Scale}) kinds[i] = E::Float;
    for (std::size_t i : {S::Team, S::Level, S::ActorNumber, S::HashedUserId, S::RankedCategory}) kinds[i] = E::Int;
    for (std::size_t i : {S::IsBot, S::Verified}) kinds[i] = E::Bool;
    for (std::size_t w = 0; w < S::WeaponSlots; ++w) {
        kinds[S::Weapon(w, S::WeaponAsset)] = E::StringOrEmpty;
        kinds[S::Weapon(w, S::WeaponId)] = E::StringOrEmpty;
        kinds[S::Weapon(w, S::Ammo)] = E::Int;
        for (std::size_t f = S::FireRate; f <= S::RecoilAccumulative; ++f) kinds[S::Weapon(w, f)] = E::Float;
        kinds[S::RarityId + w] = E::Int;
        kinds[S::Accuracy + w] = E::Float;
        kinds[S::WeaponName + w] = E::StringOrEmpty;
        kinds[S::ClipSize + w] = E::Int;
        kinds[S::WeaponSkin + w] = E::StringOrEmpty;
        kinds[S::DefinitionId + w] = E::Int;
    }
    return kinds;
}

inline constexpr std::array<PayloadElement, CharacterSlot::Count> kCharacterRecordElements = CharacterRecordElements();

}  // namespace zk
