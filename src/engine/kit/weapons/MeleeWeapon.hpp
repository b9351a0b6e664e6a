#pragma once
// The melee weapon: a usable item whose use is a blow. The blow (after the use event) finds the colliders of
// m_ImpactLayers within m_HitboxRadius of the hit box (m_HitboxOffset in the character's frame; triggers and
// the attacker's own colliders left out), nearest first, and hits each damage target once: when the target's
// hit object carries a network view (on it or a parent) and the attacker passes the ownership test
// (HitEvents.hpp), "OnHitscanImpact" is raised on the view's object with that object's position and the zero
// vector; then the kit's damage goes to the target, pushed along the blow, and "OnObjectImpact" is raised on
// the hit object. Colliders without a damage target are not hit.
#include "engine/Math.hpp"
#include "engine/kit/items/UsableItem.hpp"
#include "engine/kit/weapons/HitEvents.hpp"

namespace engine::kit {

class MeleeWeapon : public UsableItem {
public:
    // --- Designer-set.
    Vector3 m_HitboxOffset{0, 1, 0.8f};
    float m_HitboxRadius = 0.8f;
    int m_ImpactLayers = kDefaultImpactLayers;
    float m_DamageAmount = 20;
    float m_ImpactForce = 2;
    int m_ImpactForceFrames = 1;

    // One blow now; answers how many targets it hit.
    int Hit();

    void UseItem() override { Hit(); }
    [[nodiscard]] Vector3 UseDirection() const override;
    void ReplayUse(Vector3 /*direction*/) override { Hit(); }
};

}  // namespace engine::kit
