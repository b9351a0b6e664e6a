#pragma once
// Turns a hit-scan hit on this character, seen by the shooting client (the master client for a bot's shot),
// into PlayerHitted for the room server: attacker, victim, the attacker's selected weapon id, the multiplier of
// the hit point's distance to the victim's critical point, and the reducer (1, or the reduced hit's). Nothing
// is reported without the victim's view, while the victim is not impactable, without the attacker's view, when
// this client does not drive the attacker, or when the attacker carries no character hub. The server decides what the
// hit does. Main thread only.
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Math.hpp"
#include "match/ClientToServerEvents.hpp"

namespace zk {

class CharacterImpactHandler : public engine::Behaviour {
public:
    [[nodiscard]] bool IsImpactable() const { return m_Impactable; }
    void Impactable() { m_Impactable = true; }
    void Unimpactable() { m_Impactable = false; }

    // The report itself (the two hit events call it).
    void OnHitscanImpact(int victimViewId, int attackerViewId, engine::Vector3 hitPoint, float reducer);

protected:
    // Creation, once: listens to the character's hit events.
    void Awake() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    bool m_Impactable = true;
    // Made once and refilled for every report.
    PlayerHitted m_Event{"", "", "", 0.0f, 1.0f};
    engine::EventToken m_ImpactToken = 0;
    engine::EventToken m_ReducedToken = 0;
};

}  // namespace zk
