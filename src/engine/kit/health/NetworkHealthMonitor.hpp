#pragma once
// The networked side of the health trait, on an object with a network view: a damage call that the copy whose
// view this client controls carries out and hands, by remote call, to every other copy, so that each copy's
// health trait takes the hit once and raises "OnHealthDamage" there. A call on a copy controlled elsewhere
// does nothing: every client sees the same trigger or hit, and the controller's call is the one that counts.
// Outside a room (or without a view) the hit is taken here only.
//
// The remote call carries the owner's and the originator's view ids (0: none or not networked); the hit
// collider does not travel, so other copies get none. A remote damage call is taken only from the actor that
// controls the view.
#include <string>

#include "engine/Component.hpp"
#include "engine/kit/health/CharacterHealth.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace engine::kit {

class NetworkHealthMonitor : public Behaviour {
public:
    // float amount, Vector3 position, Vector3 direction, float force, int frames, float radius, int owner view id,
    // int originator view id.
    static constexpr const char* kDamageRpc = "NetworkHealthDamageRPC";

    // A non-finite number is an error line naming the object, and nothing happens.
    void Damage(float amount, Vector3 position, Vector3 direction, float forceMagnitude, int forceFrames, float radius,
                const IDamageOriginator* originator, Collider* hitCollider);

protected:
    // Creation, once, when the object is first active: finds the view and the health trait on its object and
    // adds the remote call's receiver.
    void Awake() override;

private:
    void OnDamageRpc(const rooms::RoomArray& args, const rooms::NetworkMessageInfo& info);
    // The object of a view id on this client; empty for 0 and, with a warning, for an id it does not know.
    Ref<GameObject> ObjectOfView(int viewId, const char* role) const;
    [[nodiscard]] std::string Name() const;

    Ref<rooms::NetworkView> m_NetworkView;
    Ref<CharacterHealth> m_Health;
};

}  // namespace engine::kit
