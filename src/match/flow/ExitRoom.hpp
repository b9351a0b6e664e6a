#pragma once
// Leaving a running match from its exit dialog: Exit() tells a room about to have no human left to close
// at once, clears the player's room properties and leaves as an inactive member; once the room service
// reports the leave, the lobby "Main" loads. A room left for any other reason (a reconnection, a room
// change) loads nothing. CancelExit closes the dialog.
#include <array>

#include "engine/EventList.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/Core.hpp"
#include "framework/SceneLoader.hpp"

namespace zk {

class ExitRoom : public Core {
public:
    static constexpr const char* kLobbyScene = "Main";
    // The player properties the match writes, removed on exit.
    static constexpr std::array<const char*, 6> kPlayerKeys = {"PlayerCharacterAsset", "PlayerId",
                                                               "PlayerSpawnPoint",     "PlayerCharacterWeapon",
                                                               "PlayerNickname",       "PlayerReady"};

    // An exit asked through Exit() is under way (process-wide: the first component told of the leave acts).
    static inline bool m_ExitingRoom = false;

    // Designer-set.
    engine::Ref<SceneLoader> m_SceneLoader;
    engine::EventList<> m_OnLeftRoomEvent;  // after "Main" has been asked for

    void Exit();
    void RemovePlayerProperties();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLeftRoom();

    engine::EventToken m_LeftToken = 0;
    engine::rooms::RoomClient* m_Subscribed = nullptr;
};

class CancelExit : public Core {
public:
    engine::Ref<engine::GameObject> m_ExitGameDialog;  // designer-set

    void DoCancelExit();
};

}  // namespace zk
