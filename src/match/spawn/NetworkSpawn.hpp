#pragma once
// A spawn point that keeps every client's flag alike: it marks itself taken while a character stands in its
// trigger volume and free when one leaves, and sends each change to the other clients, buffered in the room
// so that later joiners replay them. Every member of the room may send these calls (each client sees the
// characters itself). When a character leaves the volume the master client raises "OnSpawnAvailable"
// (zk::Spawn*) on the global bus. No occupancy count: the first character to leave frees the point.
#include "engine/Object.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/spawn/Spawn.hpp"

namespace zk {

class TriggerCollisionEvent;

class NetworkSpawn : public Spawn {
public:
    static constexpr const char* kSetAvailableRpc = "OnSetAvailableRPC";
    static constexpr const char* kSetUnavailableRpc = "OnSetUnavailableRPC";

    // Designer-set; an empty view is taken from the point's own object.
    engine::Ref<engine::rooms::NetworkView> m_NetworkView;
    engine::Ref<TriggerCollisionEvent> m_TriggerCollisionEvent;
    // The point itself.
    engine::Ref<Spawn> m_Spawn;

    void SetUnavailable() override;
    void SetAvailable() override;

    // Remote-call receivers: the flag only, nothing sent.
    void OnSetAvailableRPC() { m_Available = true; }
    void OnSetUnavailableRPC() { m_Available = false; }

protected:
    // When the object is first active: the point's creation step, its view, its receivers and the relay's lists.
    void Awake() override;
    // When destroyed: leaves the relay's lists.
    void OnDestroy() override;

private:
    void OnCharacterEntered();
    void OnCharacterLeft();
    void Send(const char* method);
};

}  // namespace zk
