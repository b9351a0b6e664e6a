/*
 * Launches a character in two steps: the trigger notice stores it and may start the pad's
 * animation, then the animation's end event, relayed by JumpPlatformAnimationTrigger, raises the
 * jump event on it.
 */
#include "match/world/pads/JumpPlatform.hpp"

#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/media/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "framework/PlayClip.hpp"

namespace zk {

void JumpPlatform::Awake() { m_JumpAnimatorHash = engine::Animator::StringToHash(kJumpTrigger); }

void JumpPlatform::OnTriggerEnter(engine::Collider& other) {
    // Parents are searched too, so a collider on a child object still finds its character. A null
    // result is stored as well, which makes OnJumpAnimationEnd do nothing.
    m_UltimateCharacterLocomotion = other.GetGameObject().GetComponentInParent<engine::kit::CharacterLocomotion>();
    if (m_UltimateCharacterLocomotion && m_AutomaticPlatform && m_PlatformAnimator)
        m_PlatformAnimator->SetTrigger(m_JumpAnimatorHash);
}

void JumpPlatform::OnJumpAnimationEnd() {
    if (!m_UltimateCharacterLocomotion) return;
    ++m_Launches;
    engine::EventBus::Execute(&m_UltimateCharacterLocomotion->GetGameObject(), kOnLaunchpadJump, m_AutomaticPlatform);
    if (m_ChargeJump.IsValid()) PlayClip::PlayFX(m_ChargeJump, 1.0f, &GetGameObject(), true);
}

void JumpPlatformAnimationTrigger::Awake() {
    RegisterMessage(kEndEvent, [this] { OnJumpAnimationEnd(); });
}

void JumpPlatformAnimationTrigger::OnJumpAnimationEnd() const {
    if (m_JumpPlatform) m_JumpPlatform->OnJumpAnimationEnd();
}

}  // namespace zk
