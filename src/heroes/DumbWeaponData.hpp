#pragma once
// Designer-set data of one weapon's display model in the lobby: which model, where it sits, and the
// addressable key of its template (written by the lobby's key table, ScriptableKeyAddressable).
#include <string>

#include "engine/Math.hpp"

namespace zk {

struct DumbWeaponData {
    // The data asset's name: series, "_", two-digit weapon index, "_", weapon name ("SX_00_AssaultRifle").
    std::string m_Name;
    // The weapon's two-digit asset code as decimal text.
    std::string m_AssetIndex;
    // The animator's weapon index to use instead of the asset code; -1: none.
    int m_PersonalizedAnimatorIndex = -1;
    engine::Vector3 m_Position{};
    engine::Vector3 m_Rotation{};
    std::string m_AddressableKey;
};

}  // namespace zk
