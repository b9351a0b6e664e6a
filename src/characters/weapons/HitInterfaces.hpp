#pragma once
// What a hit object offers the game's projectiles: the object that stands for a hit collider's hierarchy (a
// character's impact handler answers the character). The kit's own interfaces (Originable, Targetable,
// Projectile, SharedLookSource, CollisionedSpawnableObjects) are in engine/kit/weapons/WeaponInterfaces.hpp.
namespace engine {
class GameObject;
}

namespace zk {

class Impactable {
public:
    virtual ~Impactable() = default;
    [[nodiscard]] virtual engine::GameObject* GetImpactObject() = 0;
};

// The impact object of what a collider belongs to: the Impactable on its object or a parent, else the object
// of its network view (on it or a parent); nullptr when it has neither.
engine::GameObject* ImpactObjectOf(engine::GameObject& hit);

}  // namespace zk
