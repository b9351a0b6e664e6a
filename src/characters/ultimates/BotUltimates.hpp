#pragma once
// A bot fires its ultimates by itself: on the client that drives it (the master client), alive, with its
// behaviour tree running, every kThinkInterval seconds it presses its hero ultimate when that is charged and an
// enemy (a living character of another team) stands within kHeroRange, and its weapon ultimate when that is
// charged, the weapon in hand has one and an enemy is within kWeaponRange. An aimed ultimate shows its marker
// at the first press and fires at a later one, so the bot keeps pressing while an enemy stays in range. Each
// start is the trigger's own, with its remote call and its log line; a bot never presses for what cannot
// start, so it writes no error lines. Only where the scene lets its bots do so (a BotUltimates on a map whose
// fight has begun), and not while the bot is stopped (between rounds).
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"

namespace zk {

class CharacterManager;

// On a map: once its start countdown is over ("OnStartMatchCountdownFinish") and while it is active, the bots
// there fire their ultimates (not while they stand on their points waiting for the fight).
class BotUltimates : public engine::Behaviour {
public:
    static constexpr const char* kFightStarted = "OnStartMatchCountdownFinish";
    [[nodiscard]] static bool Allowed() { return s_Fighting > 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline int s_Fighting = 0;
    bool m_Fighting = false;
    engine::EventToken m_Token = 0;
};

class BotUltimateStarter : public engine::Behaviour {
public:
    static constexpr float kThinkInterval = 0.5f;
    static constexpr float kHeroRange = 15;
    static constexpr float kWeaponRange = 30;

    // The nearest living enemy's distance (infinity with none).
    [[nodiscard]] float NearestEnemy() const;

protected:
    void Update() override;

private:
    void Think();
    float m_Wait = 0;
};

}  // namespace zk
