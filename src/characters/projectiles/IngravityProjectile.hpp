#pragma once
// The gravity gun's shot: the kit's destructible projectile (its flight, hit events and burst) with a switch
// that nothing reads yet.
#include "engine/kit/weapons/DestructibleProjectile.hpp"

namespace zk {

class IngravityProjectile : public engine::kit::DestructibleProjectile {
public:
    bool m_DoGravity = false;
};

}  // namespace zk
