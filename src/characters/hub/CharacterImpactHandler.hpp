#pragma once
// Turns a hit-scan hit on this character, seen by the shooting client (the master client for a bot's shot),
// into PlayerHitted for the room server: attacker, victim, the attacker's selected weapon id, the multiplier of
// the hit point's distance to the victim's critical point, and the reducer (1, or the reduced hit's). Nothing
// is reported without the victim's view, while the victim is not impactable, without the attacker's view, when
// this client does not drive the attacker, or when the attacker carries no character hub. The server decides what the
// hit does. Main thread only.
#include <cstdint>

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

// Spawn protection: for m_InvincibleTime seconds after each respawn the character is not impactable, so hits on
// it are not reported. The client that drives the character starts and ends it and mirrors both to the other
// copies ("UnimpactableRPC", "ImpactableRPC", buffered for later arrivals; they count only from that client).
// A hit counted on the shooting client ends it early at the fourth hit where that client drives the victim too
// (its bots on the master client). Also the receiver of "HistcanFireRPC", which nothing sends: it changes
// nothing. Main thread only.
class NetworkCharacterImpactHandler : public engine::Behaviour {
public:
    static constexpr const char* kUnimpactableRpc = "UnimpactableRPC";
    static constexpr const char* kImpactableRpc = "ImpactableRPC";
    static constexpr const char* kHistcanFireRpc = "HistcanFireRPC";

    // Designer-set: how long the protection lasts.
    float m_InvincibleTime = 4;

    // Ends the protection (only where this client drives the character).
    void Unimpactable();
    [[nodiscard]] std::int32_t HitCounter() const { return m_HitCounter; }

protected:
    // Creation, once: listens to "OnRespawn" and the hit event, registers the remote-call receivers.
    void Awake() override;
    void OnDestroy() override;

private:
    void OnRespawn();
    void CountHit();
    [[nodiscard]] bool DrivenHere() const;
    engine::EventToken m_RespawnToken = 0;
    engine::EventToken m_ImpactToken = 0;
    engine::InvokeId m_EndInvoke = 0;
    std::int32_t m_HitCounter = 0;
};

}  // namespace zk
