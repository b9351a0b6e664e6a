/*
 * Plain structs that carry decoded answers to the code that builds Profile, PlayerProfile and
 * LeaderboardV2 objects. Small records nest in larger ones, up to the answer structs that hold
 * `data`. A member that nothing fills keeps the default written here, so the defaults decide what
 * the builders see. Each struct is followed by a ZK_JSON_RECORD line naming its members in
 * declaration order.
 */
#pragma once
// The backend's profile records (own profile, another player's card, social links, a typed-leaderboard
// row, the two leaderboards). Members are the JSON names, spelled as on the wire (seassonId, totalLooses).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/JsonRecord.hpp"
#include "framework/Params.hpp"
#include "heroes/HeroHttpResponse.hpp"

namespace zk {

// Passed to ProfileTrophies in this order; all three are integers, so a mix-up would still
// compile.
struct ProfileTrophiesHttpResponse {
    std::int32_t total = 0;
    std::int32_t value = 0;
    std::int32_t position = 0;
};
ZK_JSON_RECORD(ProfileTrophiesHttpResponse, total, value, position);

// Used twice: for the profile's current progress and inside each season entry.
struct ProfileBattlePassProgressHttpResponse : public Params {
    std::int32_t value = 0;
    std::int32_t firstPointObtainedOn = 0;
    std::int32_t currentCounter = 0;
    // Unix seconds. The default 0 lies in the past, so its countdown reads "00h:00m:00s".
    std::int32_t resetAt = 0;
};
ZK_JSON_RECORD(ProfileBattlePassProgressHttpResponse, value, firstPointObtainedOn, currentCounter, resetAt);

struct ProfileBattlePassSeassonHttpResponse {
    // The key of the season lookup; of two entries with the same id, the first is found.
    std::int32_t seassonId = 0;
    ProfileBattlePassProgressHttpResponse battlePassPoint;
};
ZK_JSON_RECORD(ProfileBattlePassSeassonHttpResponse, seassonId, battlePassPoint);

// A double holds whole numbers exactly only up to 2^53, about 9 * 10^15. Around 10^18, one token
// in smallest units, neighbouring doubles are 128 apart, so token amounts are approximate in their
// last digits.
struct ProfileBalancesHttpResponse {
    double zeko = 0.0;
    double kv = 0.0;
    double gems = 0.0;
};
ZK_JSON_RECORD(ProfileBalancesHttpResponse, zeko, kv, gems);

struct ProfileWalletHttpResponse : public Params {
    std::string address;
    bool isCrypto = false;
    ProfileBalancesHttpResponse balances;
};
ZK_JSON_RECORD(ProfileWalletHttpResponse, address, isCrypto, balances);

struct ProfileLeagueHttpResponse {
    // The value for "no league" is -1, not the default 0.
    std::int32_t leagueId = 0;
    std::int32_t leagueScore = 0;
    // Copied separately from the wallet's isCrypto; the two flags are not compared.
    bool isCrypto = false;
};
ZK_JSON_RECORD(ProfileLeagueHttpResponse, leagueId, leagueScore, isCrypto);

// Serves both the own profile and the rows of the trophy leaderboard. For a row, `isGuest` and
// `rouletteTickets` are not used: Profile::FromLeaderboardRow sets false and 0 instead.
struct ProfileHttpResponseProfile {
    std::string id;
    std::string userId;  // not read: the profile's user id is its `id`
    std::string email;
    std::string nickname;
    std::int32_t experience = 0;
    float experienceProgress = 0.0f;
    std::int32_t nextLevelExperience = 0;
    bool verified = false;
    std::int32_t level = 0;
    bool cryptoProgram = false;
    ProfileTrophiesHttpResponse cups;
    std::string tag;
    ProfileBattlePassProgressHttpResponse battlePassPoints;
    std::vector<ProfileBattlePassSeassonHttpResponse> battlePassSeassons;
    ProfileWalletHttpResponse wallet;
    ProfileLeagueHttpResponse league;
    std::int32_t kvMatches = 0;
    std::int32_t rouletteTickets = 0;
    bool isNew = true;    // a profile whose answer lacks "isNew" counts as a new account
    bool online = false;  // not read
    bool isGuest = false;
};
ZK_JSON_RECORD(ProfileHttpResponseProfile, id, userId, email, nickname, experience, experienceProgress,
               nextLevelExperience, verified, level, cryptoProgram, cups, tag, battlePassPoints, battlePassSeassons,
               wallet, league, kvMatches, rouletteTickets, isNew, online, isGuest);

// Profile::FromResponse takes only the image and the id; `selected` does not reach the Profile.
struct ProfileAvatarHttpResponseProfile {
    std::string image;
    std::string id;
    bool selected = false;
};
ZK_JSON_RECORD(ProfileAvatarHttpResponseProfile, image, id, selected);

struct ProfileStatsHttpResponseProfile {
    std::int32_t kills = 0;
    std::int32_t deaths = 0;
    std::int32_t totalWins = 0;
    std::int32_t totalLooses = 0;
    std::string userId;  // not read: the statistics take the profile's id
};
ZK_JSON_RECORD(ProfileStatsHttpResponseProfile, kills, deaths, totalWins, totalLooses, userId);

// Profile::FromResponse merges these three siblings into one Profile, and the statistics get their
// user id from `profile`.
struct ProfileHttpResponseData {
    ProfileHttpResponseProfile profile;
    ProfileAvatarHttpResponseProfile avatar;
    ProfileStatsHttpResponseProfile stats;
};
ZK_JSON_RECORD(ProfileHttpResponseData, profile, avatar, stats);

struct ProfileAvatarListHttpResponseData {
    std::vector<ProfileAvatarHttpResponseProfile> avatars;
};
ZK_JSON_RECORD(ProfileAvatarListHttpResponseData, avatars);

// GET "/profile/avatars/" + page: only `data`, no envelope members.
struct ProfileAvatarListHttpResponse {
    ProfileAvatarListHttpResponseData data;
};
ZK_JSON_RECORD(ProfileAvatarListHttpResponse, data);

// GET "/profile/full".
struct ProfileHttpResponse {
    std::int32_t statusCode = 0;
    // Starts as false, so an answer in which nothing sets it does not read as successful.
    bool success = false;
    std::string message;
    // Not optional: absent data cannot be told from a record of defaults, unlike in
    // LeaderboardHttpResponse.
    ProfileHttpResponseData data;
};
ZK_JSON_RECORD(ProfileHttpResponse, statusCode, success, message, data);

// The four heroes share one type, so only the order in PlayerProfile::FromResponse keeps each in
// its slot; it matches the order here.
struct PlayerHttpResponseData {
    std::string nickname;
    bool verified = false;
    Zentrik::HeroHttpResponse character;
    Zentrik::HeroHttpResponse primary;
    Zentrik::HeroHttpResponse secondary;
    Zentrik::HeroHttpResponse complement;
};
ZK_JSON_RECORD(PlayerHttpResponseData, nickname, verified, character, primary, secondary, complement);

// GET "/profile/player/" + user id.
struct PlayerHttpResponse {
    std::int32_t statusCode = 0;
    bool success = false;
    std::string message;
    PlayerHttpResponseData data;
};
ZK_JSON_RECORD(PlayerHttpResponse, statusCode, success, message, data);

// Absent links are kept apart from empty ones.
struct SocialNetworksResponse {
    // nullopt means that no link was given, while an empty string is a link given as empty.
    std::optional<std::string> tiktokURL;
    std::optional<std::string> twitchURL;
    std::optional<std::string> youtubeURL;
};
ZK_JSON_RECORD(SocialNetworksResponse, tiktokURL, twitchURL, youtubeURL);

struct PositionResponse {
    // Counted from 0: a 0 here is shown as rank 1 by LeadearboardPlayer::Position.
    std::int32_t position = 0;
    std::string player;
    // A number sent as text, matching LeaderboardType: "1" is KILLS. Text that does not parse
    // makes the row fail.
    std::string type;
    bool verified = false;
    std::string playerNickname;
    std::int32_t value = 0;
};
ZK_JSON_RECORD(PositionResponse, position, player, type, verified, playerNickname, value);

// One row of the typed leaderboard.
struct LeaderboardResponse {
    std::string user;
    SocialNetworksResponse socialNetworks;
    // Only the first entry is read, and it supplies the nickname, verified mark, type, rank and
    // value. An empty list makes the row fail, and the page with it.
    std::vector<PositionResponse> positions;
};
ZK_JSON_RECORD(LeaderboardResponse, user, socialNetworks, positions);

struct TrophyLeaderboardHttpResponseData {
    // A bare number here, while the typed leaderboard sends the own position as a full row.
    std::int32_t myPosition = 0;
    std::vector<ProfileHttpResponseProfile> players;
};
ZK_JSON_RECORD(TrophyLeaderboardHttpResponseData, myPosition, players);

// GET "/leaderboard/cups/" + page.
struct TrophyLeaderboardHttpResponse {
    std::int32_t statusCode = 0;
    bool success = false;
    std::string message;
    TrophyLeaderboardHttpResponseData data;
};
ZK_JSON_RECORD(TrophyLeaderboardHttpResponse, statusCode, success, message, data);

struct LeaderboardHttpDataResponse {
    // Converted by the same rules as the listed rows. A default-constructed one has no positions
    // and is therefore rejected.
    LeaderboardResponse myPosition;
    std::vector<LeaderboardResponse> leaderboard;
};
ZK_JSON_RECORD(LeaderboardHttpDataResponse, myPosition, leaderboard);

// GET "/leaderboard/leaderboard/" + (page + 1) + "/" + type. `data` absent is kept apart (it is logged).
struct LeaderboardHttpResponse {
    std::int32_t statusCode = 0;
    bool success = false;
    std::string message;
    std::optional<LeaderboardHttpDataResponse> data;
};
ZK_JSON_RECORD(LeaderboardHttpResponse, statusCode, success, message, data);

}  // namespace zk
