#pragma once
// The battle pass: the prize tables of the seasons (season 1 only), and per account and season which tracks
// are bought and which steps are claimed. The FREE track is always bought. Thread-safe; lookups hand out copies.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "localbackend/state/WireRecords.hpp"

namespace localbackend {

class BattlePassStore {
public:
    static constexpr int kSteps = 150;
    static constexpr int kTracks = 3;  // 0 FREE, 1 GOLD, 2 CRYPTO

    // The season's prize tables as "/battle-pass/info/" answers them ({normal, gold, crypto}); nullptr for a
    // season that does not exist.
    static const BattlePassInfoDataHttpResponse* Season(int season);
    // The track's table of an existing season (0 FREE, 1 GOLD, 2 CRYPTO).
    static const BattlePassHttpResponse& Track(const BattlePassInfoDataHttpResponse& season, int type);
    // The first prize of that step, or none.
    static const BattlePassInfoRewardHttpResponse* Prize(const BattlePassHttpResponse& track, int step);

    // The user's three tracks of the season as "/battle-pass/purchased/" answers them.
    std::array<BattlePassPurchasedResponse, kTracks> Purchases(const std::string& userId, int season) const;
    // False when the track was bought already (FREE always is).
    bool Buy(const std::string& userId, int season, int type);
    // Marks the step claimed; false when it was already.
    bool MarkClaimed(const std::string& userId, int season, int type, int step);
    void Remove(const std::string& userId);

private:
    struct TrackState {
        bool bought = false;
        std::set<std::int32_t> claimed;
    };
    using Tracks = std::array<TrackState, kTracks>;

    // The user's tracks of the season, made on first use (FREE bought).
    Tracks& TracksLocked(const std::string& userId, int season);

    mutable std::mutex m_Mutex;
    std::map<std::pair<std::string, int>, Tracks> m_Tracks;
};

}  // namespace localbackend
