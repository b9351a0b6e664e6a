#pragma once
// The second, slimmer form of the match loader for the scene "NetworkLoader": the single-mode road of
// NetworkLoader (queue or team, room entry, preload, waiting map, PlayerLoad, reveal, self-unload) without
// connecting to the room service itself, without timers, back button, search-all road or creation retries,
// and with the character templates taken from the built-in resources. See docs/match-loader.md.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "match/loader/QueueLoaderBase.hpp"

namespace zk {

class NetworkLoaderV2 : public QueueLoaderBase {
public:
    // Process-wide, this form's own.
    static inline InstantiatedCharacters m_Instantiated;

    void Enter();
    void OnRoomLeft();
    void OnJoinRoomFailed();
    void OnJoinRandomFailed();
    void OnCreatedRoom();
    void OnJoinedRoom();
    void OnPlayerEntered(engine::GameObject* object, const CharacterPtr& record);
    void OnOtherPlayerLeftRoom(const engine::rooms::Player& player);

protected:
    // When the object is first active: the room client's settings; enters, or leaves the room first.
    void Awake() override;
    // Each time it is enabled: listens to the room notices.
    void OnEnable() override;
    // Every frame: the waiting map's progress.
    void Update() override;
    // When destroyed: this form's records are emptied and the room-left callback withdrawn.
    void OnDestroy() override;

private:
    static engine::Routine EnterRoutine(engine::Ref<NetworkLoaderV2> self);
    static engine::Routine Preload(engine::Ref<NetworkLoaderV2> self);
    static engine::Routine Unload(engine::Ref<NetworkLoaderV2> self);
    void StartUnload() override;

    engine::EventToken m_RoomLeftToken = 0;
};

}  // namespace zk
