#pragma once
// The storm of the battle-royale maps. So far its registration: when created it takes the damage of both
// teams in the spawner's MonsterPool (team 1, then team 0); a team that already has an object keeps it, with
// an error line. The storm's own behaviour comes with the match world.
#include "engine/Component.hpp"

namespace zk {

class StormController : public engine::Behaviour {
protected:
    // Creation: registers under teams 1 and 0.
    void Awake() override;
};

}  // namespace zk
