#pragma once
// The third and smallest form of the match loader for the scene "NetworkLoader": it enters no room and asks
// no queue or team; another component starts the room entry. It falls back from a failed join to the room
// settings, preloads the waiting map and the local character's template once in a room, hides the characters
// as they are announced, reveals them and unloads its own scene. It sends no PlayerLoad. See
// docs/match-loader.md.
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "match/loader/MatchLoaderBase.hpp"

namespace zk {

class NetworkGameLoader : public MatchLoaderBase<Core> {
public:
    // Process-wide, this form's own.
    static inline InstantiatedCharacters m_Instantiated;

    // Waits one frame; it enters no room.
    static engine::Routine Enter();
    void OnPlayerEntered(engine::GameObject* object, const CharacterPtr& record);
    void OnJoinRoomFailed();
    void OnJoinRandomFailed();
    void OnCreatedRoom();
    void OnJoinedRoom();

protected:
    // When the object is first active: the room client's settings, then Enter().
    void Awake() override;
    // Each time it is enabled: listens to the room notices.
    void OnEnable() override;
    // When destroyed: this form's records are emptied.
    void OnDestroy() override;

private:
    static engine::Routine Preload(engine::Ref<NetworkGameLoader> self);
    static engine::Routine Unload(engine::Ref<NetworkGameLoader> self);
    void StartUnload() override;
};

}  // namespace zk
