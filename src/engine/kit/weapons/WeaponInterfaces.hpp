#pragma once
// What the kit's weapons hand to the objects they make and hit. The interfaces are implemented by game
// components on projectile templates (the kit only calls them); the record names what a projectile or an
// explosion spawns where it hits.
#include "engine/Math.hpp"
#include "engine/Templates.hpp"

namespace engine {
class GameObject;
}

namespace engine::kit {

// An object that carries who fired it (a projectile, a bomb): the kit's weapons and explosions give it the
// shooter.
class Originable {
public:
    virtual ~Originable() = default;
    virtual void SetOriginator(GameObject* originator) = 0;
    [[nodiscard]] virtual GameObject* GetOriginator() const = 0;
};

// An object told what it was made for: the kit's explosion gives the objects it spawns on a hit object that
// object.
class Targetable {
public:
    virtual ~Targetable() = default;
    virtual void SetTarget(GameObject* target) = 0;
};

// Where a weapon fires: the shootable weapon gives itself to the beams it holds, which aim by it.
class SharedLookSource {
public:
    virtual ~SharedLookSource() = default;
    [[nodiscard]] virtual Vector3 GetFireDirection() const = 0;
};

// A beam held at a weapon's fire point (a laser): the weapon hands it the shot's strength, then itself.
class Projectile {
public:
    virtual ~Projectile() = default;
    virtual void SetSharedLookSource(SharedLookSource* lookSource) = 0;
    virtual void SetStrength(float strength) = 0;
};

// A projectile whose effects follow the shot's strength: the weapon hands it the strength and the shooter.
class IStrenghable {
public:
    virtual ~IStrenghable() = default;
    virtual void SetStrength(float strength) = 0;
    virtual void SetOriginator(GameObject* originator) = 0;
};

// What a projectile or an explosion spawns on an object it hits (designer-set).
struct CollisionedSpawnableObjects {
    int m_StickyLayer = 0;  // layer mask; the kit does not read it
    bool m_Sticky = false;  // the copy is parented to the hit object
    TemplateRef m_SpawnOnDestruct;
};

}  // namespace engine::kit
