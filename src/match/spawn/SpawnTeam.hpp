#pragma once
// The side a spawn point serves. A character of team 0 takes TEAM_A points, every other team TEAM_B points;
// NO_TEAM points serve the random (free-for-all) choice.
#include <cstdint>

namespace zk {

enum class SpawnTeam : std::int32_t { TEAM_A = 0, TEAM_B = 1, NO_TEAM = 2 };

// The points a character of this team number spawns at.
constexpr SpawnTeam SpawnTeamOf(std::int32_t team) { return team == 0 ? SpawnTeam::TEAM_A : SpawnTeam::TEAM_B; }

}  // namespace zk
