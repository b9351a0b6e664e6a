#pragma once
// The match scene's sorting of characters into friends and enemies, so far the part the bots need: every pair
// of registered characters of different teams become enemies of each other in the bots' hearing (each bot's
// can-hear-object task), whenever a character is announced ("OnPlayerEntered") or a bot's agent starts
// ("OnDeathmatchAgentStarted"). Pairs of the same team are never touched; adding is idempotent. Main thread only.
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"

namespace zk {

class NetworkLayerManager : public engine::Behaviour {
public:
    // Makes the enemies known to every bot of the spawner's registry.
    static void PairEnemies();

protected:
    // Enabled: listens to the two notices.
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::EventToken m_EnteredToken = 0;
    engine::EventToken m_AgentToken = 0;
};

}  // namespace zk
