#pragma once
// The match backend: which room to join (the queues), private room codes, results, the best player, a
// player's card and the reward claim. MatchRepository is what the use cases hold; APIMatchRepository is its
// REST implementation over the scene's APIRequest.
//
//   std::shared_ptr<MatchClaimResult> won = co_await claimer->Execute(matchId);
//
// Failures travel through the tasks untouched (HttpException, RequestFailed, JsonReadError, and what a hero
// conversion throws); nothing is retried or shown here. An empty queue is nothing, not a failure.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "framework/Controller.hpp"
#include "match/MatchEntities.hpp"
#include "match/MatchRecords.hpp"
#include "social/Team.hpp"

namespace zk {

class MatchRepository : public Service {
public:
    virtual engine::Task<std::shared_ptr<MatchClaimResult>> Claim(std::string matchId) = 0;
    virtual engine::Task<MatchPlayerPtr> MVP(std::string matchId) = 0;
    virtual engine::Task<MatchPlayerPtr> Player(std::string matchId, std::string userId) = 0;
    virtual engine::Task<std::shared_ptr<MatchResult>> Results(std::string matchId, std::int32_t team) = 0;
    virtual engine::Task<void> CreatePrivate(std::string tag, std::string roomId) = 0;
    virtual engine::Task<std::string> GetPrivate(std::string tag) = 0;
    // team: the current team, or nothing for none.
    virtual engine::Task<MatchQueuePtr> GetMatchQueue(std::int32_t gameModeId, TeamPtr team) = 0;
    virtual engine::Task<MatchQueuePtr> GetMatchQueueAll(std::vector<std::int32_t> gameModeIds) = 0;
    virtual engine::Task<MatchQueuePtr> GetMatchQueueById(std::string matchId) = 0;
};

class APIMatchRepository : public MatchRepository {
public:
    // The scene's REST client, set by the designers.
    engine::Ref<APIRequest> m_Request;
    // The room client whose server address gives the queue's host (RoomClient::Default() unless set).
    void SetRoomClient(engine::rooms::RoomClient& client) { m_RoomClient = &client; }

    // POST "/match/claimv2" (matchId): one reward per prize, named by the item-name catalogue.
    engine::Task<std::shared_ptr<MatchClaimResult>> Claim(std::string matchId) override;
    // GET "/match/mvp/" + match id.
    engine::Task<MatchPlayerPtr> MVP(std::string matchId) override;
    // GET "/match/player/" + match id + "/" + user id.
    engine::Task<MatchPlayerPtr> Player(std::string matchId, std::string userId) override;
    // GET "/match/results/{match id}/{team}".
    engine::Task<std::shared_ptr<MatchResult>> Results(std::string matchId, std::int32_t team) override;
    // POST "/match/private" (tag, roomId); the answer is not read.
    engine::Task<void> CreatePrivate(std::string tag, std::string roomId) override;
    // GET "/match/private/" + tag: data.roomId.
    engine::Task<std::string> GetPrivate(std::string tag) override;
    // GET "/match/match/queue-v3/{mode}/{host}/{version}"; with a team, "?teamId=" + its id (empty for a
    // team without one), and no query without a team.
    engine::Task<MatchQueuePtr> GetMatchQueue(std::int32_t gameModeId, TeamPtr team) override;
    // GET "/match/match/queue-v3-all/{host}/{version}?gameModesId=1,2,3".
    engine::Task<MatchQueuePtr> GetMatchQueueAll(std::vector<std::int32_t> gameModeIds) override;
    // GET "/match/match/queue-id/" + match id.
    engine::Task<MatchQueuePtr> GetMatchQueueById(std::string matchId) override;

    // The conversions of the answers.
    // The entry with the fewest preloaded players (the first of equals), or nothing for an empty queue.
    static MatchQueuePtr ChooseQueue(const std::shared_ptr<MatchQueueResponse>& response);
    static MatchPlayerPtr PlayerFrom(const MatchPlayerData& data);  // throws what Hero::FromResponse throws
    static std::shared_ptr<MatchClaimResult> ClaimFrom(const std::shared_ptr<MatchResponse>& response);
    // The text before the first ':' of a room service address, or all of it.
    static std::string HostOf(const std::string& address);

private:
    [[nodiscard]] std::string QueueHost() const;
    engine::rooms::RoomClient* m_RoomClient = nullptr;
};

// The use cases: each forwards to its repository operation (UnsetReference without one).
class QueueFinder : public Service {
public:
    engine::Ref<MatchRepository> m_Repository;
    // team: the current team, or nothing for none.
    engine::Task<MatchQueuePtr> Execute(std::int32_t gameModeId, TeamPtr team);
    engine::Task<MatchQueuePtr> ExecuteAll(std::vector<std::int32_t> gameModeIds);
};

class QueueByIdFinder : public Service {
public:
    engine::Ref<MatchRepository> m_Repository;
    engine::Task<MatchQueuePtr> Execute(std::string matchId);
};

class PrivateRoomCreator : public Service {
public:
    engine::Ref<MatchRepository> m_Repository;
    engine::Task<void> Execute(std::string tag, std::string roomId);
};

class PrivateRoomGetter : public Service {
public:
    engine::Ref<MatchRepository> m_Repository;
    engine::Task<std::string> Execute(std::string tag);
};

class MatchResultFinder : public Service {
public:
    engine::Ref<MatchRepository> m_Repository;
    engine::Task<std::shared_ptr<MatchResult>> Execute(std::string matchId, std::int32_t team);
};

class MatchMVPFinder : public Service {
public:
    engine::Ref<MatchRepository> m_Repository;
    engine::Task<MatchPlayerPtr> Execute(std::string matchId);
};

class MatchPlayerFinder : public Service {
public:
    engine::Ref<MatchRepository> m_Repository;
    engine::Task<MatchPlayerPtr> Execute(std::string matchId, std::string userId);
};

class MatchClaimer : public Service {
public:
    engine::Ref<MatchRepository> m_Repository;
    engine::Task<std::shared_ptr<MatchClaimResult>> Execute(std::string matchId);
};

}  // namespace zk
