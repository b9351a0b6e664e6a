#pragma once
// Placed beside a projectile's parts: who fired the projectile, from the first of its parts that is set (the
// flying projectile, the chain, the kit's projectile). Main thread only.
#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace engine::kit {
class TrajectoryObject;
}

namespace zk {

class ProjectileMover;
class BounceableProjectile;

class OriginableObject : public engine::Behaviour {
public:
    // --- Designer-set (any may be empty).
    engine::Ref<ProjectileMover> m_ProjectileMover;
    engine::Ref<BounceableProjectile> m_BounceableProjectile;
    engine::Ref<engine::kit::TrajectoryObject> m_Projectile;

    [[nodiscard]] engine::GameObject* GetOriginator() const;
};

}  // namespace zk
