#pragma once
// The damage-target interface: what the kit's weapons, projectiles and explosions hand a hit to. The kit's
// health trait is one; a game component that keeps its own health (a networked character, a base) is another,
// and may ignore the kit's damage altogether.
#include "engine/GameObject.hpp"
#include "engine/kit/health/DamageData.hpp"

namespace engine::kit {

class IDamageTarget {
public:
    virtual ~IDamageTarget() = default;
    // The object the target stands for (a character's root).
    [[nodiscard]] virtual Ref<GameObject> Owner() const = 0;
    // The object a hit on the target counts as having struck.
    [[nodiscard]] virtual Ref<GameObject> HitGameObject() const = 0;
    virtual void Damage(const DamageData& data) = 0;
    [[nodiscard]] virtual bool IsAlive() const = 0;
};

// The damage target a hit on `hit` reaches: the first component implementing IDamageTarget, in component
// order, on the object itself, else on the nearest parent that has one; nullptr when there is none.
IDamageTarget* FindDamageTarget(const GameObject& hit);

}  // namespace engine::kit
