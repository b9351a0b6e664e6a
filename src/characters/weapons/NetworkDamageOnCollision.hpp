#pragma once
// An object that hurts characters by touch (spikes, a grinder): each collision with a character reports a hit
// without an attacker (PlayerHitted: empty attacker and weapon, multiplier 0, reducer 1) naming the character,
// and the room server decides the damage. Every client sees the touch on its own copies, so only one speaks for
// the object: the client that drives the object's network view (on it or a parent), or the master client for
// an object without one. Objects without the character hub are ignored. Main thread only.
#include "engine/Component.hpp"
#include "match/ClientToServerEvents.hpp"

namespace zk {

class NetworkDamageOnCollision : public engine::Behaviour {
public:
    // How many hits this copy reported.
    [[nodiscard]] int Reported() const { return m_Reported; }

protected:
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    PlayerHitted m_Event{"", "", "", 0.0f, 1.0f};
    int m_Reported = 0;
};

}  // namespace zk
