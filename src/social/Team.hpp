#pragma once
// The local player's team as the backend tells it: its id, its creator (who leads it), its players and the
// players invited who have not answered. A team whose id is absent or empty is no team (NonTeam), but it is still
// a team the caller holds. Records are built anew from every answer; nothing is cached.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/Params.hpp"
#include "heroes/Hero.hpp"

namespace zk {

// A member with its loadout (character, primary, secondary, complement), from which its display is built.
class TeamPlayer : public Params {
public:
    TeamPlayer() = default;
    explicit TeamPlayer(std::string id) : m_Id(std::move(id)) {}
    TeamPlayer(std::string id, std::string nickname, Zentrik::HeroPtr character, Zentrik::HeroPtr primary,
               Zentrik::HeroPtr secondary, Zentrik::HeroPtr complement)
        : m_Id(std::move(id)),
          m_Nickname(std::move(nickname)),
          m_Character(std::move(character)),
          m_Primary(std::move(primary)),
          m_Secondary(std::move(secondary)),
          m_Complement(std::move(complement)) {}

    std::string m_Id;
    std::string m_Nickname;
    Zentrik::HeroPtr m_Character;
    Zentrik::HeroPtr m_Primary;
    Zentrik::HeroPtr m_Secondary;
    Zentrik::HeroPtr m_Complement;

    [[nodiscard]] const std::string& Id() const { return m_Id; }
    [[nodiscard]] const std::string& Nickname() const { return m_Nickname; }
    [[nodiscard]] const Zentrik::HeroPtr& Character() const { return m_Character; }
    [[nodiscard]] const Zentrik::HeroPtr& Primary() const { return m_Primary; }
    [[nodiscard]] const Zentrik::HeroPtr& Secondary() const { return m_Secondary; }
    [[nodiscard]] const Zentrik::HeroPtr& Complement() const { return m_Complement; }
};
using TeamMember = TeamPlayer;

class Team : public Params {
public:
    Team() = default;
    Team(std::optional<std::string> teamId, TeamPlayer creator, std::vector<TeamPlayer> players = {},
         std::vector<TeamPlayer> pendings = {})
        : m_TeamId(std::move(teamId)),
          m_Creator(std::move(creator)),
          m_Players(std::move(players)),
          m_Pendings(std::move(pendings)) {}

    std::optional<std::string> m_TeamId;
    TeamPlayer m_Creator;
    std::vector<TeamPlayer> m_Players;
    std::vector<TeamPlayer> m_Pendings;

    [[nodiscard]] std::string TeamId() const { return m_TeamId.value_or(""); }
    [[nodiscard]] const TeamPlayer& Creator() const { return m_Creator; }
    [[nodiscard]] const std::vector<TeamPlayer>& Players() const { return m_Players; }
    [[nodiscard]] const std::vector<TeamPlayer>& Pendings() const { return m_Pendings; }

    [[nodiscard]] bool NonTeam() const { return !m_TeamId || m_TeamId->empty(); }
    // The creator is the local player (exact comparison).
    [[nodiscard]] bool ImMaster(const std::string& userId) const { return m_Creator.m_Id == userId; }
    // Among the players the backend lists (the creator and the invited count only as far as they are listed).
    [[nodiscard]] bool Inside(const std::string& userId) const {
        return std::any_of(m_Players.begin(), m_Players.end(), [&](const TeamPlayer& p) { return p.m_Id == userId; });
    }
};
using TeamPtr = std::shared_ptr<Team>;

// No team at all, or a team without an id.
[[nodiscard]] inline bool IsNoTeam(const TeamPtr& team) { return !team || team->NonTeam(); }

// The teams that invited the local player; each one's creator is the player who invited.
class PendingTeamRequests : public Params {
public:
    explicit PendingTeamRequests(std::vector<Team> requests = {}) : m_Requests(std::move(requests)) {}
    std::vector<Team> m_Requests;
    [[nodiscard]] const std::vector<Team>& Requests() const { return m_Requests; }
};
using PendingTeamRequestsPtr = std::shared_ptr<PendingTeamRequests>;

}  // namespace zk
