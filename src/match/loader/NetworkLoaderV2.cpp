/*
 * Takes a player from room entry to the revealed waiting map, relying on a connection made
 * elsewhere. Awake calls Enter directly or, when still in a room, after the OnRoomLeft callback.
 * EnterRoutine chooses the room and fills m_MatchQueue, the created or joined notice starts
 * Preload, and OnPlayerEntered decides when to request the reveal. Unload then waits for
 * m_AllResourcesLoaded from Preload before it shows the characters and removes the loader's scene.
 */
#include "match/loader/NetworkLoaderV2.hpp"

#include <utility>

#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "framework/GameDataManager.hpp"
#include "match/ClientToServerEvents.hpp"
#include "match/flow/RoomController.hpp"

namespace zk {

using engine::EventBus;
using engine::rooms::RoomClient;

void NetworkLoaderV2::Awake() {
    m_CurrentTeam.reset();
    RoomClient& client = PrepareRoomClient();
    if (!client.InRoom()) {
        Enter();
        return;
    }
    // Subscribed before leaving, so that the callback is in place however soon the room is left.
    m_RoomLeftToken = RoomController::OnRoomLeft.Add(this, &NetworkLoaderV2::OnRoomLeft);
    RoomController::ExitRoom();
}

// Serves one departure: it withdraws itself first, so leaving a room later does not start a second
// entry. A token of 0 means that nothing is subscribed.
void NetworkLoaderV2::OnRoomLeft() {
    RoomController::OnRoomLeft.Remove(m_RoomLeftToken);
    m_RoomLeftToken = 0;
    Enter();
}

void NetworkLoaderV2::OnEnable() {
    MatchLoaderBase::OnEnable();
    m_Tokens = {
        EventBus::Register("OnJoinRoomFailed", this, &NetworkLoaderV2::OnJoinRoomFailed),
        EventBus::Register("OnJoinRandomFailed", this, &NetworkLoaderV2::OnJoinRandomFailed),
        EventBus::Register("OnCreatedRoom", this, &NetworkLoaderV2::OnCreatedRoom),
        EventBus::Register("OnJoinedRoom", this, &NetworkLoaderV2::OnJoinedRoom),
        EventBus::Register("OnPlayerEntered", this, &NetworkLoaderV2::OnPlayerEntered),
        EventBus::Register("OnOtherPlayerLeftRoom", this, &NetworkLoaderV2::OnOtherPlayerLeftRoom),
    };
}

void NetworkLoaderV2::OnDestroy() {
    // Still subscribed only if the loader is destroyed before the room was left; the callback
    // would otherwise point at a dead object.
    if (m_RoomLeftToken != 0) RoomController::OnRoomLeft.Remove(m_RoomLeftToken);
    m_RoomLeftToken = 0;
    m_Instantiated.Clear();
}

void NetworkLoaderV2::Update() { ShowMapProgress(kLoadingText); }

void NetworkLoaderV2::Enter() { StartRoutine(EnterRoutine(engine::Ref<NetworkLoaderV2>(this))); }

// The steps down are a join by id, then entry by the settings, then a new room when the random
// join fails too. Neither handler checks the connection first.
void NetworkLoaderV2::OnJoinRoomFailed() { RoomController::EnterRoom(*GameDataManager::RoomSettings()); }

void NetworkLoaderV2::OnJoinRandomFailed() { RoomController::CreateRoom(*GameDataManager::RoomSettings()); }

void NetworkLoaderV2::OnCreatedRoom() {
    if (PreloadOnce()) StartRoutine(Preload(engine::Ref<NetworkLoaderV2>(this)));
}

void NetworkLoaderV2::OnJoinedRoom() {
    if (JoinedRoom()) StartRoutine(Preload(engine::Ref<NetworkLoaderV2>(this)));
}

void NetworkLoaderV2::OnPlayerEntered(engine::GameObject* object, const CharacterPtr& record) {
    if (EnteredOnMaster(record)) return;
    const std::string local = LocalUserId();
    if (record->UserId() != local && object) object->SetActive(false);
    // The record is added before the count is compared, so the newcomer is included: two queued
    // players give a reveal at exactly three.
    m_Instantiated.Record(record->UserId(), record, object);
    if (m_MatchQueue) {
        // This form waits for exactly the queued players and itself.
        if (m_Instantiated.Count() == m_MatchQueue->Players().size() + 1) RequestReveal();
    } else if (m_TeamMatchId || AnnouncedAllEntered(m_Instantiated)) {
        RequestReveal();
    }
}

void NetworkLoaderV2::OnOtherPlayerLeftRoom(const engine::rooms::Player& player) {
    ForgetPlayer(player, m_Instantiated);
}

void NetworkLoaderV2::StartUnload() { StartRoutine(Unload(engine::Ref<NetworkLoaderV2>(this))); }

// Waits for a ready client without a time limit, as this form neither connects nor runs a timer. A
// private room ends the routine before team or queue is asked.
engine::Routine NetworkLoaderV2::EnterRoutine(engine::Ref<NetworkLoaderV2> self) {
    std::shared_ptr<RoomSettings> settings = GameDataManager::RoomSettings();
    co_await engine::EndOfFrame{};
    engine::WaitUntil until1{
        [] { return RoomController::Client().IsConnectedAndReady(); }};  // named: g++ 12 and awaited temporaries
    co_await until1;
    if (!self) co_return;
    if (EnterPrivateRoom()) co_return;
    engine::Routine step1 = AskTeam(self);
    co_await std::move(step1);
    if (!self) co_return;
    // A team record with an empty id led by someone else still makes this player a member here.
    if (!self->m_CurrentTeam || self->m_CurrentTeam->ImMaster(LocalUserId())) {
        auto answer = std::make_shared<QueueAnswer>();
        engine::Routine step2 = AskQueue(self, settings->m_GameModeId, answer);
        co_await std::move(step2);
        if (!self) co_return;
        // A failed query enters by the room settings rather than leaving the player on the loading screen.
        self->m_MatchQueue = answer->entry;
        if (answer->entry)
            RoomController::EnterRoom(answer->entry->MatchId());
        else
            RoomController::EnterRoom(*settings);
        co_return;
    }
    // Reached only with a team led by someone else.
    engine::Routine step3 = EnterAsTeamMember(self, settings);
    co_await std::move(step3);
}

// The bar's steps follow the work: 0.30 after the map, 0.35 after the local template, 0.45 after
// the queued players' and 0.50 while waiting. PlayerLoad goes out only at the end, when this
// client has what it needs to show the others.
engine::Routine NetworkLoaderV2::Preload(engine::Ref<NetworkLoaderV2> self) {
    engine::Routine step4 = LoadSensitivityValues();
    co_await std::move(step4);
    engine::Routine step5 = PreloadMaterials(self);
    co_await std::move(step5);
    if (!self) co_return;
    engine::Routine step6 = LoadMap(self, kWaitingMap, true);
    co_await std::move(step6);
    if (!self || self->m_MapLoadFailed) co_return;
    self->Progress(kLoadingText, 0.30f);
    co_await engine::EndOfFrame{};
    auto [asset, skin] = LocalCharacter(true);
    // Takes no outcome object, unlike the addressable loading in NetworkLoader, so the routine
    // goes on whatever the result.
    engine::Routine step7 = LoadAssetResources(asset, skin, false);
    co_await std::move(step7);
    if (!self) co_return;
    self->Progress(kLoadingText, 0.35f);
    if (!RoomController::Client().IsMasterClient() && self->m_MatchQueue) {
        // Copied because m_MatchQueue belongs to the loader, which can be destroyed while a
        // template loads.
        const std::vector<MatchQueuePlayerPtr> players = self->m_MatchQueue->Players();
        for (const MatchQueuePlayerPtr& player : players) {
            engine::Routine step8 = LoadAssetResources(player->Asset(), player->Skin(), player->Bot());
            co_await std::move(step8);
            if (!self) co_return;
        }
    }
    self->Progress(kLoadingText, 0.45f);
    // Releases Unload, which can have started earlier if the expected characters were quick to
    // enter.
    self->m_AllResourcesLoaded = true;
    co_await engine::EndOfFrame{};
    if (!self) co_return;
    self->Progress(kWaitingForPlayersText, 0.50f);
    PlayerLoad(LocalUserId()).SendToServer(RoomController::Client());
    engine::Routine step9 = BroadcastRoom(self);
    co_await std::move(step9);
}

engine::Routine NetworkLoaderV2::Unload(engine::Ref<NetworkLoaderV2> self) {
    if (!self) co_return;
    self->Progress(kLoadingText, 0.65f);
    co_await engine::EndOfFrame{};
    engine::WaitUntil until2{
        [self] { return !self || self->m_AllResourcesLoaded; }};  // named: g++ 12 and awaited temporaries
    co_await until2;
    if (!self) co_return;
    engine::Routine step10 = RevealObjects(m_Instantiated.m_ObjectsInstantiatedList);
    co_await std::move(step10);
    if (!self) co_return;
    self->Progress(kLoadingText, 0.85f);
    self->Progress(kLoadingText, 1.0f);
    // The loader's scene goes only after the reveal, and self is not used from here on.
    engine::Routine step11 = UnloadMap(kLoaderScene);
    co_await std::move(step11);
    co_await engine::EndOfFrame{};
}

}  // namespace zk
