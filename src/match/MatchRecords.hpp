#pragma once
// The answers of the "/match/" endpoints, as the backend writes them and the client reads them. Members are
// the JSON names; the local backend writes its answers from these same records. Header-only.
#include <cstdint>
#include <string>
#include <vector>

#include "backend/APIResponse.hpp"
#include "backend/MatchPrize.hpp"
#include "engine/json/JsonRecord.hpp"
#include "heroes/HeroHttpResponse.hpp"

namespace zk {

struct PreloadPlayer {
    std::string userId;
    std::string asset;
    std::string skin;
    bool bot = false;
};
ZK_JSON_RECORD(PreloadPlayer, userId, asset, skin, bot);

struct MatchQueueHttp {
    std::string _id;  // not read
    std::string id;   // the match id: the name of the room to join
    bool full = false;              // not read
    std::int32_t gameModeId = 0;    // not read
    std::int32_t matchMode = 0;     // not read
    std::vector<PreloadPlayer> preloadPlayers;
};
ZK_JSON_RECORD(MatchQueueHttp, _id, id, full, gameModeId, matchMode, preloadPlayers);

struct MatchQueueData {
    std::vector<MatchQueueHttp> queue;
};
ZK_JSON_RECORD(MatchQueueData, queue);

struct MatchQueueResponse : APIResponse {
    MatchQueueData data;
};
ZK_JSON_RECORD(MatchQueueResponse, statusCode, success, message, data);

struct MatchPlayerArmy {
    Zentrik::HeroHttpResponse character;
    Zentrik::HeroHttpResponse weapon;  // not read
    Zentrik::HeroHttpResponse primary;
    Zentrik::HeroHttpResponse secondary;
    Zentrik::HeroHttpResponse complement;
};
ZK_JSON_RECORD(MatchPlayerArmy, character, weapon, primary, secondary, complement);

struct MatchPlayerData {
    std::string userId;
    std::string nickname;
    std::int32_t kills = 0;
    std::int32_t damage = 0;
    std::int32_t criticals = 0;
    MatchPlayerArmy army;
};
ZK_JSON_RECORD(MatchPlayerData, userId, nickname, kills, damage, criticals, army);

struct MatchMVPResponse : APIResponse {
    MatchPlayerData data;
};
ZK_JSON_RECORD(MatchMVPResponse, statusCode, success, message, data);

struct MatchResultData {
    std::vector<MatchPlayerData> results;
};
ZK_JSON_RECORD(MatchResultData, results);

struct MatchResultResponse : APIResponse {
    MatchResultData data;
};
ZK_JSON_RECORD(MatchResultResponse, statusCode, success, message, data);

struct MatchData {
    std::vector<MatchPrize> prizes;
    bool winner = false;
    std::int32_t position = 0;
    std::int32_t gameModeId = 0;  // not read here
};
ZK_JSON_RECORD(MatchData, prizes, winner, position, gameModeId);

struct MatchResponse : APIResponse {
    MatchData data;
};
ZK_JSON_RECORD(MatchResponse, statusCode, success, message, data);

struct PrivateMatchData {
    std::string roomId;
};
ZK_JSON_RECORD(PrivateMatchData, roomId);

struct PrivateMatchResponse : APIResponse {
    PrivateMatchData data;
};
ZK_JSON_RECORD(PrivateMatchResponse, statusCode, success, message, data);

}  // namespace zk
