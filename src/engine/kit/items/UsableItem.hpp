#pragma once
// A usable item: the base of weapons and other items the use ability works (shootable, melee,
// throwable). The use ability (abilities/Use.hpp) calls its hooks in this order:
//
//   start of the use ability:  CanStartUseItem (start test), then StartItemUse
//   each use:                  CanUseItem (m_UseRate seconds after the previous use at the earliest), then
//                              after m_UseEvent UseItem, then after m_UseCompleteEvent ItemUseComplete
//   every frame while in use:  UseItemUpdate
//   end of the use ability:    CanStopItemUse (stop test, unless forced), then StopItemUse
//
// and the reload ability (abilities/Reload.hpp): CanReloadItem (start test), StartItemReload, after
// m_ReloadEvent ReloadItem, after m_ReloadCompleteEvent ItemReloadComplete. A hook that throws is logged
// with the character's name and counts as "no" (tests) or as done (steps).
#include "engine/Math.hpp"
#include "engine/kit/items/Item.hpp"

namespace engine::kit {

class Use;

class UsableItem : public Item {
public:
    // --- Designer-set.
    float m_UseRate = 0.1f;           // seconds from one use to the next
    float m_StopUseAbilityDelay = 0;  // the use ability stops no sooner than this after a use completed
    AnimationEventTrigger m_UseEvent;
    AnimationEventTrigger m_UseCompleteEvent;
    AnimationEventTrigger m_ReloadEvent;
    AnimationEventTrigger m_ReloadCompleteEvent;

    // --- Hooks of the use ability.
    virtual bool CanStartUseItem(Use& /*ability*/) { return true; }
    virtual void StartItemUse(Use& /*ability*/) {}
    // The can-use check before each use (a shootable weapon's clip and heat gate live here).
    virtual bool CanUseItem(Use& /*ability*/) { return true; }
    virtual void UseItem() {}
    virtual void UseItemUpdate() {}
    virtual void ItemUseComplete() {}
    virtual bool CanStopItemUse() { return true; }
    virtual void StopItemUse() {}

    // --- Hooks of the reload ability.
    [[nodiscard]] virtual bool CanReloadItem() const { return false; }
    virtual void StartItemReload() {}
    virtual void ReloadItem() {}
    virtual void ItemReloadComplete() {}

    // --- Networked copies (NetworkItemMonitor).
    // The direction the last use went (a shot, a throw, a swing); the zero vector for items without one.
    [[nodiscard]] virtual Vector3 UseDirection() const { return {}; }
    // A use the controlling copy made, played again on another client's copy: the item's own effects and the
    // kit's hits, which raise no hit events there (their attacker is not that client's). The base does nothing.
    virtual void ReplayUse(Vector3 /*direction*/) {}
    // The end of the controlling copy's use, played on another client's copy (what a use left held goes away).
    // The base does nothing.
    virtual void ReplayStopUse() {}

    // Game time of the last use (-infinity before the first), and whether the use ability holds the item.
    [[nodiscard]] double LastUseTime() const { return m_LastUseTime; }
    [[nodiscard]] bool InUse() const { return m_InUse; }

private:
    friend class Use;
    double m_LastUseTime = -1e300;
    bool m_InUse = false;
};

}  // namespace engine::kit
