#pragma once
// A kill zone: a character that enters it is reported to the room server as a death (PlayerDeath), which
// decides it. Only the client that controls the character's view reports (its owner, the master client for
// bots), and once per entry: the character's other colliders (weapon, limbs) entering with it add nothing,
// and it reports again only after all of them have left. Networked projectiles and objects without a view
// are ignored.
#include <map>
#include <utility>

#include "engine/Component.hpp"

namespace engine::rooms {
class RoomClient;
}

namespace zk {

class DeathOnTrigger : public engine::Behaviour {
public:
    // The tag the networked projectile templates carry.
    static constexpr const char* kNetworkProjectileTag = "NetworkProjectile";

    // A copy of a character: its client and its view id (tests run several clients in one process).
    using CopyKey = std::pair<const engine::rooms::RoomClient*, int>;
    // Copies of characters with colliders inside, and how many.
    [[nodiscard]] const std::map<CopyKey, int>& Inside() const { return m_Inside; }

protected:
    // Physics notices, after the fixed step that found the overlap.
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    std::map<CopyKey, int> m_Inside;
};

}  // namespace zk
