#include "engine/rooms/LevelSync.hpp"

#include <exception>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace engine::rooms {

namespace {

// Whether a value of the level property names a level to follow. A removal or an empty name is nothing to
// follow; a value of another kind is bad input.
bool NamesLevel(const RoomValue& value) {
    if (value.IsEmpty()) return false;
    const std::string* name = value.Get<std::string>();
    if (!name) {
        Log::Error(std::string("[rooms] room property '") + kLevelProperty + "' holds a " +
                   RoomValueTypeName(value.Type()) + ", not a scene name; not followed");
        return false;
    }
    return !name->empty();
}

}  // namespace

LevelSync::LevelSync(RoomClient& client) : m_Client(client) {}

LevelSync::~LevelSync() { Unsubscribe(); }

void LevelSync::LoadLevel(const std::string& name) {
    if (!Engine::TryCurrent()) return Log::Error("[rooms] cannot load level '" + name + "': no engine is running");
    // Written only once the load is under way: the others would fail on a level that cannot load.
    if (LoadSingle(name) && m_AutoSync && m_Client.IsMasterClient()) SetSyncedLevelName(name);
}

bool LevelSync::SetSyncedLevelName(const std::string& name, const RoomMap& extraProperties) {
    if (!m_Client.IsMasterClient()) return false;
    RoomMap properties = extraProperties;
    properties[kLevelProperty] = RoomValue{name};
    return m_Client.SetRoomProperties(properties);
}

std::string LevelSync::SyncedLevelName() const {
    const Room* room = m_Client.CurrentRoom();
    if (!room) return {};
    auto it = room->customProperties.find(kLevelProperty);
    return it == room->customProperties.end() ? std::string() : it->second.StringOr();
}

void LevelSync::PauseUntilSceneLoaded() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error("[rooms] no engine is running: no scene-loaded notice could resume the message queue, so it keeps running");
        return;
    }
    // One subscription at a time; an expired hook means its engine is gone and this one is new.
    if (m_Hook.expired()) {
        auto hook = std::make_shared<SceneLoadedHook>(SceneLoadedHook{this});
        m_Engine = engine;
        m_Hook = hook;
        m_SceneLoadedToken = engine->Scenes().SceneLoaded.Add([hook](Scene& scene, LoadSceneMode) {
            if (hook->owner) hook->owner->OnSceneLoaded(scene);
        });
    }
    m_Client.SetMessageQueueRunning(false);
    m_Loading = true;
}

void LevelSync::DefaultLoadLevelIfSynced() {
    if (!m_AutoSync || m_Client.IsMasterClient() || !m_Client.InRoom()) return;
    const std::string name = SyncedLevelName();
    if (name.empty()) return;
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error("[rooms] cannot follow level '" + name + "': no engine is running");
        return;
    }
    if (const Scene* active = engine->Scenes().GetActiveScene(); active && active->Name() == name) return;
    LoadSingle(name);
}

void LevelSync::OnJoinedRoom() {
    if (!m_AutoSync || m_Client.IsMasterClient()) return;
    const Room* room = m_Client.CurrentRoom();
    if (!room) return;
    auto it = room->customProperties.find(kLevelProperty);
    if (it != room->customProperties.end() && NamesLevel(it->second)) RunHandler();
}

void LevelSync::OnRoomPropertiesChanged(const RoomMap& changes) {
    if (!m_AutoSync || m_Client.IsMasterClient()) return;
    auto it = changes.find(kLevelProperty);
    if (it != changes.end() && NamesLevel(it->second)) RunHandler();
}

void LevelSync::RunHandler() {
    if (!m_Handler) return DefaultLoadLevelIfSynced();
    // A copy: the handler may install another one while it runs.
    std::function<void()> handler = m_Handler;
    // It runs inside RoomClient::Service(), which must not be unwound.
    try {
        handler();
    } catch (const std::exception& e) {
        Log::Error(std::string("[rooms] the synced level handler failed: ") + e.what());
    } catch (...) {
        Log::Error("[rooms] the synced level handler failed");
    }
}

void LevelSync::OnSceneLoaded(Scene&) {
    Unsubscribe();
    Resume();
}

bool LevelSync::LoadSingle(const std::string& name) {
    Engine* engine = Engine::TryCurrent();
    // An unknown name gets the scene manager's error line, and nothing is paused for a load that will not come.
    if (!engine || !engine->Scenes().LoadScene(name, LoadSceneMode::Single)) return false;
    // The load runs next frame: its scene-loaded notice comes after this pause.
    PauseUntilSceneLoaded();
    return true;
}

void LevelSync::Unsubscribe() {
    if (std::shared_ptr<SceneLoadedHook> hook = m_Hook.lock()) {
        hook->owner = nullptr;
        m_Engine->Scenes().SceneLoaded.Remove(m_SceneLoadedToken);
    }
    m_Hook.reset();
    m_Engine = nullptr;
    m_SceneLoadedToken = 0;
}

void LevelSync::Resume() {
    m_Loading = false;
    m_Client.SetMessageQueueRunning(true);
}

}  // namespace engine::rooms
