/*
 * Looks up queued players by user id and builds a player's card with its four heroes gathered into
 * one army. Null entries in the queue are passed over by both searches.
 */
#include "match/MatchEntities.hpp"

#include <algorithm>

namespace zk {

void MatchQueue::RemovePlayer(const engine::rooms::Player& player) {
    auto it = std::find_if(m_Players.begin(), m_Players.end(),
                           [&](const MatchQueuePlayerPtr& p) { return p && p->UserId() == player.userId; });
    // One entry goes per call: with ids a, b, a, removing a leaves b, a, and ContainsPlayer still
    // answers true for a.
    if (it != m_Players.end()) m_Players.erase(it);
}

bool MatchQueue::ContainsPlayer(const std::string& userId) const {
    return std::any_of(m_Players.begin(), m_Players.end(),
                       [&](const MatchQueuePlayerPtr& p) { return p && p->UserId() == userId; });
}

MatchPlayer::MatchPlayer(std::string userId, std::string nickname, std::int32_t kills, std::int32_t damage,
                         std::int32_t criticals, Zentrik::HeroPtr character, Zentrik::HeroPtr primary,
                         Zentrik::HeroPtr secondary, Zentrik::HeroPtr complement)
    : m_UserId(std::move(userId)),
      m_Nickname(std::move(nickname)),
      m_Kills(kills),
      m_Damage(damage),
      m_Criticals(criticals),
      m_Army(std::make_shared<Zentrik::HeroesArmy>(std::move(character), std::move(primary), std::move(secondary),
                                                  std::move(complement))) {}

}  // namespace zk
