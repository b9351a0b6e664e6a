#pragma once
// Small movers of projectile effects. Main thread only.
//   OrbitableProjectile  turns about `center` by rotationSpeed degrees a second about the world's up axis (its
//                        own rotation turning with it); without a centre it logs a warning every frame.
//   ProjectileRotator    circles its parent at `radius`, `speed` radians a second, looking at it.
#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace zk {

class OrbitableProjectile : public engine::Behaviour {
public:
    static constexpr const char* kNoCenter =
        "Center object not assigned. Please assign a center object in the Inspector.";
    engine::Ref<engine::GameObject> center;
    float rotationSpeed = 90;

protected:
    void Update() override;
};

class ProjectileRotator : public engine::Behaviour {
public:
    float speed = 2;
    float radius = 2;
    engine::Ref<engine::GameObject> parentObject;
    float angle = 0;

protected:
    void Update() override;
};

}  // namespace zk
