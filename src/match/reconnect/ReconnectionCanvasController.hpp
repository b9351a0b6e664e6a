#pragma once
// The reconnection overlay's three indicators (internet, server, room), driven by "OnReconnect": a connected
// one shows the success sprite and stops its pulse, a disconnected one the warning sprite and pulses.
#include <string>

#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/HeartbeatEffect.hpp"

namespace zk {

class ReconnectionCanvasController : public engine::Behaviour {
public:
    // Designer-set: sprite ids (the error and no-status ones are not used).
    std::string m_WarningAlert;
    std::string m_SuccessAlert;
    std::string m_ErrorAlert;
    std::string m_NoStatusAlert;
    engine::Ref<engine::Image> m_InternetConnectionAlert;
    engine::Ref<engine::Image> m_ServerConnectionAlert;
    engine::Ref<engine::Image> m_RoomConnectionAlert;
    engine::Ref<HeartbeatEffect> m_InternetConnectionHeartbeatEffect;
    engine::Ref<HeartbeatEffect> m_ServerConnectionHeartbeatEffect;
    engine::Ref<HeartbeatEffect> m_RoomConnectionHeartbeatEffect;

    // The room client whose connection the server indicator shows at start (the process's by default).
    void SetClient(engine::rooms::RoomClient& client) { m_Client = &client; }

    void OnReconnect(bool internetConnected, bool serverConnected, bool roomConnected);
    void OnInternetConnection(bool connected);
    void OnServerConnection(bool connected);
    void OnRoomConnection(bool connected);

protected:
    // Creation: listens to "OnReconnect" until destroyed.
    void Awake() override;
    // Before the first frame: internet as the device reports it, server as connected now, room not.
    void Start() override;
    void OnDestroy() override;

private:
    void Set(engine::Image* image, HeartbeatEffect* pulse, bool connected) const;

    engine::rooms::RoomClient* m_Client = nullptr;
    engine::EventToken m_Token = 0;
};

}  // namespace zk
