/*
 * Carries a match load from the state of the room client to the reveal of the characters, as
 * routines started by room notices. Awake leads to Enter, at once or by way of Connect or ExitRoom
 * and the OnConnectedToMasterClient notice. EnterSingle or EnterAll picks the room and leaves the
 * queue's entry in m_MatchQueue, which Preload and OnPlayerEntered read later. Preload and the
 * entering characters advance independently and meet at m_AllResourcesLoaded: Preload sets it and
 * Unload waits for it. The routines hold a Ref and test it after a wait before touching the loader
 * again, since the scene may have gone meanwhile.
 */
#include "match/loader/NetworkLoader.hpp"

#include <utility>

#include "backend/PreferenceKeys.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/Engine.hpp"
#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "framework/DynamicLocalizator.hpp"
#include "framework/GameDataManager.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/RoutineUtility.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/flow/RoomController.hpp"
#include "profile/Profile.hpp"

namespace zk {

using engine::EventBus;
using engine::rooms::RoomClient;

namespace {

std::string StoredUserId() { return Core::GetStoredValue<std::string>(PreferenceKeys::UserId); }

// Runs through RoutineUtility and is not awaited, so the caller goes on without learning whether
// the event arrived.
void Diagnostic(const std::string& name, const std::string& description, const std::string& userId) {
    RoutineUtility::ExecuteRoutine(ServerEventDispatcher::Dispatch(name, description, userId));
}

std::string Localized(const char* key, const std::string& fallback) {
    // A key the table lacks keeps the built-in text rather than blanking the bar's line.
    return DynamicLocalizator::GetTextStatic(key).value_or(fallback);
}

// A missing profile counts as not new, so the new-player branches need a stored profile that says
// so.
bool ProfileIsNew() {
    auto profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    return profile && profile->IsNew();
}

}  // namespace

// ---- creation and notices ----

void NetworkLoader::Awake() {
    // The texts set in the header serve as their own fallbacks: each member is passed in and then
    // overwritten with the result.
    m_WaitingForPlayersText = Localized("waiting_for_players", m_WaitingForPlayersText);
    m_LoadingMapText = Localized("loading_map", m_LoadingMapText);
    m_LoadingResourcesText = Localized("loading_resources", m_LoadingResourcesText);
    m_EnteringMapText = Localized("entering_map", m_EnteringMapText);
    m_ThisIsTakingToLongText = Localized("this_is_taking_too_long", m_ThisIsTakingToLongText);
    m_CurrentTeam.reset();
    // Read once here, so the choice of map, of room and of the mode restored by Back stays the
    // same for this loader even if the stored profile changes during loading.
    m_IsFirst = ProfileIsNew();

    RoomClient& client = PrepareRoomClient();

    const bool ready = client.IsConnectedAndReady();
    const bool connected = client.IsConnected();
    const bool inRoom = client.InRoom();
    // The first test takes ready without a room, so ready in the second means still in a room. For
    // example, ready = false, connected = true, inRoom = true leaves the room, while the same with
    // inRoom = false falls through to the lobby branch.
    if (ready && !inRoom) {
        Enter();
    } else if (ready || (connected && inRoom)) {
        // Entering follows once the client is back on the master server.
        RoomController::ExitRoom();
    } else if (!connected) {
        Connect();
    } else {
        engine::Log::Warning(std::string("[loader] connected but not ready (") +
                             engine::rooms::ClientStateName(client.State()) + "): back to the lobby");
        if (SceneLoader* loader = m_SceneLoader.Get()) loader->LoadAddressable(kLobbyScene);
        Diagnostic("unhandled_connected_and_ready_redirect_to_main", "Unhandled state of connected and ready", "");
    }
}

void NetworkLoader::OnEnable() {
    MatchLoaderBase::OnEnable();
    // These notices carry the load forward: apart from Update, nothing in the class polls for a
    // finished connection, a room or a newcomer.
    m_Tokens = {
        EventBus::Register("OnConnectedToMasterClient", this, &NetworkLoader::OnConnectedToMasterClient),
        EventBus::Register("OnCreateRoomFailed", this, &NetworkLoader::OnCreateRoomFailed),
        EventBus::Register("OnJoinRoomFailed", this, &NetworkLoader::OnJoinRoomFailed),
        EventBus::Register("OnJoinRandomFailed", this, &NetworkLoader::OnJoinRandomFailed),
        EventBus::Register("OnCreatedRoom", this, &NetworkLoader::OnCreatedRoom),
        EventBus::Register("OnJoinedRoom", this, &NetworkLoader::OnJoinedRoom),
        EventBus::Register("OnPlayerEntered", this, &NetworkLoader::OnPlayerEntered),
        EventBus::Register("OnOtherPlayerLeftRoom", this, &NetworkLoader::OnOtherPlayerLeftRoom),
    };
}

// The records are static and outlive this object; left in place, they would count towards the
// characters the next loader expects.
void NetworkLoader::OnDestroy() { m_Instantiated.Clear(); }

void NetworkLoader::OnApplicationQuit() {
    if (ProfileIsNew() && IsPracticeRoom()) {
        // The dereference below relies on ProfileIsNew having just found a stored profile.
        auto profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
        Diagnostic("application_close_while_loading_blank_matchmaking",
                   "The user closes on NetworkLoader while loading Blank Matchmaking.", profile->UserId());
    }
}

bool NetworkLoader::IsPracticeRoom() {
    auto mode = SharedData<GameModeData>::Instance().GetStored(SharedDataKeys::GameModeData);
    return mode && mode->m_ModeId == kPracticeModeId;
}

// Only starts the connection. Success comes back as OnConnectedToMasterClient, which calls Enter;
// a refusal is logged and nothing is retried here. Without a stored server address the designer's
// m_FallbackRegion is used.
void NetworkLoader::Connect() {
    engine::rooms::AuthValues auth;
    auth.AddAuthParameter("api_version", "2");
    auth.AddAuthParameter("session_token", Core::GetStoredValue<std::string>(PreferenceKeys::Session));
    auth.AddAuthParameter("version", ZentrikEnvironment::roomServiceVersion());
    std::string address = Core::GetStoredValue<std::string>(PreferenceKeys::Server, m_FallbackRegion);
    if (!RoomController::Client().ConnectToMaster(address, ZentrikEnvironment::roomServicePort(), kGameVersion,
                                                  std::move(auth)))
        engine::Log::Warning("[loader] the room client refused to connect to " + address);
}

// Starts the entering timer that Update reads: a call at game time 100 makes it due at 125.
// Calling again moves the start forward, so a reconnect gets the full 25 seconds.
void NetworkLoader::SetEntering() {
    m_WaitingForEnterTime = engine::Time::GameTime();
    m_WaitingForEntering = true;
}

void NetworkLoader::SetWaiting() {
    m_WaitingForPlayersStartTime = engine::Time::GameTime();
    m_WaitingForPlayers = true;
}

// Can run more than once for one loader, since each return to the master server calls it again.
// The timer is started before the routine so that the wait for a ready client counts too.
void NetworkLoader::Enter() {
    SetEntering();
    const bool searchAll = SharedData<bool>::Instance().GetStored(SharedDataKeys::SearchAll);
    engine::Ref<NetworkLoader> self(this);
    StartRoutine(searchAll ? EnterAll(self) : EnterSingle(self));
}

void NetworkLoader::OnConnectedToMasterClient() { Enter(); }

// Despite the name, the id stays in the list. With ids {7, 3} the result is 7, and the mode with
// id 7 is stored if the category has it. Without a match 7 is still returned, and whatever
// fallback mode was stored before remains.
std::optional<std::int32_t> NetworkLoader::TakeFallbackMode() {
    auto ids = SharedData<std::vector<std::int32_t>>::Instance().GetStored(SharedDataKeys::AvailableModeIds);
    if (!ids || ids->empty()) return std::nullopt;
    const std::int32_t fallback = ids->front();
    auto category = SharedData<CategoryModeData>::Instance().GetStored(SharedDataKeys::CategoryModeData);
    if (category)
        for (const GameModeDataPtr& mode : category->m_GameModeDatas)
            if (mode && mode->m_ModeId == fallback) {
                SharedData<GameModeData>::Instance().Store(SharedDataKeys::FallbackGameModeData, mode);
                break;
            }
    return fallback;
}

// A client that is not ready reconnects first, and OnConnectedToMasterClient then runs the whole
// entry again. Otherwise a single-mode search steps down to the room settings, and a search of all
// modes goes straight to creating a room of the fallback mode.
void NetworkLoader::OnJoinRoomFailed() {
    if (!RoomController::Client().IsConnectedAndReady()) {
        Connect();
        return;
    }
    if (!SharedData<bool>::Instance().GetStored(SharedDataKeys::SearchAll)) {
        RoomController::EnterRoom(*GameDataManager::RoomSettings());
        return;
    }
    if (std::optional<std::int32_t> fallback = TakeFallbackMode())
        RoomController::CreateRoom(*GameDataManager::RoomSettings(*fallback));
    else
        NotificationBridge::Instance().Send(kNoModesTitle, kNoModesMessage);
}

// The next step down after OnJoinRoomFailed: a single-mode search now creates its room instead of
// trying to enter one again.
void NetworkLoader::OnJoinRandomFailed() {
    if (!RoomController::Client().IsConnectedAndReady()) {
        Connect();
        return;
    }
    if (!SharedData<bool>::Instance().GetStored(SharedDataKeys::SearchAll)) {
        RoomController::CreateRoom(*GameDataManager::RoomSettings());
        return;
    }
    if (std::optional<std::int32_t> fallback = TakeFallbackMode())
        RoomController::CreateRoom(*GameDataManager::RoomSettings(*fallback));
    else
        NotificationBridge::Instance().Send(kNoModesTitle, kNoModesMessage);
}

// Retries by reloading the active scene, which starts over with a new loader. The count is static
// and so survives the reload: from 5, five failures reload and the sixth tells the player.
void NetworkLoader::OnCreateRoomFailed() {
    const std::string userId = StoredUserId();
    if (RetryCount >= 1) {
        Diagnostic("retry_to_enter_or_create", "Max retries of on created room", userId);
        engine::Scene* active = engine::Scenes().GetActiveScene();
        --RetryCount;
        if (active) engine::Scenes().LoadSceneAsync(active->Name(), engine::LoadSceneMode::Single);
        return;
    }
    NotificationBridge::Instance().Send("Unknown error", "Error creating room, contact with support");
    Diagnostic("create_room_failed_retries", "Max retries of on created room", userId);
}

void NetworkLoader::OnCreatedRoom() {
    // In a room: the entering timer has done its job.
    m_WaitingForEntering = false;
    // A room's creator can also receive OnJoinedRoom, so both handlers ask a base method before
    // starting Preload.
    if (PreloadOnce()) StartRoutine(Preload(engine::Ref<NetworkLoader>(this)));
}

void NetworkLoader::OnJoinedRoom() {
    m_WaitingForEntering = false;
    if (JoinedRoom()) StartRoutine(Preload(engine::Ref<NetworkLoader>(this)));
}

// The record must not be null, as its user id is read without a test; the object may be null and
// is then recorded but not hidden. A true result from EnteredOnMaster ends the handling before
// anything is recorded.
void NetworkLoader::OnPlayerEntered(engine::GameObject* object, const CharacterPtr& record) {
    if (EnteredOnMaster(record)) return;
    const std::string local = LocalUserId();
    const std::string& userId = record->UserId();
    if (userId != local && object) object->SetActive(false);
    // Recorded before the test below, so that the character that just entered is counted. With
    // three queued players the reveal is requested once four are recorded.
    m_Instantiated.Record(userId, record, object);
    // Expected: the queued players and this one; with the leader's match id, anyone; else the announced.
    const bool expectedHere = m_MatchQueue ? m_Instantiated.Count() >= m_MatchQueue->Players().size() + 1
                                           : m_TeamMatchId || AnnouncedAllEntered(m_Instantiated);
    if (expectedHere) RequestReveal();
}

void NetworkLoader::OnOtherPlayerLeftRoom(const engine::rooms::Player& player) { ForgetPlayer(player, m_Instantiated); }

void NetworkLoader::StartUnload() { StartRoutine(Unload(engine::Ref<NetworkLoader>(this))); }

// ---- timers ----

void NetworkLoader::ShowBack(const std::string& text, bool keepValue) {
    if (keepValue)
        Progress(text, LoadingBarController::kKeepValue);
    else
        Progress(text, 0.50f);
    if (engine::GameObject* back = m_BackButton.Get()) back->SetActive(true);
    m_BackSetted = true;
}

// Both timers test m_BackSetted, so once one has fired, or the map has failed, the other stays
// quiet.
void NetworkLoader::Update() {
    const double now = engine::Time::GameTime();
    if (m_WaitingForPlayers && !m_BackSetted && now - m_WaitingForPlayersStartTime >= kWaitForPlayersSeconds) {
        ShowBack(m_ThisIsTakingToLongText, false);
        Diagnostic("wait_for_players_timeout", "This player has a wait for players time out", StoredUserId());
    }
    // Besides offering the way back, this timeout tries once more to enter by the room settings.
    // ShowBack has set m_BackSetted by then; without that, the entry would be repeated on every
    // later frame.
    if (m_WaitingForEntering && !m_BackSetted && now - m_WaitingForEnterTime >= kWaitForEnteringSeconds) {
        ShowBack(m_ThisIsTakingToLongText, true);
        Diagnostic("wait_for_entering_timeout", "This player has a wait for entering time out and then enter to room.",
                   StoredUserId());
        RoomController::EnterRoom(*GameDataManager::RoomSettings());
    }
    ShowMapProgress(m_LoadingMapText);
}

void NetworkLoader::Back() {
    RoomController::ExitRoom();
    // A new player gets the designer's first mode stored again before the lobby scene is
    // requested.
    if (m_IsFirst && m_FirstGameModeData)
        SharedData<GameModeData>::Instance().Store(SharedDataKeys::GameModeData, m_FirstGameModeData);
    if (SceneLoader* loader = m_SceneLoader.Get()) loader->LoadAddressable(kLobbyScene);
}

// Preload tests m_MapLoadFailed after LoadMap and ends there, so this client sends no PlayerLoad
// and the back button is the way out.
void NetworkLoader::OnMapLoadFailed() {
    m_WaitingForEntering = false;
    NotificationBridge::Instance().Send(kMapFailedTitle, kMapFailedMessage);
    ShowBack(kMapFailedMessage, true);
}

// ---- routines ----

engine::Routine NetworkLoader::EnterSingle(engine::Ref<NetworkLoader> self) {
    // Taken before the first wait, so the mode asked of the queue and the room entered by settings
    // come from the same object.
    std::shared_ptr<RoomSettings> settings = GameDataManager::RoomSettings();
    co_await engine::EndOfFrame{};
    engine::WaitUntil until1{
        [] { return RoomController::Client().IsConnectedAndReady(); }};  // named: g++ 12 and awaited temporaries
    co_await until1;
    if (!self) co_return;
    // A private room takes precedence over team and queue, neither of which is asked then.
    if (EnterPrivateRoom()) co_return;
    engine::Routine step1 = AskTeam(self);
    co_await std::move(step1);
    if (!self) co_return;
    const TeamPtr& current = self->m_CurrentTeam;
    // Someone without a real team, or leading one, searches for themselves; a member under another
    // leader skips the queue and goes through EnterAsTeamMember.
    if (!current || current->NonTeam() || current->ImMaster(LocalUserId())) {
        auto answer = std::make_shared<QueueAnswer>();
        engine::Routine step2 = AskQueue(self, settings->m_GameModeId, answer);
        co_await std::move(step2);
        if (!self) co_return;
        // Stored before the room is entered, because the room notices lead to code that reads it.
        // An unanswered query leaves the earlier value alone.
        if (answer->answered) self->m_MatchQueue = answer->entry;
        // A new player enters by the settings even when the queue offers a match.
        if (answer->entry && !self->m_IsFirst)
            RoomController::EnterRoom(answer->entry->MatchId());
        else
            RoomController::EnterRoom(*settings);
        co_return;
    }
    engine::Routine step3 = EnterAsTeamMember(self, settings);
    co_await std::move(step3);
}

engine::Routine NetworkLoader::EnterAll(engine::Ref<NetworkLoader> self) {
    co_await engine::EndOfFrame{};
    engine::WaitUntil until2{
        [] { return RoomController::Client().IsConnectedAndReady(); }};  // named: g++ 12 and awaited temporaries
    co_await until2;
    if (!self) co_return;
    if (EnterPrivateRoom()) co_return;
    auto ids = SharedData<std::vector<std::int32_t>>::Instance().GetStored(SharedDataKeys::AvailableModeIds);
    if (!ids || ids->empty()) {
        // Nothing to search for and no mode to fall back on: no search starts.
        engine::Log::Error("[loader] \"available_mode_ids\" is empty: no search of all modes starts");
        self->m_WaitingForEntering = false;
        NotificationBridge::Instance().Send(kNoModesTitle, kNoModesMessage);
        self->ShowBack(kNoModesMessage, true);
        co_return;
    }
    GetMatchQueueService* queue = self->m_GetMatchQueueService.Get();
    if (!queue) {
        engine::Log::Error("[loader] no match queue service: the search of all modes cannot start");
        co_return;
    }
    engine::Task<MatchQueuePtr> query = queue->ExecuteAll(*ids);
    // The query lives in this routine's frame, which persists while suspended, so the reference
    // stays valid until the wait ends.
    engine::WaitUntil until3{[&query] { return query.IsCompleted(); }};  // named: g++ 12 and awaited temporaries
    co_await until3;
    if (!self) co_return;
    // Called before the outcome is examined, so the fallback mode is stored even when the queue
    // finds a match.
    const std::optional<std::int32_t> fallback = TakeFallbackMode();
    // No room is entered here. The entering timer started by Enter is still running and, when due,
    // offers the back button and enters by the settings.
    if (!query.IsCompletedSuccessfully()) {
        engine::Log::Warning("[loader] the match queue did not answer the search of all modes");
        (void)query.Exception();
        co_return;
    }
    self->m_MatchQueue = query.Result();
    if (self->m_MatchQueue)
        RoomController::EnterRoom(self->m_MatchQueue->MatchId());
    else
        RoomController::EnterRoom(*GameDataManager::RoomSettings(*fallback));
}

engine::Routine NetworkLoader::Preload(engine::Ref<NetworkLoader> self) {
    engine::Routine step4 = LoadSensitivityValues();
    co_await std::move(step4);
    if (!self) co_return;
    engine::Routine step5 = PreloadMaterials(self);
    co_await std::move(step5);
    if (!self) co_return;
    // The blank map needs both conditions: a new player in another mode, or an experienced one in
    // practice, gets the ordinary waiting map.
    const std::string map = self->m_IsFirst && IsPracticeRoom() ? kBlankWaitingMap : kWaitingMap;
    engine::Routine step6 = LoadMap(self, map, true);
    co_await std::move(step6);
    if (!self || self->m_MapLoadFailed) co_return;
    self->Progress(self->m_LoadingResourcesText, 0.30f);

    auto outcome = std::make_shared<Outcome>();
    auto [asset, skin] = LocalCharacter(true);
    engine::Routine step7 = LoadAssetAddressable(asset, skin, false, true, outcome);
    co_await std::move(step7);
    // A failed template ends the routine with m_AllResourcesLoaded still false, so no PlayerLoad
    // is sent and an Unload already started keeps waiting.
    if (!self || !outcome->ok) co_return;
    self->Progress(self->m_LoadingResourcesText, 0.35f);
    if (!RoomController::Client().IsMasterClient() && self->m_MatchQueue) {
        // A copy, because the loop suspends at each template and m_MatchQueue may be replaced or
        // the loader destroyed meanwhile.
        const std::vector<MatchQueuePlayerPtr> players = self->m_MatchQueue->Players();
        for (const MatchQueuePlayerPtr& player : players) {
            engine::Routine step8 = LoadAssetAddressable(player->Asset(), player->Skin(), player->Bot(), true, outcome);
            co_await std::move(step8);
            if (!self || !outcome->ok) co_return;
        }
    }
    self->Progress(kLoadingText, 0.45f);
    // Opens the gate in Unload, which may already be waiting if the expected characters entered
    // before loading finished.
    self->m_AllResourcesLoaded = true;
    co_await engine::EndOfFrame{};
    if (!self) co_return;
    // The 15 seconds for the other players start only now, so slow loading on this device does not
    // use them up.
    self->SetWaiting();
    self->Progress(self->m_WaitingForPlayersText, 0.50f);
    PlayerLoad(LocalUserId()).SendToServer(RoomController::Client());
    engine::Routine step9 = BroadcastRoom(self);
    co_await std::move(step9);
}

engine::Routine NetworkLoader::Unload(engine::Ref<NetworkLoader> self) {
    if (!self) co_return;
    // Stops the waiting timer, so the back button does not appear during the reveal.
    self->m_WaitingForPlayers = false;
    self->Progress(self->m_EnteringMapText, 0.65f);
    engine::WaitUntil until4{
        [self] { return !self || self->m_AllResourcesLoaded; }};  // named: g++ 12 and awaited temporaries
    co_await until4;
    if (!self) co_return;
    engine::Routine step10 = RevealObjects(m_Instantiated.m_ObjectsInstantiatedList);
    co_await std::move(step10);
    if (!self) co_return;
    self->Progress(self->m_EnteringMapText, 0.85f);
    self->Progress(self->m_EnteringMapText, 1.0f);
    // Comes last because it removes the loader's own scene; nothing after it touches self.
    engine::Routine step11 = UnloadMap(kLoaderScene);
    co_await std::move(step11);
    co_await engine::EndOfFrame{};
}

}  // namespace zk
