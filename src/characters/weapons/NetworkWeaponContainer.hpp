#pragma once
// The root component of a networked weapon template: the weapon's kit item and its usable part (a shootable,
// melee or throwable weapon), which the character hub reads after it created the weapon object under the
// character, and configures from the character's weapon record.
#include <cstdint>

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/kit/items/Item.hpp"
#include "engine/kit/items/UsableItem.hpp"

namespace zk {

class Weapon;

class NetworkWeaponContainer : public engine::Behaviour {
public:
    // How much slower a bot fires than the record says.
    static constexpr float kBotUseRateFactor = 2.5f;

    // --- Designer-set.
    engine::Ref<engine::kit::Item> m_Item;
    engine::Ref<engine::kit::UsableItem> m_UsableItem;

    // The item set up from the weapon record for a slot: UI monitor id = slot, rarity id, use rate = fire rate
    // (times kBotUseRateFactor for a bot), and for a shootable weapon clip size, camera recoil accumulation,
    // rotation recoil bounds and spread. An unset item or usable part is one error line and is left as it is.
    void Configure(const Weapon& weapon, std::int32_t slot, bool isBot);
};

}  // namespace zk
