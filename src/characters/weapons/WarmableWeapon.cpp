/*
 * Counts shots as heat and turns that heat into the gun's use rate and its heated flag. Shots and
 * trigger changes arrive as events on the character, while Update does the cooling. Each shot
 * stores the heat in m_LastShoots and restarts the cooling clock, and Update computes the falling
 * heat from that stored value instead of subtracting from the current one. The use rate is written
 * only by shots and by disabling, so cooling shows in it at the next shot.
 */
#include "characters/weapons/WarmableWeapon.hpp"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Time.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/items/Item.hpp"
#include "engine/kit/weapons/ShootableWeapon.hpp"

namespace zk {

namespace kit = engine::kit;

void WarmableWeapon::OnEnable() {
    engine::GameObject* c = character.Get();
    if (!c) return;
    m_ShotToken = kit::Listen(c, kit::events::OnUseAbilityUsedItem, [this](kit::UsableItem* item) { OnShot(item); });
    m_StartUseToken = kit::Listen(c, kit::events::OnItemStartUse,
                                  [this](kit::UsableItem* item, bool start) { OnItemStartUse(item, start); });
    m_EquipToken = kit::Listen(c, kit::events::OnAbilityWillEquipItem, [](kit::Item*, int) {});
}

void WarmableWeapon::OnDisable() {
    m_Shoots = 0;
    currentTime = 0;
    kit::ShootableWeapon* weapon = shootableWeapon.Get();
    // Without a shot m_InitialUseRate still holds its default, which would overwrite the rate from
    // the record.
    if (weapon && m_RateTaken) weapon->m_UseRate = m_InitialUseRate;
    if (weapon) weapon->m_IsHeated = false;
    m_RateTaken = false;
    for (engine::EventToken* token : {&m_ShotToken, &m_StartUseToken, &m_EquipToken}) {
        engine::EventBus::Unregister(*token);
        *token = 0;
    }
}

void WarmableWeapon::OnItemStartUse(kit::UsableItem* item, bool start) {
    const kit::ShootableWeapon* weapon = shootableWeapon.Get();
    // Matches by item definition, not by object; a missing definition is refused so that two
    // undefined items do not count as the same weapon.
    if (!item || !weapon || !item->m_ItemDefinition || item->m_ItemDefinition != weapon->m_ItemDefinition) return;
    m_Using = start;
}

void WarmableWeapon::OnShot(kit::UsableItem* /*item*/) {
    kit::ShootableWeapon* weapon = shootableWeapon.Get();
    if (!warmable || !weapon) return;
    // The rate before any heat: taken at the first shot, once the weapon was set up from its record.
    if (!m_RateTaken) {
        // A rate of 0 has no logarithm; the fallback makes start and end equal, so the rate stays
        // at 0.5 at any heat.
        m_InitialUseRate = weapon->m_UseRate > 0 ? weapon->m_UseRate : kHeatedUseRate;
        m_RateTaken = true;
    }
    m_Shoots += 1;
    // Equality is enough because heat moves in whole numbers: shots add 1 and cooling rounds. This
    // needs a whole m_MaxShoots.
    if (m_Shoots == m_MaxShoots) weapon->m_IsHeated = true;
    if (m_Shoots > m_MaxShoots) m_Shoots = m_MaxShoots;
    m_LastShoots = m_Shoots;
    // From the initial rate at no heat to kHeatedUseRate at full heat, geometrically.
    const float from = std::log10(m_InitialUseRate);
    // From 0.1 with a maximum of 100, 50 shots give 0.1 * 5^0.5, about 0.22 seconds.
    weapon->m_UseRate =
        std::pow(10.0f, from + m_Shoots / m_MaxShoots * (std::log10(kHeatedUseRate / m_InitialUseRate)));
    currentTime = 0;
    RaiseHeat();
}

void WarmableWeapon::RaiseHeat() {
    if (engine::GameObject* c = character.Get())
        engine::EventBus::Execute<float, float>(c, kHeatEvent, m_Shoots, m_MaxShoots);
}

void WarmableWeapon::Update() {
    if (m_Using) {
        if (cooldownTime > 0) cooldownTime = 0;
        return;
    }
    if (currentTime >= decreaseDuration || m_LastShoots <= 0) return;
    const float dt = engine::Time::DeltaTime();
    // The wait is counted once per release; pulling the trigger sets it back to 0.
    if (m_LastShoots >= kLongWaitFrom && cooldownTime < cooldown) {
        cooldownTime += dt;
        return;
    }
    // The cooling time of the last heat, out of 100 shots (not m_MaxShoots).
    const float d = (decreaseDuration - 0.1f) * engine::Mathf::Clamp01(m_LastShoots / 100) + 0.1f;
    const float t = engine::Mathf::Clamp01(currentTime / d);
    currentTime += dt;
    m_Shoots = std::nearbyint(m_LastShoots * (1 - t));  // a half to the even neighbour
    RaiseHeat();
    if (m_Shoots < kUsableBelow)
        if (kit::ShootableWeapon* weapon = shootableWeapon.Get()) weapon->m_IsHeated = false;
}

}  // namespace zk
