// The room-wide level loads of RoomNetwork: the master client writes what to load into the room
// properties, the other clients follow it through the level sync's handler, and every client loads the
// scene itself with its room message queue paused until the scene has loaded.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Application.hpp"
#include "engine/AsyncOperation.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/rooms/LevelSync.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/SceneLoaderNetwork.hpp"
#include "match/RoomNetwork.hpp"

namespace zk {

namespace {

using engine::rooms::RoomValue;

constexpr int kLevelPriority = 100;

struct LevelLoadState {
    std::optional<engine::AsyncOperationHandle<engine::SceneInstance>> handle;
    std::string handleKey;                                // the level the stored handle loads
    std::shared_ptr<engine::AsyncOperation> builtInLoad;  // the last room-wide load of a built-in scene
    float last = 0.0f;
};

LevelLoadState& State() {
    static LevelLoadState state;
    return state;
}

// SceneLoader::LoadNetwork's road into the room.
class RoomSceneLoaderNetwork final : public SceneLoaderNetwork {
public:
    bool LoadLevel(const std::string& levelName) override { return RoomNetwork::LoadLevel(levelName); }
    bool LoadLevelAddressable(const std::string& levelName, engine::LoadSceneMode mode, bool activateOnLoad) override {
        return RoomNetwork::LoadLevelAddressable(levelName, mode, activateOnLoad);
    }
};

std::string ActiveSceneName() {
    engine::Engine* engine = engine::Engine::TryCurrent();
    const engine::Scene* active = engine ? engine->Scenes().GetActiveScene() : nullptr;
    return active ? active->Name() : std::string();
}

// A property the master wrote for the level load, or nullptr (with an error line) when it is missing or of
// another kind.
template <typename T>
const T* LevelProperty(const engine::rooms::RoomMap& properties, const char* key, const std::string& level) {
    auto it = properties.find(key);
    const T* value = it == properties.end() ? nullptr : it->second.Get<T>();
    if (!value)
        engine::Log::Error(std::string("[rooms] level '") + level + "': room property '" + key +
                           "' is missing or of the wrong kind; the level is not followed");
    return value;
}

}  // namespace

void RoomNetwork::InstallLevelLoads() {
    Client().Levels().SetSyncedLevelHandler(&RoomNetwork::LoadLevelIfSynced);
    SceneLoaderNetwork::Install(std::make_shared<RoomSceneLoaderNetwork>());
}

bool RoomNetwork::LoadLevelAddressable(const std::string& levelName, engine::LoadSceneMode mode, bool activateOnLoad) {
    if (engine::Application::IsQuitting()) return false;
    engine::rooms::RoomClient& client = Client();
    engine::rooms::LevelSync& levels = client.Levels();
    // One update: a follower that sees the level also sees how to load it. Only the master writes.
    if (levels.AutomaticallySyncScene() && client.IsMasterClient())
        levels.SetSyncedLevelName(levelName, {{kAddressableProperty, RoomValue{true}},
                                              {kSceneModeProperty, RoomValue{static_cast<std::int32_t>(mode)}},
                                              {kAutostartProperty, RoomValue{activateOnLoad}}});
    levels.PauseUntilSceneLoaded();

    LevelLoadState& state = State();
    state.handle = engine::Addressables::LoadSceneAsync(levelName, mode, activateOnLoad, kLevelPriority);
    state.handleKey = levelName;
    // A load that fails never brings the scene-loaded notice that would resume the queue.
    state.handle->OnCompleted([levelName](const engine::AsyncOperationHandle<engine::SceneInstance>& done) {
        if (done.Status() != engine::AsyncOperationStatus::Failed) return;
        engine::Log::Error("[rooms] the room-wide load of level '" + levelName +
                           "' failed; room messages are processed again");
        if (State().handleKey == levelName) Client().SetMessageQueueRunning(true);
    });
    return state.handle->Status() != engine::AsyncOperationStatus::Failed;
}

bool RoomNetwork::LoadLevel(const std::string& levelName) {
    if (engine::Application::IsQuitting()) return false;
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) {
        engine::Log::Error("[rooms] cannot load level '" + levelName + "': no engine is running");
        return false;
    }
    std::shared_ptr<engine::AsyncOperation> load = engine->Scenes().LoadSceneAsync(levelName);
    if (load->Failed()) return false;  // the scene manager has said why
    State().builtInLoad = load;
    engine::rooms::RoomClient& client = Client();
    engine::rooms::LevelSync& levels = client.Levels();
    levels.PauseUntilSceneLoaded();
    // Written once the load is under way: followers would fail on a level that cannot load.
    if (levels.AutomaticallySyncScene() && client.IsMasterClient())
        levels.SetSyncedLevelName(levelName, {{kAddressableProperty, RoomValue{false}}});
    return true;
}

void RoomNetwork::LoadLevelIfSynced() {
    engine::rooms::RoomClient& client = Client();
    engine::rooms::LevelSync& levels = client.Levels();
    const engine::rooms::Room* room = client.CurrentRoom();
    if (!levels.AutomaticallySyncScene() || client.IsMasterClient() || !room) return;
    const std::string level = levels.SyncedLevelName();
    if (level.empty() || level == ActiveSceneName()) return;
    const engine::rooms::RoomMap& properties = room->customProperties;
    auto addressable = properties.find(kAddressableProperty);
    if (addressable == properties.end() || !addressable->second.Or<bool>(false)) {
        LoadLevel(level);
        return;
    }
    // The same level again (a repeated notice) while its load runs or after it loaded: nothing new to load.
    LevelLoadState& state = State();
    if (state.handle && state.handleKey == level && state.handle->Status() != engine::AsyncOperationStatus::Failed)
        return;
    const auto* mode = LevelProperty<std::int32_t>(properties, kSceneModeProperty, level);
    const bool* autostart = LevelProperty<bool>(properties, kAutostartProperty, level);
    if (!mode || !autostart) return;
    if (*mode != static_cast<std::int32_t>(engine::LoadSceneMode::Single) &&
        *mode != static_cast<std::int32_t>(engine::LoadSceneMode::Additive)) {
        engine::Log::Error("[rooms] level '" + level + "': unknown scene mode " + std::to_string(*mode) +
                           "; the level is not followed");
        return;
    }
    LoadLevelAddressable(level, static_cast<engine::LoadSceneMode>(*mode), *autostart);
}

float RoomNetwork::LevelLoadingProgress() {
    LevelLoadState& state = State();
    float value = 0.0f;
    if (state.handle) value = state.handle->IsValid() ? state.handle->PercentComplete() : 0.0f;
    // A finished built-in load reads finished even when nobody looked while it ran.
    else if (state.builtInLoad)
        value = state.builtInLoad->IsDone() ? 1.0f : state.builtInLoad->Progress();
    else
        value = state.last > 0.0f ? 1.0f : state.last;
    state.last = value;
    return value;
}

const engine::AsyncOperationHandle<engine::SceneInstance>* RoomNetwork::AddressableLoadHandle() {
    LevelLoadState& state = State();
    return state.handle ? &*state.handle : nullptr;
}

void RoomNetwork::ResetLevelLoad() { State() = LevelLoadState{}; }

}  // namespace zk
