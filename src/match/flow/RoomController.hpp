#pragma once
// The room operations under the match loaders, and the room service's callbacks as named events of the
// global event bus. The operations are class-wide and act on the game's room client (RoomClient::Default(),
// or the one given to SetClient, for tests); the component turns that client's callbacks into these events,
// all without arguments unless given:
//   "OnConnectedToMasterClient", "OnJoinRandomFailed", "OnRetryJoinRoom" (int: retry 1..5),
//   "OnJoinRoomFailed", "OnJoinedRoom", "OnOtherPlayerJoinedRoom" (engine::rooms::Player),
//   "OnOtherPlayerLeftRoom" (engine::rooms::Player), "OnLeftedRoom", "OnCreateRoomFailed", "OnCreatedRoom".
// Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/RoomSettings.hpp"

namespace zk {

class RoomController : public engine::Behaviour {
public:
    static constexpr const char* FIRST_PROP_KEY = "first";
    static constexpr const char* GAME_MODE_ID = "gm_id";
    static constexpr const char* PRIVATE_ROOM_PROP_KEY = "pr";
    static constexpr const char* DEV_PROP_KEY = "dev";
    static constexpr const char* APP_VERSION_KEY = "appv";
    static constexpr const char* PLATFORM_PROP_KEY = "pl";  // written by no operation

    // The next room is a private one.
    static inline bool IsPrivate = false;
    // The code the player typed for a private room to create.
    static inline std::string CreatedPrivateRoomTag;
    // Room id of the private room to join (found by its code); the loader joins it and clears it.
    static inline std::string PrivateRoomId;
    // Retries made for join failures of the still-an-active-member kind.
    static inline std::int32_t JoinRetries = 0;
    // Name of the last room joined; forgotten when the player leaves a room or the match ends.
    static inline std::optional<std::string> m_CurrentRoomId;

    static inline engine::Event<> OnRoomLeft;
    static inline engine::Event<const std::string&, const std::string&> OnPrivateRoomCreated;  // tag, room name
    static inline engine::Event<> OnCreateError;                                               // nothing raises it

    // The client the operations act on; nullptr: RoomClient::Default().
    static void SetClient(engine::rooms::RoomClient* client);
    static engine::rooms::RoomClient& Client();

    static engine::rooms::RoomOptions Options(const RoomSettings& settings);
    static std::vector<std::string> Keys();

    static bool CreateRoom(const RoomSettings& settings);
    static bool CreateRoom(const std::string& roomName, const RoomSettings& settings);
    static bool EnterRoom(const RoomSettings& settings);
    static bool EnterRoom(const std::string& roomName);
    static bool RejoinRoom(const std::string& roomName);
    // Clears the local player's custom properties and leaves the room (not as inactive); outside a room nothing.
    static void ExitRoom();
    // Makes the current room invisible in the lobby; it stays open.
    static void CloseRoom();
    // Forgets the last room joined (the match ended): a later reconnection must not go back into it.
    static void ForgetCurrentRoom();

    // Seconds between the retries of a join refused because this user is still an active member.
    static constexpr float kJoinRetryDelaySeconds = 3.0f;
    static constexpr std::int32_t kMaxJoinRetries = 5;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Only one enabled controller forwards the client's callbacks (the first one enabled; the next one
    // takes over when it goes), so that no event is raised twice.
    void Subscribe();
    void Unsubscribe();
    void OnJoinFailed(int code, const std::string& message);
    void OnCreateFailed(int code, const std::string& message);
    void OnCreated();
    void OnJoined();
    void OnLeft();
    static engine::Routine RetryJoin(engine::Ref<RoomController> self, std::string roomName);

    engine::rooms::RoomClient* m_Subscribed = nullptr;
    std::vector<std::function<void()>> m_Unsubscribe;
};

}  // namespace zk
