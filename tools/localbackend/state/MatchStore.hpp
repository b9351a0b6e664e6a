#pragma once
// The stateful mode's matches: the queues the "/match/" routes hand out, the private rooms, and the results
// the room server's match logic reports, with the claims that pay each player once. One store per game
// state (MatchStore::Of), shared by the routes and the room server's logic, so the match played in a room is
// the one "/match/claimv2" pays out. The results and the claims are in the state database (they outlive the
// process, and a claim grants all its prizes or none); the queues and private rooms live in memory, as the
// rooms they name do. Thread-safe: one lock for the queues, never held while calling out; the database's own.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/rooms/RoomValue.hpp"
#include "localbackend/rooms/match/MatchPlatform.hpp"
#include "localbackend/rooms/match/MatchRules.hpp"
#include "localbackend/state/GameState.hpp"
#include "match/MatchRecords.hpp"

namespace localbackend {

class MatchStore final : public rooms::match::MatchPlatform {
public:
    using Clock = std::chrono::steady_clock;
    // Opens the room of a new queued match on the room server: name, room properties, places, how long it
    // waits for its first player (ms). The executable wires RoomServer::OpenRoom.
    using RoomOpener = std::function<bool(const std::string& matchId, const engine::rooms::RoomMap& props,
                                          int maxPlayers, int emptyTtlMs)>;

    explicit MatchStore(std::shared_ptr<GameState> state,
                        std::shared_ptr<const rooms::match::MatchRules> rules = nullptr);

    // The one store of this state, made at the first call; alive while the routes or a logic factory hold it.
    static std::shared_ptr<MatchStore> Of(const std::shared_ptr<GameState>& state);

    void SetRoomOpener(RoomOpener opener);
    void SetClock(std::function<Clock::time_point()> now);  // tests: expiry without waiting
    [[nodiscard]] const rooms::match::MatchRules& Rules() const { return *m_Rules; }

    // ---- queues, by game mode, host and version

    // Puts the user into a waiting match of one of the modes for this host and version: of those with room
    // left, the one with the fewest players, else a new one of the first mode (its room opened). Gives them
    // as they were before the user was added, fewest players first, so the first is the user's. A user
    // waiting elsewhere leaves that match first. Nothing for an unknown mode or a user without a loadout.
    std::optional<std::vector<zk::MatchQueueHttp>> Enter(const std::string& userId, const std::vector<int>& modeIds,
                                                         const std::string& host, const std::string& version,
                                                         const std::string& teamId);
    // The queued match of this id (waiting or begun), as it stands.
    std::optional<zk::MatchQueueHttp> Entry(const std::string& matchId);

    // ---- private rooms: a tag names a room id

    void SetPrivate(const std::string& tag, const std::string& roomId);
    std::optional<std::string> Private(const std::string& tag) const;

    // ---- results

    std::optional<rooms::match::MatchReport> Result(const std::string& matchId) const;
    // A player's card: its score and the loadout it played with (a bot's made of its assets).
    std::optional<zk::MatchPlayerData> Card(const std::string& matchId, const std::string& userId) const;
    // The best player: most kills, then most damage, then fewest deaths.
    std::optional<zk::MatchPlayerData> Mvp(const std::string& matchId) const;
    // The players of one team, best first.
    std::optional<std::vector<zk::MatchPlayerData>> Team(const std::string& matchId, std::int32_t team) const;

    // PrizeFailed: a prize could not be added (nothing was granted, and the claim may be made again).
    enum class ClaimRefusal { None, NoResult, NotAPlayer, AlreadyClaimed, PrizeFailed };
    struct ClaimResult {
        ClaimRefusal refusal = ClaimRefusal::None;
        zk::MatchData data;
    };
    // The player's prizes for its position, added to its inventory with the claim's mark in one transaction;
    // once per player and match.
    ClaimResult Claim(const std::string& matchId, const std::string& userId);

    // ---- MatchPlatform (the room server's logic)
    std::optional<rooms::match::MatchEntrant> Entrant(const std::string& userId) override;
    void MatchStarted(const std::string& matchId) override;
    void LeftBeforeStart(const std::string& matchId, const std::string& userId) override;
    void MatchFinished(const rooms::match::MatchReport& report) override;

private:
    struct Queued {
        zk::MatchQueueHttp entry;
        std::string host;
        std::string version;
        std::string teamId;  // the team whose leader queued it, if any
        bool started = false;
        Clock::time_point touched;
    };
    // A result as the database keeps it.
    struct Played {
        rooms::match::MatchReport report;
        std::map<std::string, zk::MatchPlayerArmy> armies;  // by user id, as the players played
    };

    void PurgeLocked(Clock::time_point now);
    void LeaveLocked(const std::string& userId);
    [[nodiscard]] Clock::time_point Now() const;
    [[nodiscard]] std::optional<Played> Load(const std::string& matchId) const;
    // Drops the oldest results past the cap whose every player has claimed.
    void TrimResults() const;
    [[nodiscard]] zk::MatchPlayerData CardOf(const Played& played, const rooms::match::MatchReportLine& line) const;

    const std::shared_ptr<GameState> m_State;
    const std::shared_ptr<const rooms::match::MatchRules> m_Rules;
    mutable std::mutex m_Mutex;
    RoomOpener m_Opener;
    std::function<Clock::time_point()> m_Now;
    std::map<std::string, Queued> m_Queue;          // by match id
    std::map<std::string, std::string> m_Privates;  // tag -> room id
};

}  // namespace localbackend
