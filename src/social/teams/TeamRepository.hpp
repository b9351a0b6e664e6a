#pragma once
// The one gateway to the backend's "/team/" endpoints. The backend owns every team: the client asks again
// whenever it needs one. Current and Pending never fail (any failure is null: no team, no invitations); every
// other operation fails with the REST client's exception.
//
//   TeamPtr team = co_await repository->Current();   // nullptr: no team
#include <memory>
#include <string>

#include "backend/APIRequest.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Core.hpp"
#include "social/SocialWire.hpp"
#include "social/Team.hpp"
#include "social/friends/Friend.hpp"

namespace zk {

class TeamRepository : public Core {
public:
    virtual engine::Task<TeamPtr> Current() = 0;
    virtual engine::Task<PendingTeamRequestsPtr> Pending() = 0;
    // A new team led by the local player: its id.
    virtual engine::Task<std::string> Create() = 0;
    // Invites the friend (by its user id, not the relation's id).
    virtual engine::Task<void> Invite(Zentrik::FriendPtr m_Friend, std::string m_TeamId) = 0;
    virtual engine::Task<void> Accept(std::string m_TeamId) = 0;
    virtual engine::Task<void> Cancel(std::string m_TeamId) = 0;
    virtual engine::Task<void> Exit(std::string m_TeamId) = 0;
    // The room the leader entered: the members are sent after it.
    virtual engine::Task<void> BroadcastMatch(std::string m_MatchId) = 0;
    virtual engine::Task<void> StartMatch() = 0;
};

class APITeamRepository : public TeamRepository {
public:
    engine::Ref<APIRequest> _request;  // designer-set

    engine::Task<TeamPtr> Current() override;
    engine::Task<PendingTeamRequestsPtr> Pending() override;
    engine::Task<std::string> Create() override;
    engine::Task<void> Invite(Zentrik::FriendPtr m_Friend, std::string m_TeamId) override;
    engine::Task<void> Accept(std::string m_TeamId) override;
    engine::Task<void> Cancel(std::string m_TeamId) override;
    engine::Task<void> Exit(std::string m_TeamId) override;
    engine::Task<void> BroadcastMatch(std::string m_MatchId) override;
    engine::Task<void> StartMatch() override;
};

// The team of an answer's team record; throws when a member lacks one of its four heroes or a hero does not
// convert.
TeamPtr TeamFromResponse(const Zentrik::HttpResponseTeam& team);

// GET "/team/v2" through `request`: the team, or nullptr for no team, an incomplete one or any failure.
engine::Task<TeamPtr> RequestCurrentTeam(engine::Ref<APIRequest> request);
// POST of `path` with `form` (none: an empty form), reading the plain envelope; fails as the request does.
engine::Task<void> PostTeamForm(engine::Ref<APIRequest> request, std::string path, std::optional<engine::WebForm> form);

}  // namespace zk
