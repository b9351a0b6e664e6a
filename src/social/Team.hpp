#pragma once
// The local player's team, as the match queue and the team screens see it: its id and its creator. A
// team whose id is absent or empty is no team (NonTeam), but it is still a team the caller holds.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/Params.hpp"

namespace zk {

struct TeamMember {
    std::string m_Id;
};

class Team : public Params {
public:
    Team() = default;
    Team(std::optional<std::string> teamId, TeamMember creator)
        : m_TeamId(std::move(teamId)), m_Creator(std::move(creator)) {}

    std::optional<std::string> m_TeamId;
    TeamMember m_Creator;

    [[nodiscard]] bool NonTeam() const { return !m_TeamId || m_TeamId->empty(); }
    [[nodiscard]] bool ImMaster(const std::string& userId) const { return m_Creator.m_Id == userId; }
};
using TeamPtr = std::shared_ptr<Team>;

}  // namespace zk
