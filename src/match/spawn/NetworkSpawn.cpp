/*
 * Shares a spawn point's free or taken state across the room. The relay's enter and exit callbacks
 * lead to SetUnavailable and SetAvailable, which change m_Available here first and then let Send
 * pass the change on. The receivers registered in Awake write the flag without sending, so a
 * change does not echo between clients.
 */
#include "match/spawn/NetworkSpawn.hpp"

#include <functional>

#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/world/TriggerCollisionEvent.hpp"

namespace zk {

using engine::rooms::NetworkView;

void NetworkSpawn::Awake() {
    // The base step fills m_Transform, which this override would otherwise leave unset.
    Spawn::Awake();
    m_Spawn = engine::Ref<Spawn>(this);
    if (!m_NetworkView) m_NetworkView = GetGameObject().GetComponent<NetworkView>();
    if (NetworkView* view = m_NetworkView.Get()) {
        view->AddTypedRpc<>(kSetAvailableRpc, *this, std::function<void()>([this] { OnSetAvailableRPC(); }));
        view->AddTypedRpc<>(kSetUnavailableRpc, *this, std::function<void()>([this] { OnSetUnavailableRPC(); }));
    }
    if (TriggerCollisionEvent* relay = m_TriggerCollisionEvent.Get()) {
        relay->m_OnEnter.AddListener(this, &NetworkSpawn::OnCharacterEntered);
        relay->m_OnExit.AddListener(this, &NetworkSpawn::OnCharacterLeft);
    }
}

void NetworkSpawn::OnDestroy() {
    if (TriggerCollisionEvent* relay = m_TriggerCollisionEvent.Get()) {
        relay->m_OnEnter.RemoveListener(this, &NetworkSpawn::OnCharacterEntered);
        relay->m_OnExit.RemoveListener(this, &NetworkSpawn::OnCharacterLeft);
    }
}

void NetworkSpawn::Send(const char* method) {
    NetworkView* view = m_NetworkView.Get();
    // Outside a room, or without a view, the change stays local. The target leaves out the sender,
    // whose flag the caller has already set.
    if (view && view->Client().InRoom()) view->RPC(method, engine::rooms::RpcTarget::OthersBuffered);
}

void NetworkSpawn::SetAvailable() {
    m_Available = true;
    Send(kSetAvailableRpc);
}

void NetworkSpawn::SetUnavailable() {
    m_Available = false;
    Send(kSetUnavailableRpc);
}

void NetworkSpawn::OnCharacterEntered() { SetUnavailable(); }

void NetworkSpawn::OnCharacterLeft() {
    SetAvailable();
    NetworkView* view = m_NetworkView.Get();
    engine::rooms::RoomClient& client = view ? view->Client() : engine::rooms::RoomClient::Default();
    // Other clients see the same character leave, so the master check keeps the event to one
    // client.
    if (client.IsMasterClient()) engine::EventBus::Execute<Spawn*>("OnSpawnAvailable", this);
}

}  // namespace zk
