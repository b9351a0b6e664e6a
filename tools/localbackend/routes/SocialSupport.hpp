#pragma once
// What the friend, team and clan routes share: their refusals, the public card of another player, the pushes
// a change collects and sends once it has committed, and the team invitation the push channel also takes.
// Internal to routes/.
#include <string>
#include <vector>

#include "engine/json/JsonWriter.hpp"
#include "localbackend/routes/RouteSupport.hpp"
#include "localbackend/state/GameState.hpp"
#include "profile/ProfileHttpResponse.hpp"

namespace localbackend {

RouteError Forbidden(const std::string& error);
RouteError Conflict(const std::string& error);

// Pushes gathered inside a change's transaction and sent after it committed: a refused change sends none.
class PendingPushes {
public:
    void Add(std::vector<std::string> to, std::string route, engine::json::JsonWriter response) {
        m_Pushes.push_back({std::move(to), std::move(route), std::move(response)});
    }
    void Send(PushChannels& channels) const {
        for (const Push& push : m_Pushes) channels.PushAll(push.to, push.route, push.response);
    }

private:
    struct Push {
        std::vector<std::string> to;
        std::string route;
        engine::json::JsonWriter response;
    };
    std::vector<Push> m_Pushes;
};

// Another player as others see it: id, nickname, level, trophies and tag; never its e-mail or wallet. Throws
// NotFound for an unknown player.
zk::ProfileHttpResponseProfile PublicProfile(const GameState& state, const std::string& userId);
std::string NicknameOf(const GameState& state, const std::string& userId);

// The inviter's team (made when it has none) invites a friend: pushes "/invite-team" to the friend. Returns
// the team's id. Throws a RouteError on a refusal (not a friend, already in the team, a full team).
std::string InviteToTeam(GameState& state, const std::string& inviter, const std::string& friendId,
                         const std::string& teamId);

}  // namespace localbackend
