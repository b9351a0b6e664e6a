/*
 * Turns connection states into the look of three indicators. Awake subscribes to the reconnect
 * event, Start paints a first state without waiting for one, and from then on an event repaints
 * all three through OnReconnect. The per-connection methods just pick an image and a pulse, and
 * Set makes the change for them. The token stored in Awake is what OnDestroy needs to end the
 * subscription.
 */
#include "match/reconnect/ReconnectionCanvasController.hpp"

#include "match/reconnect/ReconnectHandler.hpp"

namespace zk {

void ReconnectionCanvasController::Awake() {
    m_Token =
        engine::EventBus::Register(ReconnectHandler::kReconnectEvent, this, &ReconnectionCanvasController::OnReconnect);
}

void ReconnectionCanvasController::OnDestroy() { engine::EventBus::Unregister(m_Token); }

void ReconnectionCanvasController::Start() {
    // SetClient has to come before Start to have an effect, because later states arrive as event
    // arguments and m_Client is not read again.
    const engine::rooms::RoomClient& client = m_Client ? *m_Client : engine::rooms::RoomClient::Default();
    OnInternetConnection(ReconnectHandler::CheckInternetReachability());
    OnServerConnection(client.IsConnected());
    OnRoomConnection(false);
}

void ReconnectionCanvasController::OnReconnect(bool internetConnected, bool serverConnected, bool roomConnected) {
    OnInternetConnection(internetConnected);
    OnServerConnection(serverConnected);
    OnRoomConnection(roomConnected);
}

void ReconnectionCanvasController::OnInternetConnection(bool connected) {
    Set(m_InternetConnectionAlert.Get(), m_InternetConnectionHeartbeatEffect.Get(), connected);
}
void ReconnectionCanvasController::OnServerConnection(bool connected) {
    Set(m_ServerConnectionAlert.Get(), m_ServerConnectionHeartbeatEffect.Get(), connected);
}
void ReconnectionCanvasController::OnRoomConnection(bool connected) {
    Set(m_RoomConnectionAlert.Get(), m_RoomConnectionHeartbeatEffect.Get(), connected);
}

void ReconnectionCanvasController::Set(engine::Image* image, HeartbeatEffect* pulse, bool connected) const {
    // Image and pulse are checked separately, so an indicator with just one of them assigned still
    // shows its state.
    if (image) image->SetSpriteId(connected ? m_SuccessAlert : m_WarningAlert);
    if (pulse) pulse->m_Animate = !connected;
}

}  // namespace zk
