/*
 * Carries the players from the waiting map to the match map while a passing scene is shown. Each
 * client announces its arrival; once the arrivals reach the number of humans in
 * NetworkSpawner::PlayerPool, Preload loads the map and then the character templates. The server's
 * AllPlayersReady event starts Unload, which waits for m_AllPlayersEntered and
 * m_AllResourcesLoaded before it removes the passing scene. Arrivals, entered characters and
 * leaving players change the same lists in no fixed order, so each handler compares the counts
 * again. Update turns the resulting percentages into one loading bar.
 */
#include "match/game/NetworkMapPasserController.hpp"

#include <algorithm>
#include <random>
#include <utility>

#include "backend/LoadingScreen.hpp"
#include "backend/WSClient.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "engine/Engine.hpp"
#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/Time.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/rooms/LevelSync.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/DynamicLocalizator.hpp"
#include "framework/SceneLoader.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/RoomEventCodes.hpp"
#include "match/RoomNetwork.hpp"
#include "match/flow/RoomController.hpp"
#include "match/game/MatchGameSupport.hpp"
#include "profile/Profile.hpp"

namespace zk {

namespace {

constexpr const char* kMainScene = "Main";
// The bar's stage borders: arrivals fill 0 to 0.3, the level load 0.3 to 0.55, entered characters
// 0.55 to 0.75, and players with the map loaded 0.75 to 1. They must keep rising, or the bar would
// run backwards.
constexpr float kScenePasserShare = 0.3f;
constexpr float kLevelLoadEnd = 0.55f;
constexpr float kEnteredEnd = 0.75f;
constexpr const char* kQuitEvent = "application_close_while_loading_practice_room";
constexpr const char* kQuitDescription = "The user closes on NetworkMapPasserController while loading Cargo-Practice.";

std::size_t DrawIndex(std::size_t count) {
    // With 0 or 1 entries the result is 0 without a draw, so the caller has to rule out an empty
    // list before indexing. Otherwise s_MapDraw, when set, replaces the random draw and is held to
    // the last index: a 7 for 3 maps becomes 2. The distribution includes both ends, hence count -
    // 1.
    if (count <= 1) return 0;
    if (NetworkMapPasserController::s_MapDraw) return std::min(NetworkMapPasserController::s_MapDraw(count), count - 1);
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
}

std::string UserIdOf(const engine::Ref<CharacterManager>& hub) {
    // A missing hub or record gives an empty id, so the searches by user id can run over the list
    // without checks of their own.
    return hub && hub->m_Character ? hub->m_Character->UserId() : std::string();
}

engine::Scene* SceneOf(const engine::SceneInstance& instance) {
    // Null until the instance is valid; MapLoad polls this before it uses the scene.
    return instance.IsValid() ? instance.GetScene() : nullptr;
}

}  // namespace

std::string NetworkMapPasserController::TemplateKey(const std::string& asset, const std::string& skin, bool isBot) {
    // For asset "A" and skin "B" a bot gives "BotCharacter/SX/SXB_A" and a human
    // "SmartCharacter/B/B_A". The result is the key under which the addressables cache stores the
    // template, so the format has to match the asset names exactly.
    if (isBot) return "BotCharacter/SX/SX" + skin + "_" + asset;
    return "SmartCharacter/" + skin + "/" + skin + "_" + asset;
}

void NetworkMapPasserController::Awake() {
    // A text that is not found leaves the member as it was.
    if (auto text = DynamicLocalizator::GetTextStatic("loading")) m_LoadingText = *text;
    if (auto text = DynamicLocalizator::GetTextStatic("this_is_taking_too_long")) m_ThisIsTakingToLongText = *text;
    // Start of the wait that Update measures before it offers the back button.
    m_Waiting = engine::Time::GameTime();
    // A pass starts clean: the last match's level load must not read as this one's.
    RoomNetwork::ResetLevelLoad();
    // The reset has to stay ahead of LoadLevelIfSynced at the end of this method: that call may
    // begin this pass's load, which a later reset would drop.
    RoomNetwork::InstallLevelLoads();
    RoomNetwork::Client().Levels().SetAutomaticallySyncScene(true);
    ShowMapName("");
    if (matchgame::IsMasterClient()) RoomController::CloseRoom();
    // Both calls bring in other clients' arrivals: the first for the passing scene, the second for
    // the match map. This client enters itself in the lists directly, since its own calls go to
    // the others only.
    if (m_NetworkView) {
        m_NetworkView->AddTypedRpc<std::string>(
            kPlayerLoadSceneRpc, *this,
            std::function<void(std::string)>([this](const std::string& id) { PlayerLoadScene(id); }));
        m_NetworkView->AddTypedRpc<std::string>(
            kPlayerLoadMapRpc, *this,
            std::function<void(std::string)>([this](const std::string& id) { OnPlayerLoadMapRPC(id); }));
    } else {
        engine::Log::Error("[match] the map passer has no network view: other players are not told of arrivals");
    }
    // The master may have written the level before this pass began (a late arrival): follow it now.
    RoomNetwork::LoadLevelIfSynced();
}

void NetworkMapPasserController::OnEnable() {
    if (engine::Engine* engine = engine::Engine::TryCurrent())
        m_SceneLoadedToken = engine->Scenes().SceneLoaded.Add(
            [this](engine::Scene& scene, engine::LoadSceneMode) { OnSceneLoaded(scene); });
    NetworkEventHandler::Register(ServerToClientCodes::AllPlayersReady,
                                  RoomEventCallback(this, &NetworkMapPasserController::OnAllPlayersReady));
    m_EnteredToken = engine::EventBus::Register("OnPlayerEntered", this, &NetworkMapPasserController::OnPlayerEntered);
    m_LeftToken =
        engine::EventBus::Register("OnOtherPlayerLeftRoom", this, &NetworkMapPasserController::OnOtherPlayerLeftRoom);
    // Kept so that OnDisable removes the listeners from the very client they were added to, even
    // if RoomNetwork::Client() gives another one by then.
    m_Client = &RoomNetwork::Client();
    m_RoomLeftToken =
        m_Client->OnPlayerLeftRoom.Add([this](const engine::rooms::Player& player) { OnPlayerLeftRoom(player); });
    m_MasterToken = m_Client->OnMasterClientSwitched.Add(
        [this](const engine::rooms::Player& player) { OnMasterClientSwitched(player); });
}

void NetworkMapPasserController::OnDisable() {
    if (engine::Engine* engine = engine::Engine::TryCurrent()) engine->Scenes().SceneLoaded.Remove(m_SceneLoadedToken);
    m_SceneLoadedToken = 0;
    NetworkEventHandler::Unregister(ServerToClientCodes::AllPlayersReady,
                                    RoomEventCallback(this, &NetworkMapPasserController::OnAllPlayersReady));
    engine::EventBus::Unregister(m_EnteredToken);
    engine::EventBus::Unregister(m_LeftToken);
    m_EnteredToken = m_LeftToken = 0;
    // Null when OnEnable has not run since the last OnDisable; then there is nothing to remove.
    if (m_Client) {
        m_Client->OnPlayerLeftRoom.Remove(m_RoomLeftToken);
        m_Client->OnMasterClientSwitched.Remove(m_MasterToken);
    }
    m_Client = nullptr;
    m_RoomLeftToken = m_MasterToken = 0;
}

void NetworkMapPasserController::OnDestroy() {
    m_CharacterInstantiated.clear();
    m_CharacterObjects.clear();
    m_CharactersLoaded.clear();
}

void NetworkMapPasserController::OnSceneLoaded(engine::Scene& scene) {
    // The match map is loaded additively while this controller listens, so other scenes' notices
    // arrive too. The flag keeps a repeated notice for the passing scene from announcing this
    // player twice.
    if (m_Loaded || scene.Name() != kSceneName) return;
    m_Loaded = true;
    Invoke(
        [self = engine::Ref<NetworkMapPasserController>(this)] {
            if (self) self->Load();
        },
        0.0f);
}

void NetworkMapPasserController::Load() {
    const std::string local = matchgame::LocalUserId();
    // Counted locally first, because the call below does not come back to its sender.
    AddPlayerLoaded(local);
    if (m_NetworkView) m_NetworkView->RPC(kPlayerLoadSceneRpc, engine::rooms::RpcTarget::Others, local);
}

void NetworkMapPasserController::PlayerLoadScene(const std::string& userId) { AddPlayerLoaded(userId); }

// Takes arrivals from three sides: this client's own, the others' calls, and pending ones released
// by OnPlayerEntered. With three humans in the pool, the second arrival gives about 66.7 percent
// and the third gives 100 and starts the preload.
void NetworkMapPasserController::AddPlayerLoaded(const std::string& userId) {
    auto found = NetworkSpawner::PlayerPool.find(userId);
    if (found == NetworkSpawner::PlayerPool.end() || !found->second) {
        // Counted once the character is registered here (its entered notice).
        if (std::find(m_PendingArrivals.begin(), m_PendingArrivals.end(), userId) == m_PendingArrivals.end())
            m_PendingArrivals.push_back(userId);
        return;
    }
    const engine::Ref<CharacterManager>& hub = found->second;
    // A repeated arrival changes no count.
    if (std::find(m_CharactersLoaded.begin(), m_CharactersLoaded.end(), hub) != m_CharactersLoaded.end()) return;
    // Added before NoteEntered runs, which compares the number of entered characters with the size
    // of this list; in the other order the comparison would use a list one short.
    m_CharactersLoaded.push_back(hub);
    // Made on the waiting map and kept through the pass: announced there, before this pass listened.
    if (hub->m_Character) NoteEntered(userId, hub->m_Character, &hub->GetGameObject());
    // The pool may have grown or shrunk since the last arrival, so the target is counted afresh
    // before the share and the comparison use it.
    RecountHumans();
    m_PercentageCharactersLoadScene = matchgame::Share(m_CharactersLoaded.size(), m_NoBotsLength);
    if (m_CharactersLoaded.size() >= m_NoBotsLength) StartPreloadOnce();
}

void NetworkMapPasserController::RecountHumans() {
    // Bots send no arrival, so counting them would hold the preload back; entries whose hub is
    // gone are left out as well.
    m_NoBotsLength = static_cast<std::size_t>(
        std::count_if(NetworkSpawner::PlayerPool.begin(), NetworkSpawner::PlayerPool.end(),
                      [](const auto& entry) { return entry.second && !entry.second->IsBot(); }));
}

void NetworkMapPasserController::StartPreloadOnce() {
    // Set on repeated calls too, while m_PreloadStarted lets one Preload run. Both an arrival and
    // a departure can complete the count and lead here.
    m_AllPlayersLoadedScenePasser = true;
    if (m_PreloadStarted) return;
    m_PreloadStarted = true;
    StartRoutine(Preload());
}

// Runs in strict order: mode, map, then templates one after another. m_AllResourcesLoaded turns
// true only after the last of them, because Unload takes it as leave to remove the passing scene.
engine::Routine NetworkMapPasserController::Preload() {
    co_await engine::EndOfFrame{};
    GameModeDataPtr mode = matchgame::StoredGameMode();
    // The search-all mode is swapped for the stored fallback mode, whose maps are then the ones
    // drawn from.
    if (mode && mode->m_ModeId == kSearchAllModeId)
        mode = SharedData<GameModeData>::Instance().GetStored(SharedDataKeys::FallbackGameModeData);
    if (!mode) {
        engine::Log::Error("[match] the map pass has no game mode: no map to load");
        co_return;
    }
    m_MapNames = mode->GameModeMaps();
    m_MapDisplayNames = mode->GameModeMapsName();
    if (m_MapNames.empty()) {
        engine::Log::Error("[match] game mode " + std::to_string(mode->m_ModeId) + " has no maps");
        co_return;
    }
    // Every client draws for itself, but the master's draw decides what is loaded. On another
    // client the drawn name serves only as a substitute when no synced level name is known.
    const std::size_t index = DrawIndex(m_MapNames.size());
    const std::string map = m_MapNames[index];
    // The two lists run in parallel by index; a map without a display name is shown under its
    // scene name.
    if (matchgame::IsMasterClient()) ShowMapName(index < m_MapDisplayNames.size() ? m_MapDisplayNames[index] : map);
    engine::Routine mapLoad = MapLoad(map);
    co_await std::move(mapLoad);
    // A snapshot: a player leaving meanwhile changes the list.
    const std::vector<engine::Ref<CharacterManager>> characters = m_CharactersLoaded;
    for (const engine::Ref<CharacterManager>& hub : characters) {
        // Hubs in the snapshot can go while an earlier template loads, so each is checked when its
        // turn comes.
        if (!hub || !hub->m_Character) continue;
        // This reference is used up in building the key, before the co_await during which the hub
        // may go.
        const Character& record = *hub->m_Character;
        engine::Routine preload =
            PreloadTemplate(TemplateKey(record.CharacterAssetObject(), record.CharacterSkin(), record.IsBot()));
        co_await std::move(preload);
    }
    m_AllResourcesLoaded = true;
    co_await engine::EndOfFrame{};
}

// The master starts the level load; the other clients wait for it to reach them through the level
// sync. From there both follow the same handle, activate the scene and report the map loaded. The
// map name comes by value, as the routine outlives the call that made it.
engine::Routine NetworkMapPasserController::MapLoad(std::string map) {
    const bool master = matchgame::IsMasterClient();
    if (master) {
        if (m_SceneLoader)
            m_SceneLoader->LoadNetwork(map, true, engine::LoadSceneMode::Additive, false);
        else
            RoomNetwork::LoadLevelAddressable(map, engine::LoadSceneMode::Additive, false);
    }
    // Named waits throughout: g++ 12 and awaited temporaries.
    engine::WaitUntil started{[] { return RoomNetwork::AddressableLoadHandle() != nullptr; }};
    co_await started;
    // What loads here is the master's draw: show its name, not this client's own draw.
    if (!master) {
        // If the maps are A and B and the master drew B, the index is 1 and the second display
        // name is shown. A level not in the list gives an index equal to the list's size; with no
        // display name there, the raw level name is shown.
        const std::string synced = RoomNetwork::Client().Levels().SyncedLevelName();
        const std::string& level = synced.empty() ? map : synced;
        auto it = std::find(m_MapNames.begin(), m_MapNames.end(), level);
        const auto index = static_cast<std::size_t>(it - m_MapNames.begin());
        ShowMapName(index < m_MapDisplayNames.size() ? m_MapDisplayNames[index] : level);
    }
    // Three waits in turn: the operation has ended, its handle is valid, and its status is no
    // longer None. Each poll asks RoomNetwork for the handle again instead of holding a pointer
    // across frames.
    engine::WaitUntil done{[] { return RoomNetwork::AddressableLoadHandle()->IsDone(); }};
    co_await done;
    engine::WaitUntil valid{[] { return RoomNetwork::AddressableLoadHandle()->IsValid(); }};
    co_await valid;
    engine::WaitUntil decided{
        [] { return RoomNetwork::AddressableLoadHandle()->Status() != engine::AsyncOperationStatus::None; }};
    co_await decided;
    const auto* handle = RoomNetwork::AddressableLoadHandle();
    if (handle->Status() == engine::AsyncOperationStatus::Succeeded) {
        // The loaded scene still has to be activated; the master goes on when the progress reaches
        // 1, the others when the operation reports itself done.
        m_SceneInstance = handle->Result();
        std::shared_ptr<engine::AsyncOperation> activation = m_SceneInstance.ActivateAsync();
        engine::WaitUntil activated{
            [activation, master] { return master ? activation->Progress() >= 1.0f : activation->IsDone(); }};
        co_await activated;
    }
    // The same progress value moves the bar in Update, so from here on the bar has left its
    // level-load stage.
    engine::WaitUntil loaded{[] { return RoomNetwork::LevelLoadingProgress() >= 1.0f; }};
    co_await loaded;
    engine::WaitUntil present{[this] { return SceneOf(m_SceneInstance) != nullptr; }};
    co_await present;
    co_await engine::EndOfFrame{};
    const std::string local = matchgame::LocalUserId();
    // Recorded at most once, like the arrivals in OnPlayerLoadMapRPC, since the list's size is the
    // numerator of the last bar stage.
    if (std::find(m_PlayersThatLoadedScene.begin(), m_PlayersThatLoadedScene.end(), local) ==
        m_PlayersThatLoadedScene.end())
        m_PlayersThatLoadedScene.push_back(local);
    if (m_NetworkView) m_NetworkView->RPC(kPlayerLoadMapRpc, engine::rooms::RpcTarget::OthersBuffered, local);
    // An additive load leaves the active scene as it was, so the map is made active explicitly.
    // The passing scene is still loaded at this point, because Unload waits for the flag that
    // Preload sets after this routine.
    if (engine::Scene* scene = SceneOf(m_SceneInstance); scene && engine::Engine::TryCurrent())
        engine::Engine::TryCurrent()->Scenes().SetActiveScene(*scene);
}

// Fills the cache ahead of the characters' need. A missing cache is logged and the routine ends
// normally, so Preload moves on to the next template.
engine::Routine NetworkMapPasserController::PreloadTemplate(std::string key) {
    AddressablesCache* cache = AddressablesCache::Instance();
    if (!cache) {
        engine::Log::Error("[match] no addressables cache: template '" + key + "' is not preloaded");
        co_return;
    }
    if (cache->Contains(key)) {
        // A cached template still takes one frame, so the routine also yields when there is
        // nothing to load.
        co_await engine::EndOfFrame{};
        co_return;
    }
    // The result is not read here. Preload therefore counts a template as dealt with once its load
    // has ended, whatever the outcome.
    auto result = std::make_shared<AddressablesCache::LoadResult>();
    engine::Routine load = cache->Load(key, result);
    co_await std::move(load);
    co_await engine::EndOfFrame{};
}

void NetworkMapPasserController::OnPlayerLoadMapRPC(const std::string& userId) {
    if (std::find(m_PlayersThatLoadedScene.begin(), m_PlayersThatLoadedScene.end(), userId) ==
        m_PlayersThatLoadedScene.end())
        m_PlayersThatLoadedScene.push_back(userId);
    // With two humans and one recorded player the share is 50. Repeated calls leave it unchanged,
    // because the list holds each id once.
    m_PercentageCharactersLoadMap = matchgame::Share(m_PlayersThatLoadedScene.size(), m_NoBotsLength);
}

void NetworkMapPasserController::OnPlayerEntered(engine::GameObject* object, CharacterPtr character) {
    if (!character) return;
    // Taken before the character is moved into NoteEntered below.
    const std::string userId = character->UserId();
    // An arrival that came before this character was registered counts now.
    if (auto pending = std::find(m_PendingArrivals.begin(), m_PendingArrivals.end(), userId);
        pending != m_PendingArrivals.end()) {
        // Erased before the call, because AddPlayerLoaded puts the id back if the pool still has
        // no hub for it, and that would also make the iterator stale.
        m_PendingArrivals.erase(pending);
        AddPlayerLoaded(userId);
    }
    // A released arrival may already have noted this character; NoteEntered then keeps the first
    // entry and just works out the share again.
    NoteEntered(userId, std::move(character), object);
}

void NetworkMapPasserController::NoteEntered(const std::string& userId, CharacterPtr character,
                                             engine::GameObject* object) {
    if (!m_CharacterInstantiated.count(userId)) {
        m_CharacterInstantiated.emplace(userId, std::move(character));
        m_CharacterObjects.emplace(userId, engine::Ref<engine::GameObject>(object));
    }
    // Measured against the arrivals, not the humans in the pool: 2 entered of 4 arrived gives 50,
    // and the fourth sets the flag. An entry noted before any arrival gives 0 and leaves the flag
    // alone. Nothing in this class sets the flag back to false.
    m_PercentageCharactersEntered = matchgame::Share(m_CharacterInstantiated.size(), m_CharactersLoaded.size());
    if (m_CharacterInstantiated.size() == m_CharactersLoaded.size()) m_AllPlayersEntered = true;
}

void NetworkMapPasserController::OnAllPlayersReady(const engine::rooms::RoomArray&) {
    // A repeated event must not start a second unload of the same scene.
    if (m_Unloading) return;
    m_Unloading = true;
    StartRoutine(Unload());
}

engine::Routine NetworkMapPasserController::Unload() {
    // The server's event can come before this client has finished its own work, so both local
    // conditions are waited for. Their order does not matter, as neither flag is cleared again.
    engine::WaitUntil entered{[this] { return m_AllPlayersEntered; }};
    co_await entered;
    engine::WaitUntil preloaded{[this] { return m_AllResourcesLoaded; }};
    co_await preloaded;
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) co_return;
    // Removing this scene raises the notice on which NetworkGame::OnSceneUnloaded schedules
    // Initialize, so the match is revealed only after both waits.
    std::shared_ptr<engine::AsyncOperation> unload = engine->Scenes().UnloadSceneAsync(kSceneName);
    engine::WaitUntil unloaded{[unload] { return unload->Progress() >= 1.0f || unload->IsDone(); }};
    co_await unloaded;
    co_await engine::EndOfFrame{};
}

// Takes the player out of the arrivals and the pool, then checks whether the departure completed a
// count. The entered characters are cleaned up by OnOtherPlayerLeftRoom, which listens to the bus
// event for the same departure.
void NetworkMapPasserController::OnPlayerLeftRoom(const engine::rooms::Player& player) {
    auto found = NetworkSpawner::PlayerPool.find(player.userId);
    if (found != NetworkSpawner::PlayerPool.end()) {
        // A copy, not a reference into the pool, since the entry is about to be removed.
        const engine::Ref<CharacterManager> hub = found->second;
        m_CharactersLoaded.erase(std::remove(m_CharactersLoaded.begin(), m_CharactersLoaded.end(), hub),
                                 m_CharactersLoaded.end());
        if (hub)
            NetworkSpawner::RemovePlayer(*hub);
        else
            NetworkSpawner::PlayerPool.erase(found);
    } else {
        // The pool no longer knows this player, so the hub is looked up by the user id of its
        // character.
        auto first =
            std::find_if(m_CharactersLoaded.begin(), m_CharactersLoaded.end(),
                         [&](const engine::Ref<CharacterManager>& hub) { return UserIdOf(hub) == player.userId; });
        if (first != m_CharactersLoaded.end()) m_CharactersLoaded.erase(first);
    }
    // Has to follow the pool's change. With three humans and two arrivals, the third player's
    // leaving lowers the target to 2, and the check below starts the preload that no further
    // arrival would trigger.
    RecountHumans();
    // With three arrived and two entered, the leaving of the one who had not entered makes both
    // counts 2, which completes the stage.
    if (m_CharacterInstantiated.size() == m_CharactersLoaded.size()) m_AllPlayersEntered = true;
    if (m_CharactersLoaded.size() >= m_NoBotsLength) StartPreloadOnce();
}

void NetworkMapPasserController::OnOtherPlayerLeftRoom(engine::rooms::Player player) {
    // OnPlayerLeftRoom may have removed the hub already; then this finds nothing and changes
    // nothing.
    m_CharactersLoaded.erase(
        std::remove_if(m_CharactersLoaded.begin(), m_CharactersLoaded.end(),
                       [&](const engine::Ref<CharacterManager>& hub) { return UserIdOf(hub) == player.userId; }),
        m_CharactersLoaded.end());
    m_CharacterInstantiated.erase(player.userId);
    m_CharacterObjects.erase(player.userId);
}

void NetworkMapPasserController::OnMasterClientSwitched(const engine::rooms::Player& player) {
    // Only the client that has just become master counts again; the others keep their number until
    // the next arrival or departure.
    if (player.isLocal) RecountHumans();
}

// The stages are told apart by the level progress p and the two arrival flags. With p at 0 or 1 no
// load is running, so the arrival stage may write the bar; in between, the level load owns it.
void NetworkMapPasserController::Update() {
    LoadingBarController* bar = m_Slider.Get();
    const float p = RoomNetwork::LevelLoadingProgress();
    // Once the wait is too long and nobody has arrived, the line keeps saying so.
    const bool tooLong = m_BackButtonSetted && m_PercentageCharactersLoadScene == 0.0f;
    // With half of the humans arrived, the value is 0.3 x 50 / 100 = 0.15.
    if (!m_AllPlayersLoadedScenePasser && (p == 0.0f || p == 1.0f) && bar)
        bar->OnProgress(tooLong ? m_ThisIsTakingToLongText : m_LoadingText,
                        kScenePasserShare * m_PercentageCharactersLoadScene / 100.0f);
    // Runs once per pass, when the delay is over and the pass is still incomplete. The flag is set
    // even without a button, so the message is not repeated from here; kKeepValue changes the text
    // without moving the bar.
    if ((!m_AllPlayersEntered || !m_AllResourcesLoaded) && !m_BackButtonSetted &&
        engine::Time::GameTime() - m_Waiting >= kBackButtonDelay) {
        if (m_PercentageCharactersLoadScene == 0.0f && bar)
            bar->OnProgress(m_ThisIsTakingToLongText, LoadingBarController::kKeepValue);
        if (m_BackButton) m_BackButton->SetActive(true);
        m_BackButtonSetted = true;
    }
    // The stages below need the slider; the arrival text and the back button above work without
    // it.
    if (!m_LoaderSlider) return;
    if (p > 0.0f && p < 1.0f) {
        // Maps p from 0..1 onto 0.3..0.55: p = 0.4 gives 0.3 + 0.25 x 0.4 = 0.4.
        const float a = kScenePasserShare + (kLevelLoadEnd - kScenePasserShare) * p;
        m_LoaderSlider->SetValue(a);
        if (bar) bar->OnProgress(m_LoadingText, a);
    }
    // With half of the characters entered, the value is 0.55 + 0.2 x 0.5 = 0.65.
    if (!m_AllPlayersEntered && m_AllPlayersLoadedScenePasser && p >= 1.0f && bar)
        bar->OnProgress(m_LoadingText,
                        kLevelLoadEnd + (kEnteredEnd - kLevelLoadEnd) * m_PercentageCharactersEntered / 100.0f);
    // With half of the players on the map, the value is 0.75 + 0.25 x 0.5 = 0.875.
    if (p >= 1.0f && m_AllPlayersEntered && bar)
        bar->OnProgress(m_LoadingText, kEnteredEnd + (1.0f - kEnteredEnd) * m_PercentageCharactersLoadMap / 100.0f);
}

void NetworkMapPasserController::Back() {
    RoomController::ExitRoom();
    // Cleared here and not left to the load of "Main", so it also takes effect when no scene
    // loader is set and just the error is logged.
    WSClient::OnGame = false;  // back in the lobby: pushes are handled again
    if (m_SceneLoader)
        m_SceneLoader->LoadAddressable(kMainScene);
    else
        engine::Log::Error("[match] the map passer has no scene loader: cannot return to 'Main'");
}

void NetworkMapPasserController::OnApplicationQuit() {
    const std::shared_ptr<Profile> profile = matchgame::StoredProfile();
    // IsNewInPractice is false for a null profile, so the user id is read from an existing one.
    // Other players' quits send nothing from here.
    if (matchgame::IsNewInPractice(profile))
        ServerEventDispatcher::Send(kQuitEvent, kQuitDescription, profile->UserId());
}

void NetworkMapPasserController::ShowMapName(const std::string& name) const {
    // The text is blank from Awake until a name is known: the master shows its draw at once, the
    // others wait until the level load has begun.
    if (m_MapNameText) m_MapNameText->SetText(name);
}

}  // namespace zk
