#pragma once
// What the match logic asks of the backend and tells it: a player's loadout as the backend keeps it, the
// start and the queue's leavers, and the result once a match has ended. The local backend's match store
// (state/MatchStore.hpp) is the one implementation, so the REST side pays out the match played in the room.
// Called under a room's lock, from any server thread: an implementation locks its own state only and never
// calls the room server back.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace localbackend::rooms::match {

// A hero as a character record needs it.
struct EntrantHero {
    std::string id;       // the hero's id (a weapon's weapon id)
    std::string name;
    std::string asset;    // the genetic asset as two digits ("00")
    std::string skin;     // the skin series code: "" for the default art, else "S" + the series number
    std::int32_t rarityId = 0;
};

// A player as the backend knows it: what goes into its character record.
struct MatchEntrant {
    std::string nickname;
    std::int32_t level = 1;
    bool verified = false;
    std::int32_t rankedCategory = -1;
    EntrantHero character;
    std::array<EntrantHero, 3> weapons;  // primary, secondary, complement
};

// One character's line in the result.
struct MatchReportLine {
    std::string userId;
    std::string nickname;
    bool bot = false;
    std::int32_t team = 0;
    std::int32_t position = 0;  // 0 won; -1 a tie
    std::int32_t kills = 0;
    std::int32_t deaths = 0;
    std::int32_t damage = 0;
    std::int32_t criticals = 0;
    // Asset codes of the character and its three loadout weapons (for a bot's card; a player's comes from
    // the backend's heroes).
    std::string characterAsset;
    std::array<std::string, 3> weaponAssets;
};

struct MatchReport {
    std::string matchId;  // the room's name
    std::int32_t modeId = 0;
    std::int32_t winnerTeam = -1;  // -1: a tie, or a mode without teams
    std::vector<MatchReportLine> lines;  // in the order the characters joined
};

class MatchPlatform {
public:
    virtual ~MatchPlatform() = default;
    // The player's selected loadout, nickname and level; nothing for an account the backend lacks or one
    // without a loadout.
    virtual std::optional<MatchEntrant> Entrant(const std::string& userId) = 0;
    // The match has begun (StartMatch went out): its queue entry takes nobody more.
    virtual void MatchStarted(const std::string& matchId) = 0;
    // A player left the room before the match began: it leaves the match's queue entry.
    virtual void LeftBeforeStart(const std::string& matchId, const std::string& userId) = 0;
    // The match has ended (MatchEnded went out).
    virtual void MatchFinished(const MatchReport& report) = 0;
};

}  // namespace localbackend::rooms::match
