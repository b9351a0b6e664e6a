#pragma once
// Venom gas on a character: entering a cloud (a trigger collider tagged "VenomGas" carrying the kit
// explosion of the shot that made it) hits at once, staying in it hits at most once per hitDelay, and after
// leaving it six more hits follow, one per second. Each hit is a hit report of the cloud's attacker (the
// explosion's) on this character: the room server derives the damage from the attacker's weapon, so the
// cloud's own damage amount (a client's word) is not taken.
#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace engine {
class Collider;
}

namespace zk {

inline constexpr const char* kVenomGasTag = "VenomGas";

class CharacterStatusEffect : public engine::Behaviour {
public:
    float hitLast = 0;
    float hitDelay = 1;
    bool isPoisoned = false;
    float controlTime = 0;
    float timeDebuff = 6;
    engine::Ref<engine::Collider> status;

    // One gas hit from the cloud's collider.
    void GasHit(engine::Collider& gas);
    [[nodiscard]] int GasHits() const { return m_GasHits; }

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void Update() override;

private:
    int m_GasHits = 0;
};

}  // namespace zk
