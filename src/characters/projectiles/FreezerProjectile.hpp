#pragma once
// The ice gun's shot: the kit's destructible projectile (its flight, hit events and burst) that freezes the
// character it meets. Every client flies its own copy of the shot; the client that drives the shooter alone
// starts the freeze, which the character's effect handler then shows on every other copy once.
#include "engine/kit/weapons/DestructibleProjectile.hpp"

namespace zk {

class FreezerProjectile : public engine::kit::DestructibleProjectile {
public:
    bool m_DoFreeze = true;

protected:
    void OnCollision(const engine::RaycastHit& hit) override;
};

}  // namespace zk
