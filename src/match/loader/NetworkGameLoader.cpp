/*
 * Takes a client from the room notices to the revealed match. OnCreatedRoom and OnJoinedRoom start
 * the preload, once between them, while OnPlayerEntered collects the hidden characters in
 * m_Instantiated. When the collection is complete, or on the master client when its own character
 * enters, Unload is started and waits for m_AllResourcesLoaded. Entries and preload can therefore
 * finish in either order.
 */
#include "match/loader/NetworkGameLoader.hpp"

#include <memory>
#include <utility>

#include "engine/EventBus.hpp"
#include "engine/Log.hpp"
#include "framework/GameDataManager.hpp"
#include "match/flow/RoomController.hpp"

namespace zk {

using engine::EventBus;

void NetworkGameLoader::Awake() {
    PrepareRoomClient();
    StartRoutine(Enter());
}

void NetworkGameLoader::OnEnable() {
    MatchLoaderBase::OnEnable();
    // Replaces the whole list, so the previous tokens must have been withdrawn by the base's
    // OnDisable before this runs again.
    m_Tokens = {
        EventBus::Register("OnPlayerEntered", this, &NetworkGameLoader::OnPlayerEntered),
        EventBus::Register("OnJoinRoomFailed", this, &NetworkGameLoader::OnJoinRoomFailed),
        EventBus::Register("OnJoinRandomFailed", this, &NetworkGameLoader::OnJoinRandomFailed),
        EventBus::Register("OnCreatedRoom", this, &NetworkGameLoader::OnCreatedRoom),
        EventBus::Register("OnJoinedRoom", this, &NetworkGameLoader::OnJoinedRoom),
    };
}

// The records outlive this object, and Record refuses known ids, so a later loader would keep
// stale entries without this.
void NetworkGameLoader::OnDestroy() { m_Instantiated.Clear(); }

engine::Routine NetworkGameLoader::Enter() { co_await engine::EndOfFrame{}; }

// Failures step down: a named room that cannot be joined leads to entering by the room settings,
// and a failed random join leads to creating a room.
void NetworkGameLoader::OnJoinRoomFailed() { RoomController::EnterRoom(*GameDataManager::RoomSettings()); }

void NetworkGameLoader::OnJoinRandomFailed() { RoomController::CreateRoom(*GameDataManager::RoomSettings()); }

void NetworkGameLoader::OnCreatedRoom() {
    if (PreloadOnce()) StartRoutine(Preload(engine::Ref<NetworkGameLoader>(this)));
}

void NetworkGameLoader::OnJoinedRoom() {
    if (JoinedRoom()) StartRoutine(Preload(engine::Ref<NetworkGameLoader>(this)));
}

void NetworkGameLoader::OnPlayerEntered(engine::GameObject* object, const CharacterPtr& record) {
    Progress(kLoadingText, 0.75f);
    // Must come before the record is used below, since it also filters out notices without one.
    if (EnteredOnMaster(record)) return;
    // Every character waits hidden for the reveal, the local player's own too.
    if (object) object->SetActive(false);
    m_Instantiated.Record(record->UserId(), record, object);
    // This form never has a queue entry: it follows the room server's announcements.
    if (m_MatchQueue ? m_Instantiated.Count() == m_MatchQueue->Players().size() + 1
                     : AnnouncedAllEntered(m_Instantiated))
        RequestReveal();
}

void NetworkGameLoader::StartUnload() { StartRoutine(Unload(engine::Ref<NetworkGameLoader>(this))); }

engine::Routine NetworkGameLoader::Preload(engine::Ref<NetworkGameLoader> self) {
    engine::Routine step1 = LoadMap(self, kWaitingMap, false);
    co_await std::move(step1);
    // The loader may have been destroyed during the wait, and a failed map has already sent the
    // player to the lobby, so nothing more is preloaded.
    if (!self || self->m_MapLoadFailed) co_return;
    co_await engine::EndOfFrame{};
    auto outcome = std::make_shared<Outcome>();
    auto [asset, skin] = LocalCharacter(false);
    engine::Routine step2 = LoadAssetAddressable(asset, skin, false, false, outcome);
    co_await std::move(step2);
    if (!self || !outcome->ok) co_return;
    if (!RoomController::Client().IsMasterClient() && self->m_MatchQueue) {
        // A copy, so the loop does not depend on the queue entry surviving the waits between
        // players.
        const std::vector<MatchQueuePlayerPtr> players = self->m_MatchQueue->Players();
        for (const MatchQueuePlayerPtr& player : players) {
            engine::Routine step3 =
                LoadAssetAddressable(player->Asset(), player->Skin(), player->Bot(), false, outcome);
            co_await std::move(step3);
            if (!self || !outcome->ok) co_return;
        }
    }
    // Releases an Unload that is already waiting.
    self->m_AllResourcesLoaded = true;
    co_await engine::EndOfFrame{};
    if (!self) co_return;
    self->Progress(kLoadingText, 0.50f);
}

engine::Routine NetworkGameLoader::Unload(engine::Ref<NetworkGameLoader> self) {
    // Also ends when the loader is gone, so the routine cannot wait forever on a flag nobody will
    // set.
    engine::WaitUntil until1{
        [self] { return !self || self->m_AllResourcesLoaded; }};  // named: g++ 12 and awaited temporaries
    co_await until1;
    if (!self) co_return;
    std::vector<engine::Ref<engine::GameObject>> objects;
    // Gathered after the wait, so characters that entered while the preload was still running are
    // revealed too.
    for (const auto& [userId, object] : m_Instantiated.m_ObjectInstantiated) objects.push_back(object);
    engine::Routine step4 = RevealObjects(std::move(objects));
    co_await std::move(step4);
    if (!self) co_return;
    self->Progress(kLoadingText, 0.99f);
    // The last use of the loader comes before this unload, because the object may not survive it.
    engine::Routine step5 = UnloadMap(kLoaderScene);
    co_await std::move(step5);
    co_await engine::EndOfFrame{};
}

}  // namespace zk
