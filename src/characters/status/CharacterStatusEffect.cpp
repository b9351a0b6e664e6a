/*
 * Turns contact with gas into hit events. The trigger calls and Update() all go through GasHit(),
 * which remembers the cloud in status so that the hits after leaving can still find its attacker.
 * Staying and lingering share hitLast as their clock.
 */
#include "characters/status/CharacterStatusEffect.hpp"

#include "characters/status/HazardHits.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/weapons/Explosion.hpp"
#include "engine/physics/Collider.hpp"

namespace zk {

namespace {
constexpr float kLingeringEnd = 6;
float Now() { return static_cast<float>(engine::Time::GameTime()); }
bool IsGas(const engine::Collider& c) { return c.GetGameObject().CompareTag(kVenomGasTag); }
}  // namespace

void CharacterStatusEffect::GasHit(engine::Collider& gas) {
    status = &gas;
    const auto* explosion = gas.GetGameObject().GetComponent<engine::kit::Explosion>();
    engine::GameObject* attacker = explosion ? explosion->Attacker() : nullptr;
    // A cloud without a known attacker is remembered but neither counted nor reported, since a hit
    // needs an originator.
    if (!attacker) return;
    ++m_GasHits;
    RaiseHazardHit(GetGameObject(), *attacker, GetTransform().Position(), 1);
}

void CharacterStatusEffect::OnTriggerEnter(engine::Collider& other) {
    if (IsGas(other)) GasHit(other);
}

void CharacterStatusEffect::OnTriggerStay(engine::Collider& other) {
    if (!IsGas(other) || Now() - hitLast < hitDelay) return;
    GasHit(other);
    hitLast = Now();
}

void CharacterStatusEffect::OnTriggerExit(engine::Collider& other) {
    if (IsGas(other)) isPoisoned = true;
}

void CharacterStatusEffect::Update() {
    if (!isPoisoned) return;
    // controlTime counts the lingering ticks. The sixth raises it from 5 to 6, and the next frame,
    // still within hitDelay, takes the other branch and ends the poisoning. A tick whose cloud is
    // gone counts without a hit.
    if (Now() - hitLast > hitDelay && controlTime <= timeDebuff) {
        if (engine::Collider* gas = status.Get()) GasHit(*gas);
        hitLast = Now();
        controlTime += 1;
    } else if (controlTime == kLingeringEnd) {
        isPoisoned = false;
        controlTime = 0;
    }
}

}  // namespace zk
