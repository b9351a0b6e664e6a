#pragma once
// The JSON answers of the "/team/", "/friend/" and "/clan/" endpoints, shared by the client's repositories and
// the local backend that writes them. Field names are the JSON keys.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/APIResponse.hpp"
#include "engine/json/JsonRecord.hpp"
#include "heroes/HeroHttpResponse.hpp"
#include "profile/ProfileHttpResponse.hpp"

namespace zk::Zentrik {

// ---- Teams.
// A member with the four heroes of its loadout; a member without one of them makes the whole team unreadable.
struct HttpResponseTeamPlayer {
    std::string id;
    std::string nickname;
    std::optional<HeroHttpResponse> character;
    std::optional<HeroHttpResponse> primary;
    std::optional<HeroHttpResponse> secondary;
    std::optional<HeroHttpResponse> complement;
};
ZK_JSON_RECORD(HttpResponseTeamPlayer, id, nickname, character, primary, secondary, complement);

struct HttpResponseTeam {
    std::string id;
    HttpResponseTeamPlayer creator;
    std::vector<HttpResponseTeamPlayer> players;
    std::vector<HttpResponseTeamPlayer> pending;
};
ZK_JSON_RECORD(HttpResponseTeam, id, creator, players, pending);

// A player in no team gets data without a team.
struct HttpResponseTeamData {
    std::shared_ptr<HttpResponseTeam> team;
};
ZK_JSON_RECORD(HttpResponseTeamData, team);
struct TeamHttpResponse : APIResponse {
    std::shared_ptr<HttpResponseTeamData> data;
};
ZK_JSON_RECORD(TeamHttpResponse, statusCode, success, message, data);

struct HttpResponsePendingTeamData {
    std::vector<HttpResponseTeam> pending;
};
ZK_JSON_RECORD(HttpResponsePendingTeamData, pending);
struct PendingTeamHttpResponse : APIResponse {
    std::shared_ptr<HttpResponsePendingTeamData> data;
};
ZK_JSON_RECORD(PendingTeamHttpResponse, statusCode, success, message, data);

struct TeamIdHttpResponse {
    std::string teamId;
};
ZK_JSON_RECORD(TeamIdHttpResponse, teamId);
struct CreateTeamHttpResponse : APIResponse {
    std::shared_ptr<TeamIdHttpResponse> data;
};
ZK_JSON_RECORD(CreateTeamHttpResponse, statusCode, success, message, data);

// ---- Friends and chat.
// One relation as the asking player sees it: `user` asked, `friend` was asked (on the accepted list `friend` is
// always the other player).
struct FriendHttpResponse {
    std::string friendRelationId;
    std::string user;
    std::string userNickname;
    std::string friend_;
    std::string friendNickname;
    bool accepted = false;
    bool online = false;
};
[[maybe_unused]] constexpr auto DescribeJson(::engine::json::Of<FriendHttpResponse>) {
    using Self = FriendHttpResponse;
    return ::engine::json::Members(
        ::engine::json::Member("friendRelationId", &Self::friendRelationId),
        ::engine::json::Member("user", &Self::user), ::engine::json::Member("userNickname", &Self::userNickname),
        ::engine::json::Member("friend", &Self::friend_),
        ::engine::json::Member("friendNickname", &Self::friendNickname),
        ::engine::json::Member("accepted", &Self::accepted), ::engine::json::Member("online", &Self::online));
}

struct FriendListHttpResponseData {
    std::vector<FriendHttpResponse> friends;
};
ZK_JSON_RECORD(FriendListHttpResponseData, friends);
struct FriendListHttpResponse : APIResponse {
    FriendListHttpResponseData data;
};
ZK_JSON_RECORD(FriendListHttpResponse, statusCode, success, message, data);

struct FriendRequestsHttpResponseData {
    std::vector<FriendHttpResponse> requests;
};
ZK_JSON_RECORD(FriendRequestsHttpResponseData, requests);
struct FriendRequestsHttpResponse : APIResponse {
    FriendRequestsHttpResponseData data;
};
ZK_JSON_RECORD(FriendRequestsHttpResponse, statusCode, success, message, data);

// `when` is the decimal text of Unix seconds.
struct MessageHttpResponse {
    std::string id;
    ProfileHttpResponseProfile from;
    ProfileHttpResponseProfile to;
    std::string message;
    std::string when;
};
ZK_JSON_RECORD(MessageHttpResponse, id, from, to, message, when);
struct MessagesHttpResponseData {
    std::vector<MessageHttpResponse> messages;
};
ZK_JSON_RECORD(MessagesHttpResponseData, messages);
struct MessagesHttpResponse : APIResponse {
    MessagesHttpResponseData data;
};
ZK_JSON_RECORD(MessagesHttpResponse, statusCode, success, message, data);

// ---- Clans. The insignia's parts are decimal numbers written as text.
struct ClanInsigniaHttpResponse {
    std::string icon;
    std::string background;
};
ZK_JSON_RECORD(ClanInsigniaHttpResponse, icon, background);
struct ClanRequirementsHttpResponse {
    std::int32_t minLevel = 0;
    std::int32_t minCups = 0;
};
ZK_JSON_RECORD(ClanRequirementsHttpResponse, minLevel, minCups);
struct ClanHttpResponse {
    std::string clanId;
    std::string name;
    ClanInsigniaHttpResponse insignia;
    std::string owner;
    std::int32_t level = 0;
    std::int32_t cups = 0;
    std::int32_t membersCount = 0;
    ClanRequirementsHttpResponse requirements;
};
ZK_JSON_RECORD(ClanHttpResponse, clanId, name, insignia, owner, level, cups, membersCount, requirements);

struct ClanListHttpResponseData {
    std::vector<ClanHttpResponse> clans;
};
ZK_JSON_RECORD(ClanListHttpResponseData, clans);
struct ClanListHttpResponse : APIResponse {
    ClanListHttpResponseData data;
};
ZK_JSON_RECORD(ClanListHttpResponse, statusCode, success, message, data);

struct ClanOfPlayerHttpResponseData {
    std::shared_ptr<ClanHttpResponse> clan;
};
ZK_JSON_RECORD(ClanOfPlayerHttpResponseData, clan);
struct ClanOfPlayerHttpResponse : APIResponse {
    ClanOfPlayerHttpResponseData data;
};
ZK_JSON_RECORD(ClanOfPlayerHttpResponse, statusCode, success, message, data);

// The older screens read `membersLegacy`, keyed by the profile's field names.
struct ClanLegacyCupsHttpResponse {
    std::int32_t m_Value = 0;
};
ZK_JSON_RECORD(ClanLegacyCupsHttpResponse, m_Value);
struct ClanLegacyMemberHttpResponse {
    std::string m_Id;
    std::string m_Nickname;
    std::int32_t m_Level = 0;
    ClanLegacyCupsHttpResponse m_Cups;
};
ZK_JSON_RECORD(ClanLegacyMemberHttpResponse, m_Id, m_Nickname, m_Level, m_Cups);
struct ClanMembersHttpResponseData {
    std::vector<ProfileHttpResponseProfile> members;
    std::vector<ClanLegacyMemberHttpResponse> membersLegacy;
};
ZK_JSON_RECORD(ClanMembersHttpResponseData, members, membersLegacy);
struct ClanMembersHttpResponse : APIResponse {
    ClanMembersHttpResponseData data;
};
ZK_JSON_RECORD(ClanMembersHttpResponse, statusCode, success, message, data);

}  // namespace zk::Zentrik
