#pragma once
// What each player did with the fixed game content, kept in the state database: claims (a level, a trophy-road
// step, a mode's unlock reward, a quest, a league's reward) that can happen once, small values per player (the
// onboarding step, the social links, the supported creator, quest progress, counters), the leagues' entrants, the
// advert-spin signatures and the shop's stock. Thread-safe; every operation is one statement or one transaction.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "localbackend/state/Database.hpp"

namespace localbackend {

struct LeagueEntrant {
    std::string userId;
    std::int32_t score = 0;
};

enum class SignatureUse { Spent, Unknown, Foreign, AlreadyUsed };

class RewardStore {
public:
    explicit RewardStore(std::shared_ptr<Database> db = Database::InMemory());

    // Marks the claim; false when the player had made it already.
    bool MarkClaimed(const std::string& userId, const std::string& kind, const std::string& key);
    bool IsClaimed(const std::string& userId, const std::string& kind, const std::string& key) const;
    std::set<std::string> Claimed(const std::string& userId, const std::string& kind) const;

    std::optional<std::string> Value(const std::string& userId, const std::string& key) const;
    void SetValue(const std::string& userId, const std::string& key, const std::string& value);
    // Adds one to the counter and returns its value before (0 the first time).
    std::int64_t NextCount(const std::string& userId, const std::string& key);

    // The league the player entered, if any (a player is in one league at most).
    std::optional<std::string> LeagueOf(const std::string& userId) const;
    // False when the player is in a league already.
    bool Enter(const std::string& userId, const std::string& leagueId);
    // Highest score first; equal scores in the order they entered.
    std::vector<LeagueEntrant> Entrants(const std::string& leagueId) const;
    bool SetScore(const std::string& userId, std::int32_t score);

    void AddSignature(const std::string& hash, const std::string& signature, const std::string& userId);
    // Spends the pair once, for the player it was issued to.
    SignatureUse SpendSignature(const std::string& hash, const std::string& signature, const std::string& userId);

    // A limited product's stock, made with `initial` on first use; TakeStock is false when none is left.
    std::int32_t Stock(const std::string& productId, std::int32_t initial) const;
    bool TakeStock(const std::string& productId, std::int32_t initial);

    // Everything of the player (a deleted account).
    void Remove(const std::string& userId);

private:
    std::shared_ptr<Database> m_Db;
};

}  // namespace localbackend
