/*
 * Builds the errors and player details shared by the social routes, reading profiles from the game
 * state.
 */
#include "localbackend/routes/SocialSupport.hpp"

namespace localbackend {

RouteError Forbidden(const std::string& error) { return RouteError(403, "Forbidden", error); }
RouteError Conflict(const std::string& error) { return RouteError(409, "Conflict", error); }

// Copies chosen fields into a fresh record, so a field later added to the profile stays private
// until it is copied here.
zk::ProfileHttpResponseProfile PublicProfile(const GameState& state, const std::string& userId) {
    std::optional<zk::ProfileHttpResponseData> data = state.Profile(userId);
    if (!data) throw NotFound("no player " + userId);
    const zk::ProfileHttpResponseProfile& full = data->profile;
    zk::ProfileHttpResponseProfile shown;
    shown.id = full.id;
    shown.userId = full.id;
    shown.nickname = full.nickname;
    shown.experience = full.experience;
    shown.level = full.level;
    shown.verified = full.verified;
    shown.cups = full.cups;
    shown.tag = full.tag;
    shown.league = full.league;
    shown.isNew = false;
    // Taken from the live push connections, not from the stored profile.
    shown.online = state.Pushes().IsOnline(userId);
    return shown;
}

// An unknown player gives an empty name instead of a throw, so a notice can still be built.
std::string NicknameOf(const GameState& state, const std::string& userId) {
    std::optional<zk::ProfileHttpResponseData> data = state.Profile(userId);
    return data ? data->profile.nickname : std::string();
}

}  // namespace localbackend
