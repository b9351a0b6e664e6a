#pragma once
// On the character: a pad's "OnLaunchpadJump" raises the jump force and the air control until the
// character lands; an automatic pad also starts the jump. The character's own values are taken at its first
// respawn notice: before it, a pad boosts nothing.
#include <vector>

#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace engine::kit {
class CharacterLocomotion;
class Jump;
class Ability;
}  // namespace engine::kit

namespace zk {

class LaunchpadCharacterHandler : public engine::Behaviour {
public:
    // Designer-set.
    float m_NewForce = 5;
    engine::Vector3 m_AirboneAcceleration{0.35f, 0, 0.35f};
    engine::Ref<engine::kit::CharacterLocomotion> m_UltimateCharacterLocomotion;
    engine::Ref<engine::GameObject> m_Character;

    engine::kit::Jump* m_JumpAbility = nullptr;  // owned by the locomotion, which outlives this component
    float m_OldForce = 0;
    engine::Vector3 m_OldAirboneAcceleration{};
    bool m_OldSetted = false;

protected:
    // Once: listens on the character until destroyed.
    void Awake() override;
    void OnDestroy() override;

private:
    void OnRespawn();
    void OnLaunchpadJump(bool automatic);
    void OnGrounded(bool grounded);
    std::vector<engine::EventToken> m_Tokens;
};

// On the character: the jump effects show from a pad's launch, or while a high fall runs, until landing.
class JumpEffect : public engine::Behaviour {
public:
    // Designer-set.
    std::vector<engine::Ref<engine::GameObject>> m_JumpEffects;
    engine::Ref<engine::GameObject> m_Character;

protected:
    // Before the first frame: listens on the character until destroyed.
    void Start() override;
    void OnDestroy() override;

private:
    void Show(bool shown) const;
    void OnAbilityActive(engine::kit::Ability* ability, bool active) const;
    std::vector<engine::EventToken> m_Tokens;
};

}  // namespace zk
