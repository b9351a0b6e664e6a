/*
 * Carries the kit's equip events over to the hub's weapon selection. Awake registers the listener,
 * and an event for a valid item starts a routine that waits frame by frame for the weapons before
 * it selects. m_Pending holds the latest routine, so that a newer one can stop it.
 */
#include "characters/hub/CharacterEquipmentHandler.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/Routine.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/items/Item.hpp"

namespace zk {

namespace {

engine::Routine SelectWhenLoaded(engine::Ref<CharacterManager> hub, engine::Ref<engine::kit::Item> item) {
    while (hub && !hub->WeaponsLoaded()) co_await engine::NextFrame{};
    // The wait can span many frames and also ends when the hub is gone, so both references are
    // tested again before use.
    if (!hub || !item) co_return;
    hub->SelectWeaponOf(*item);
}

}  // namespace

void CharacterEquipmentHandler::Awake() {
    m_CharacterManager = GetComponent<CharacterManager>();
    m_EquipToken = engine::kit::Listen(
        &GetGameObject(), engine::kit::events::OnAbilityWillEquipItem, [this](engine::kit::Item* item, int) {
            if (!item || !m_CharacterManager) return;
            // The latest equip wins over one still waiting for the weapons.
            if (m_Pending != 0) StopRoutine(m_Pending);
            m_Pending = StartRoutine(SelectWhenLoaded(m_CharacterManager, engine::Ref<engine::kit::Item>(item)));
        });
}

void CharacterEquipmentHandler::OnDestroy() { engine::EventBus::Unregister(m_EquipToken); }

}  // namespace zk
