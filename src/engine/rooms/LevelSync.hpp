#pragma once
// Scene synchronisation of a room: the master client's room-wide level load, which the other clients follow
// when they join or when it changes, through the room property kLevelProperty.
//
// With AutomaticallySyncScene on, LoadLevel on the master client writes the level into the room properties
// and loads it; a client that is not the master runs the synced-level handler when the property changes or
// when it joins a room that holds one. The default handler (DefaultLoadLevelIfSynced) loads the built-in
// scene of that name unless it is already the active scene; the game may install its own handler to do the
// loading itself. While a level load runs the room's message queue is paused; the next scene-loaded notice
// resumes it.
#include <functional>
#include <memory>
#include <string>

#include "engine/rooms/RoomValue.hpp"

namespace engine {
class Engine;
class Scene;
}

namespace engine::rooms {

class RoomClient;

// The room property that names the synced level.
inline constexpr const char* kLevelProperty = "level";

class LevelSync {
public:
    explicit LevelSync(RoomClient& client);
    ~LevelSync();
    LevelSync(const LevelSync&) = delete;
    LevelSync& operator=(const LevelSync&) = delete;

    void SetAutomaticallySyncScene(bool on) { m_AutoSync = on; }
    [[nodiscard]] bool AutomaticallySyncScene() const { return m_AutoSync; }

    // Room-wide load of a built-in scene: with automatic sync on, the master writes the synced level first.
    // Then the message queue pauses and the scene loads (single); the next scene-loaded notice resumes.
    // A scene that cannot load (unknown, or no engine) is logged; nothing is written or paused then.
    void LoadLevel(const std::string& name);
    // Writes the synced level (master client only; a no-op elsewhere). Extra room properties go in the same
    // update (the game adds its own there).
    bool SetSyncedLevelName(const std::string& name, const RoomMap& extraProperties = {});
    // The synced level of the current room ("" when none).
    [[nodiscard]] std::string SyncedLevelName() const;
    // Pauses the room's message queue until the next scene-loaded notice (a level load the game drives).
    // The subscription is made here and ends with the notice, the engine or this object. Without an engine
    // it logs an error and leaves the queue running: nothing could resume it.
    void PauseUntilSceneLoaded();
    [[nodiscard]] bool IsLoadingLevel() const { return m_Loading; }

    // What a client that is not the master does when the synced level changes; empty restores the default.
    // It runs inside RoomClient::Service(); an exception it throws is logged and goes no further.
    void SetSyncedLevelHandler(std::function<void()> handler) { m_Handler = std::move(handler); }
    // With automatic sync on, on a client that is not the master: loads the synced level (single, pausing as
    // LoadLevel does) unless it is the active scene already.
    void DefaultLoadLevelIfSynced();

    // From RoomClient: the room was joined (a level already set is followed), or its properties changed (a
    // change of kLevelProperty to a scene name is followed; a value of another kind is logged and ignored).
    void OnJoinedRoom();
    void OnRoomPropertiesChanged(const RoomMap& changes);

private:
    // Lives inside the scene manager's SceneLoaded entry: it goes when the entry is removed or the engine
    // that holds it is destroyed, so a live hook proves that engine is still the current one.
    struct SceneLoadedHook {
        LevelSync* owner;
    };

    void RunHandler();
    void OnSceneLoaded(Scene& scene);
    // Queues a single load through the engine's scene manager, then pauses until it has loaded; false, with
    // nothing paused, when it could not be queued.
    bool LoadSingle(const std::string& name);
    void Unsubscribe();
    void Resume();

    RoomClient& m_Client;
    bool m_AutoSync = false;
    bool m_Loading = false;
    std::function<void()> m_Handler;
    unsigned long long m_SceneLoadedToken = 0;
    Engine* m_Engine = nullptr;  // the engine of the subscription; valid while m_Hook is alive
    std::weak_ptr<SceneLoadedHook> m_Hook;
};

}  // namespace engine::rooms
