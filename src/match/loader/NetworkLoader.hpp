#pragma once
// The match loader of the scene "NetworkLoader": from the lobby's play button to the waiting map. It connects
// to the room service when needed, asks the match queue (or waits for the team leader's match id), enters a
// room, preloads what the match needs, loads the waiting map additively, announces PlayerLoad, hides the
// other characters until the expected ones have entered, reveals them and unloads its own scene. Two timers
// offer the back button when entering or waiting takes too long. See docs/match-loader.md.
//
// Rooms: a private room to join (RoomController::PrivateRoomId) is joined by name and forgotten; a private
// room to create (RoomController::IsPrivate) is created, never found by a random join.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "heroes/GameModeData.hpp"
#include "match/loader/QueueLoaderBase.hpp"

namespace zk {

class NetworkLoader : public QueueLoaderBase {
public:
    static constexpr float kWaitForPlayersSeconds = 15.0f;
    static constexpr float kWaitForEnteringSeconds = 25.0f;
    static constexpr const char* kGameVersion = "2.4.3";
    static constexpr std::uint16_t kPort = 5055;
    static constexpr std::int32_t kPracticeModeId = 10;
    static constexpr const char* kNoModesTitle = "Error";
    static constexpr const char* kNoModesMessage = "No game mode is available to search";

    // Designer-set.
    std::string m_FallbackRegion;
    engine::Ref<engine::GameObject> m_BackButton;
    GameModeDataPtr m_FirstGameModeData;

    // Run-time.
    bool m_IsFirst = false;
    bool m_WaitingForEntering = false;
    double m_WaitingForEnterTime = 0;
    bool m_WaitingForPlayers = false;
    double m_WaitingForPlayersStartTime = 0;
    bool m_BackSetted = false;
    std::string m_WaitingForPlayersText = "Waiting for players...";
    std::string m_LoadingMapText = "Loading map...";
    std::string m_LoadingResourcesText = "Loading resources...";
    std::string m_EnteringMapText = "Entering to map...";
    std::string m_ThisIsTakingToLongText = "This is taking too long...";

    // Process-wide: the characters recorded so far (non-master clients only), and the room-creation
    // retries left for the process.
    static inline InstantiatedCharacters m_Instantiated;
    static inline int RetryCount = 5;

    void Connect();
    void Enter();
    void SetEntering();
    void SetWaiting();
    // The back button: leaves the room and returns to the lobby.
    void Back();
    [[nodiscard]] static bool IsPracticeRoom();

    void OnConnectedToMasterClient();
    void OnCreateRoomFailed();
    void OnJoinRoomFailed();
    void OnJoinRandomFailed();
    void OnCreatedRoom();
    void OnJoinedRoom();
    void OnPlayerEntered(engine::GameObject* object, const CharacterPtr& record);
    void OnOtherPlayerLeftRoom(const engine::rooms::Player& player);

protected:
    // When the object is first active: texts, flags, the room client's settings, then the state decision.
    void Awake() override;
    // Each time it is enabled: listens to the room notices.
    void OnEnable() override;
    // Every frame: the two timers and the waiting map's progress.
    void Update() override;
    // When the application quits while loading a new player's practice room: a diagnostic event.
    void OnApplicationQuit() override;
    // When destroyed: the process-wide records are emptied.
    void OnDestroy() override;
    // The waiting map failed: the player is told and offered the back button.
    void OnMapLoadFailed() override;

private:
    static engine::Routine EnterSingle(engine::Ref<NetworkLoader> self);
    static engine::Routine EnterAll(engine::Ref<NetworkLoader> self);
    static engine::Routine Preload(engine::Ref<NetworkLoader> self);
    static engine::Routine Unload(engine::Ref<NetworkLoader> self);
    // The first id of "available_mode_ids", its game mode stored as the fallback; nothing for an empty list.
    static std::optional<std::int32_t> TakeFallbackMode();
    void StartUnload() override;
    void ShowBack(const std::string& text, bool keepValue);
};

}  // namespace zk
