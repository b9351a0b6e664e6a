#pragma once
// The game's additions to the room service: networked creation from addressable templates (the template
// comes through the game's asset caches, which may still be loading it) and the room-wide load of an
// addressable scene. Both act on RoomClient::Default() unless SetClient names another (tests).
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Task.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace engine {
class GameObject;
namespace rooms {
class RoomClient;
}
}  // namespace engine

namespace zk {

class RoomNetwork {
public:
    static void SetClient(engine::rooms::RoomClient* client);
    static engine::rooms::RoomClient& Client();

    // --- Networked creation (announced with event 213, cached for later joiners).
    // A player-owned object; no object (and an error line) outside a room or when the template fails.
    static engine::Task<engine::Ref<engine::GameObject>> InstantiateAsync(std::string key, engine::Vector3 position,
                                                                          engine::Quaternion rotation,
                                                                          std::uint8_t group,
                                                                          engine::rooms::RoomArray data);
    // A room-owned object; only the master client creates (elsewhere no object, no log).
    static engine::Task<engine::Ref<engine::GameObject>> InstantiateRoomObjectAsync(std::string key,
                                                                                    engine::Vector3 position,
                                                                                    engine::Quaternion rotation,
                                                                                    std::uint8_t group,
                                                                                    engine::rooms::RoomArray data);

    // --- Room-wide level loads.
    // An addressable scene for the whole room: the master writes "addressable", "scenemode", "autostart" and
    // the synced level; every client pauses its message queue until the next scene-loaded notice and begins
    // the load. False when it could not be started.
    static bool LoadLevelAddressable(const std::string& levelName, engine::LoadSceneMode mode, bool activateOnLoad);
    // A built-in scene for the whole room ("addressable" = false first, on the master).
    static bool LoadLevel(const std::string& levelName);
    // The non-master client's answer to a changed synced level (installed as the level sync's handler).
    static void LoadLevelIfSynced();
    // The current level load's progress, 0..1 (see docs/match-game.md).
    static float LevelLoadingProgress();
    // The handle of the last addressable level load (null before the first); it stays until the next one.
    static const engine::AsyncOperationHandle<engine::SceneInstance>* AddressableLoadHandle();
    // Forgets the stored handle and progress (a new match).
    static void ResetLevelLoad();
    // Makes the room client's level sync follow through LoadLevelIfSynced and routes SceneLoader::LoadNetwork
    // here. Idempotent; the match scenes' controllers call it when they are created.
    static void InstallLevelLoads();

    // The room properties of an addressable room-wide load, next to the level sync's own level name.
    static constexpr const char* kAddressableProperty = "addressable";
    static constexpr const char* kSceneModeProperty = "scenemode";
    static constexpr const char* kAutostartProperty = "autostart";
};

}  // namespace zk
