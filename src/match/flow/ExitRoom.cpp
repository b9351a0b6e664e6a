/*
 * Takes the local player out of a match in two halves: the exit request sends the last room
 * changes and asks to leave, then the client's leave event forgets the room and loads the lobby. A
 * static flag joins the halves, so a leave not requested here passes without effect. The property
 * changes must precede the leave, because they are skipped once the room is gone.
 */
#include "match/flow/ExitRoom.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "engine/Log.hpp"
#include "engine/rooms/LevelSync.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/flow/RoomController.hpp"

namespace zk {

using engine::rooms::RoomClient;
using engine::rooms::RoomMap;
using engine::rooms::RoomValue;

namespace {

int HumansInMatch() {
    int humans = 0;
    for (const auto& [userId, manager] : NetworkSpawner::PlayerPool)
        if (manager && !manager->IsBot()) ++humans;
    return humans;
}

}  // namespace

void ExitRoom::Exit() {
    m_ExitingRoom = true;
    RoomClient& client = RoomController::Client();
    // The last human closing the room: nobody is left to play in it, so it goes as soon as it is empty.
    if (client.InRoom() && client.IsMasterClient() && HumansInMatch() == 1) client.SetEmptyRoomTtl(0);
    RemovePlayerProperties();
    if (client.InRoom()) {
        client.LeaveRoom(true);
        return;
    }
    // With no room joined no leave will be reported, so the second half runs directly.
    OnLeftRoom();
}

void ExitRoom::RemovePlayerProperties() {
    RoomClient& client = RoomController::Client();
    const engine::rooms::Player* local = client.LocalPlayer();
    if (!client.InRoom() || !local) return;
    RoomMap removal;
    for (const auto& [key, value] : local->customProperties) removal.emplace(key, RoomValue{});
    // emplace skips keys already added, so a key both held and listed is sent once, with an empty
    // value.
    for (const char* key : kPlayerKeys) removal.emplace(key, RoomValue{});
    client.SetPlayerProperties(local->actorNumber, removal);
}

void ExitRoom::OnEnable() {
    m_Subscribed = &RoomController::Client();
    m_LeftToken = m_Subscribed->OnLeftRoom.Add([this] { OnLeftRoom(); });
}

void ExitRoom::OnDisable() {
    // Removal uses the client kept at subscription, since Client() may return another one after
    // SetClient.
    if (m_Subscribed) m_Subscribed->OnLeftRoom.Remove(m_LeftToken);
    m_Subscribed = nullptr;
    m_LeftToken = 0;
}

void ExitRoom::OnLeftRoom() {
    if (!m_ExitingRoom) return;
    RoomController::ForgetCurrentRoom();
    RoomController::Client().Levels().SetAutomaticallySyncScene(false);
    m_ExitingRoom = false;
    if (m_SceneLoader) {
        m_SceneLoader->LoadAddressable(kLobbyScene);
    } else {
        engine::Log::Error("[match] the exit has no scene loader: \"Main\" cannot load");
    }
    m_OnLeftRoomEvent.Invoke();
}

void CancelExit::DoCancelExit() {
    if (m_ExitGameDialog) m_ExitGameDialog->SetActive(false);
}

}  // namespace zk
