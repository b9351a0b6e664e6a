#pragma once
// The throwable item (a grenade): a usable item whose use throws a copy of m_ThrownObject from the object pool.
// The use ability times it with the item's triggers: the throw happens at m_UseEvent, the use completes at
// m_UseCompleteEvent, and the use ability stops no sooner than m_StopUseAbilityDelay after that. The throw
// leaves m_ThrowLocation along the fire direction (towards where the character aims, HitEvents.hpp) at
// m_Velocity; a trajectory object on the copy flies it, an Originable on it is given the thrower. The item in
// the hand (m_ThrowableObject) is hidden from the throw until m_ReequipEvent fires after the use completed
// (animation event "OnAnimatorItemReequip"); until then the item cannot be used. Each throw takes one of
// m_ConsumableItemDefinition from the inventory (without one there is no limit).
//
// Frame-order slot: Update (the re-equip trigger).
#include <memory>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Templates.hpp"
#include "engine/kit/items/AnimationEventTrigger.hpp"
#include "engine/kit/items/ItemDefinition.hpp"
#include "engine/kit/items/UsableItem.hpp"
#include "engine/kit/weapons/HitEvents.hpp"

namespace engine::kit {

class ThrowableItem : public UsableItem {
public:
    // --- Designer-set.
    TemplateRef m_ThrownObject;
    float m_Velocity = 15;
    Ref<GameObject> m_ThrowLocation;    // unset: the item's own object
    Ref<GameObject> m_ThrowableObject;  // the item as held; unset: nothing is hidden
    AnimationSlotEventTrigger m_ReequipEvent;
    std::shared_ptr<ItemDefinition> m_ConsumableItemDefinition;
    int m_ImpactLayers = kDefaultImpactLayers;  // what the aim ray meets

    [[nodiscard]] bool WaitingForReequip() const { return m_Thrown; }
    // The copy the last throw made, or nullptr.
    [[nodiscard]] GameObject* LastThrown() const { return m_LastThrown.Get(); }

    void StartItemUse(Use& /*ability*/) override { m_Reported = false; }
    bool CanUseItem(Use& ability) override;
    void UseItem() override;
    void ItemUseComplete() override;
    // A use that ends before its completion still re-equips.
    void StopItemUse() override;
    [[nodiscard]] Vector3 UseDirection() const override { return m_LastDirection; }
    void ReplayUse(Vector3 direction) override { Throw(direction); }

protected:
    // Every frame while a re-equip is pending: shows the item again when its trigger fired.
    void Update() override;

private:
    void Throw(Vector3 direction);
    void Show(bool shown);

    TriggerWait m_Reequip;
    bool m_Thrown = false;
    bool m_Reported = false;
    Vector3 m_LastDirection;
    Ref<GameObject> m_LastThrown;
};

}  // namespace engine::kit
