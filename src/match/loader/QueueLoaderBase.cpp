/*
 * Coroutines with which a queue-based loader finds the room to enter and keeps its player records
 * in step. EnterMatchTeam stores the leader's queue entry and match id on the loader, and
 * EnterAsTeamMember waits for that id before it enters a room. AskTeam fills m_CurrentTeam, which
 * AskQueue sends with its query and BroadcastRoom tests for leadership, so it has to finish before
 * either of them. The loader can be destroyed while a coroutine is suspended, so self is tested
 * again before it is used after a wait.
 */
#include "match/loader/QueueLoaderBase.hpp"

#include <utility>

#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/flow/RoomController.hpp"

namespace zk {

void QueueLoaderBase::OnEnterMatch(const std::string& m_MatchId) {
    TeamCallbacks::OnEnterMatch(m_MatchId);
    StartRoutine(EnterMatchTeam(engine::Ref<QueueLoaderBase>(this), m_MatchId));
}

// matchId is taken by value: the coroutine outlives the call in OnEnterMatch, whose argument is
// only a reference.
engine::Routine QueueLoaderBase::EnterMatchTeam(engine::Ref<QueueLoaderBase> self, std::string matchId) {
    GetMatchQueueByIdService* byId = self ? self->m_GetMatchQueueByIdService.Get() : nullptr;
    if (!byId) co_return;
    engine::Task<MatchQueuePtr> query = byId->Execute(matchId);
    engine::WaitUntil until1{[&query] { return query.IsCompleted(); }};  // named: g++ 12 and awaited temporaries
    co_await until1;
    if (!self) co_return;
    if (!query.IsCompletedSuccessfully()) {
        // The member enters by the room settings once its wait is over.
        engine::Log::Warning("[loader] the queue entry of the team's match " + matchId + " did not answer");
        (void)query.Exception();
        co_return;
    }
    // Both fields are set with no suspension between them, so EnterAsTeamMember cannot wake to the
    // new id while m_MatchQueue is still the old one.
    self->m_MatchQueue = query.Result();
    self->m_TeamMatchId = matchId;
}

engine::Routine QueueLoaderBase::AskTeam(engine::Ref<QueueLoaderBase> self) {
    GetCurrentTeamService* teams = self ? self->m_GetCurrentTeamService.Get() : nullptr;
    if (!teams) co_return;
    engine::Task<TeamPtr> team = teams->Execute();
    engine::WaitUntil until2{[&team] { return team.IsCompleted(); }};  // named: g++ 12 and awaited temporaries
    co_await until2;
    if (!self) co_return;
    if (team.IsCompletedSuccessfully()) {
        self->m_CurrentTeam = team.Result();
    } else {
        (void)team.Exception();
        // A failed query clears the team, so that AskQueue does not go out with one from an
        // earlier query.
        self->m_CurrentTeam = nullptr;
    }
}

engine::Routine QueueLoaderBase::AskQueue(engine::Ref<QueueLoaderBase> self, std::int32_t gameModeId,
                                          std::shared_ptr<QueueAnswer> answer) {
    GetMatchQueueService* queue = self ? self->m_GetMatchQueueService.Get() : nullptr;
    if (!queue) {
        engine::Log::Error("[loader] no match queue service: entering by the room settings");
        co_return;
    }
    engine::Task<MatchQueuePtr> query = queue->Execute(gameModeId, self->m_CurrentTeam);
    engine::WaitUntil until3{[&query] { return query.IsCompleted(); }};  // named: g++ 12 and awaited temporaries
    co_await until3;
    if (!query.IsCompletedSuccessfully()) {
        engine::Log::Warning("[loader] the match queue did not answer: entering by the room settings");
        (void)query.Exception();
        co_return;
    }
    // The outcome goes into the answer shared with the caller, so self is not needed after the
    // wait. Each early exit above leaves answered false, which keeps a failed query apart from a
    // successful one whose entry is null.
    answer->answered = true;
    answer->entry = query.Result();
}

engine::Routine QueueLoaderBase::EnterAsTeamMember(engine::Ref<QueueLoaderBase> self,
                                                   std::shared_ptr<::zk::RoomSettings> settings) {
    if (!self) co_return;
    self->startTime = engine::Time::GameTime();
    self->Progress(kTeamMatchingText, 0.05f);
    // The wait ends when the loader is gone, the id has arrived or the time is up: with startTime
    // at 100, it gives up at 130. startTime must therefore be set before this line.
    engine::WaitUntil until4{[self] {
        return !self || self->m_TeamMatchId || engine::Time::GameTime() - self->startTime >= kTeamMatchIdSeconds;
    }};  // named: g++ 12 and awaited temporaries
    co_await until4;
    if (!self) co_return;
    if (self->m_TeamMatchId)
        RoomController::EnterRoom(*self->m_TeamMatchId);
    else
        RoomController::EnterRoom(*settings);
}

engine::Routine QueueLoaderBase::PreloadMaterials(engine::Ref<QueueLoaderBase> self) {
    if (!self) co_return;
    // The list is copied because the loop suspends at each load, and the loader that owns the
    // original may change or go meanwhile. Loads run one after another.
    const std::vector<std::shared_ptr<engine::Material>> materials = self->m_MaterialsToPreload;
    for (const std::shared_ptr<engine::Material>& material : materials) {
        if (!material) continue;
        engine::Routine load = LoadMaterial(material->Name());
        co_await std::move(load);
    }
}

engine::Routine QueueLoaderBase::BroadcastRoom(engine::Ref<QueueLoaderBase> self) {
    if (!self || !self->m_CurrentTeam || !self->m_CurrentTeam->ImMaster(LocalUserId())) co_return;
    BroadcastMatchIdTeamService* broadcast = self->m_BroadcastMatchIdTeamService.Get();
    const engine::rooms::Room* room = RoomController::Client().CurrentRoom();
    if (!broadcast || !room) co_return;
    // The room's name is read before the wait; the room pointer is not used afterwards, when the
    // client may have left.
    engine::Task<void> told = broadcast->Execute(room->name);
    engine::WaitUntil until5{[&told] { return told.IsCompleted(); }};  // named: g++ 12 and awaited temporaries
    co_await until5;
    if (told.IsFaulted()) {
        engine::Log::Warning("[loader] the team was not told the match id");
        (void)told.Exception();
    }
}

void QueueLoaderBase::ForgetPlayer(const engine::rooms::Player& player, InstantiatedCharacters& records) {
    // The leaver must be out of the records and the announcements before AnnouncedAllEntered is
    // asked at the end, or it would still be counted among those awaited.
    if (m_MatchQueue) m_MatchQueue->RemovePlayer(player);
    records.Forget(player.userId);
    ForgetAnnounced(player.userId);
    auto found = NetworkSpawner::PlayerPool.find(player.userId);
    if (found != NetworkSpawner::PlayerPool.end() && found->second) NetworkSpawner::RemovePlayer(*found->second.Get());
    // Following the room server, the characters still to come may have been only the leaver's (this client
    // may even be the master client now, its own character long entered).
    if (!m_MatchQueue && !m_TeamMatchId && AnnouncedAllEntered(records)) RequestReveal();
}

}  // namespace zk
