#pragma once
// The match backend's entities: the queue entry of the room to join, a player's card, a team's results and
// a claim's outcome. Built by APIMatchRepository from the "/match/" answers (MatchRecords.hpp).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/rooms/RoomClient.hpp"
#include "framework/Params.hpp"
#include "heroes/Hero.hpp"
#include "heroes/HeroesArmy.hpp"
#include "heroes/InventoryItem.hpp"
#include "shop/RewardCollections.hpp"

namespace zk {

class MatchQueuePlayer : public Params {
public:
    MatchQueuePlayer(std::string userId, std::string asset, std::string skin, bool bot)
        : m_UserId(std::move(userId)), m_Asset(std::move(asset)), m_Skin(std::move(skin)), m_Bot(bot) {}

    [[nodiscard]] const std::string& UserId() const { return m_UserId; }
    [[nodiscard]] const std::string& Asset() const { return m_Asset; }
    [[nodiscard]] const std::string& Skin() const { return m_Skin; }
    [[nodiscard]] bool Bot() const { return m_Bot; }

private:
    std::string m_UserId;
    std::string m_Asset;
    std::string m_Skin;
    bool m_Bot;
};
using MatchQueuePlayerPtr = std::shared_ptr<MatchQueuePlayer>;

// A queued match: its id is the name of the room to join; the players already queued, in the backend's order.
class MatchQueue : public Params {
public:
    MatchQueue(std::string matchId, std::vector<MatchQueuePlayerPtr> players)
        : m_MatchId(std::move(matchId)), m_Players(std::move(players)) {}

    [[nodiscard]] const std::string& MatchId() const { return m_MatchId; }
    [[nodiscard]] const std::vector<MatchQueuePlayerPtr>& Players() const { return m_Players; }
    // Removes the first queued player with the room player's user id; nothing when there is none.
    void RemovePlayer(const engine::rooms::Player& player);
    [[nodiscard]] bool ContainsPlayer(const std::string& userId) const;

private:
    std::string m_MatchId;
    std::vector<MatchQueuePlayerPtr> m_Players;
};
using MatchQueuePtr = std::shared_ptr<MatchQueue>;

class MatchPlayer : public Params {
public:
    MatchPlayer(std::string userId, std::string nickname, std::int32_t kills, std::int32_t damage,
                std::int32_t criticals, Zentrik::HeroPtr character, Zentrik::HeroPtr primary,
                Zentrik::HeroPtr secondary, Zentrik::HeroPtr complement);

    [[nodiscard]] const std::string& UserId() const { return m_UserId; }
    [[nodiscard]] const std::string& Nickname() const { return m_Nickname; }
    [[nodiscard]] std::int32_t Kills() const { return m_Kills; }
    [[nodiscard]] std::int32_t Damage() const { return m_Damage; }
    [[nodiscard]] std::int32_t Criticals() const { return m_Criticals; }
    [[nodiscard]] const std::shared_ptr<Zentrik::HeroesArmy>& Army() const { return m_Army; }

private:
    std::string m_UserId;
    std::string m_Nickname;
    std::int32_t m_Kills;
    std::int32_t m_Damage;
    std::int32_t m_Criticals;
    std::shared_ptr<Zentrik::HeroesArmy> m_Army;
};
using MatchPlayerPtr = std::shared_ptr<MatchPlayer>;

class MatchResult : public Params {
public:
    explicit MatchResult(std::vector<MatchPlayerPtr> players) : m_Players(std::move(players)) {}
    [[nodiscard]] const std::vector<MatchPlayerPtr>& Players() const { return m_Players; }

private:
    std::vector<MatchPlayerPtr> m_Players;
};

// The rewards are the won items as given, in the reward collection the showcase plays.
class MatchClaimResult : public Params {
public:
    MatchClaimResult(std::int32_t position, bool winner, std::shared_ptr<Zentrik::RewardCollection> rewards)
        : m_Position(position), m_Winner(winner), m_Rewards(std::move(rewards)) {}

    [[nodiscard]] std::int32_t Position() const { return m_Position; }  // -1: a tie
    [[nodiscard]] bool ImWinner() const { return m_Winner; }
    [[nodiscard]] const std::shared_ptr<Zentrik::RewardCollection>& Rewards() const { return m_Rewards; }

private:
    std::int32_t m_Position;
    bool m_Winner;
    std::shared_ptr<Zentrik::RewardCollection> m_Rewards;
};

}  // namespace zk
