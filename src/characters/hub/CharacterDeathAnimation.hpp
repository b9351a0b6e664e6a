#pragma once
// The character's death animation: on "OnCharacterDeath" it starts after a short delay (the animator's dying
// flag on, the death effect playing); a respawn request stops it at once. Main thread only.
#include <string>

#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"

namespace engine {
class Animator;
}

namespace zk {

class CharacterDeathAnimation : public engine::Behaviour {
public:
    // Designer-set.
    engine::Ref<engine::Animator> m_Animator;  // found in the children when left empty
    std::string m_DyingParameter = "Dying";
    float m_StartDelay = 0.2f;

    // Schedules the start (the pending start replaced).
    void StartAnimation();
    // Cancels a pending start, clears the animator's dying flag and stops the death effect.
    void StopAnimation();
    [[nodiscard]] bool Pending() const { return m_Pending != 0; }
    [[nodiscard]] bool EffectPlaying() const { return m_EffectPlaying; }

protected:
    // Creation, once: finds the animator and listens to the character's "OnCharacterDeath".
    void Awake() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    void Begin();
    engine::InvokeId m_Pending = 0;
    bool m_EffectPlaying = false;
    engine::EventToken m_DeathToken = 0;
};

}  // namespace zk
