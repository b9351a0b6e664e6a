#pragma once
// The battle pass: the prize tables of the seasons (season 1 only), and per account and season which tracks
// are bought and which steps are claimed (in the state database). The FREE track is always bought. Thread-safe;
// lookups hand out copies.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "localbackend/state/Database.hpp"

#include "localbackend/state/WireRecords.hpp"

namespace localbackend {

class BattlePassStore {
public:
    explicit BattlePassStore(std::shared_ptr<Database> db = Database::InMemory());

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
    std::shared_ptr<Database> m_Db;
};

}  // namespace localbackend
