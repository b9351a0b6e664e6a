#pragma once
// What the two queue-asking loader forms (NetworkLoader, NetworkLoaderV2) share beyond MatchLoaderBase: the
// backend services, the current team, a team member's wait for the leader's match id ("/enter-match"), the
// material preload, the leader's broadcast of the room name, and forgetting a player who left.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/rooms/RoomClient.hpp"
#include "match/RoomSettings.hpp"
#include "match/flow/GameStarterService.hpp"
#include "match/loader/MatchLoaderBase.hpp"
#include "social/Team.hpp"
#include "social/TeamServices.hpp"

namespace zk {

class QueueLoaderBase : public MatchLoaderBase<TeamCallbacks> {
public:
    static constexpr float kTeamMatchIdSeconds = 30.0f;

    // Designer-set.
    engine::Ref<GetMatchQueueService> m_GetMatchQueueService;
    engine::Ref<GetCurrentTeamService> m_GetCurrentTeamService;
    engine::Ref<GetMatchQueueByIdService> m_GetMatchQueueByIdService;
    engine::Ref<BroadcastMatchIdTeamService> m_BroadcastMatchIdTeamService;
    std::vector<std::shared_ptr<engine::Material>> m_MaterialsToPreload;

    // Run-time.
    TeamPtr m_CurrentTeam;
    std::optional<std::string> m_TeamMatchId;
    double startTime = 0;

    // "/enter-match": the base operation, then the leader's queue entry and match id.
    void OnEnterMatch(const std::string& m_MatchId) override;

protected:
    static engine::Routine EnterMatchTeam(engine::Ref<QueueLoaderBase> self, std::string matchId);
    // m_CurrentTeam = the current team (nothing when the query fails or there is no service).
    static engine::Routine AskTeam(engine::Ref<QueueLoaderBase> self);
    // The queue entry of the mode for the team; done->value false when the query failed.
    struct QueueAnswer {
        bool answered = false;
        MatchQueuePtr entry;
    };
    static engine::Routine AskQueue(engine::Ref<QueueLoaderBase> self, std::int32_t gameModeId,
                                    std::shared_ptr<QueueAnswer> answer);
    // A team member's wait: "Team matching..." and up to 30 s for the leader's match id; then that room by
    // name, or the room settings.
    static engine::Routine EnterAsTeamMember(engine::Ref<QueueLoaderBase> self,
                                             std::shared_ptr<::zk::RoomSettings> settings);
    static engine::Routine PreloadMaterials(engine::Ref<QueueLoaderBase> self);
    // The team leader tells the members the room's name.
    static engine::Routine BroadcastRoom(engine::Ref<QueueLoaderBase> self);
    // A player left: out of the queue entry, the records, the announcements and the spawner's registries;
    // a loader following the room server reveals when the leaver was all it still waited for.
    void ForgetPlayer(const engine::rooms::Player& player, InstantiatedCharacters& records);
};

}  // namespace zk
