#include "engine/kit/abilities/Jump.hpp"

#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"

namespace engine::kit {

namespace {
// A jump that never left the ground (too weak, or held down) ends after this long.
constexpr float kGroundedGiveUp = 0.25f;
}  // namespace

Jump::Jump() {
    m_StartType = AbilityStartType::ButtonDown;
    m_StopType = AbilityStopType::Manual;
    m_InputNames = {"Jump"};
}

bool Jump::CanStartAbility() { return Ability::CanStartAbility() && Locomotion().Grounded(); }

void Jump::AbilityStarted() {
    m_LeftGround = false;
    Locomotion().AddForce(Locomotion().Up() * m_Force, m_Frames);
}

void Jump::Update() {
    if (!Locomotion().Grounded()) {
        m_LeftGround = true;
        return;
    }
    if (m_LeftGround || Time::GameTime() - ActivationTime() > kGroundedGiveUp) StopAbility(true);
}

}  // namespace engine::kit
