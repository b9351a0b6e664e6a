/*
 * Turns the character's death event into a delayed change of the animator's dying flag and the
 * effect flag. The event schedules Begin through StartAnimation, and StopAnimation undoes either
 * stage, whether the start is still waiting or has already run. A nonzero m_Pending means that a
 * start is waiting.
 */
#include "characters/hub/CharacterDeathAnimation.hpp"

#include "engine/GameObject.hpp"
#include "engine/media/Animator.hpp"

namespace zk {

void CharacterDeathAnimation::Awake() {
    if (!m_Animator) m_Animator = GetComponentInChildren<engine::Animator>(true);
    m_DeathToken = engine::EventBus::Register(&GetGameObject(), "OnCharacterDeath",
                                              [this](engine::GameObject*, engine::GameObject*) { StartAnimation(); });
}

void CharacterDeathAnimation::OnDestroy() { engine::EventBus::Unregister(m_DeathToken); }

void CharacterDeathAnimation::StartAnimation() {
    if (m_Pending != 0) CancelInvoke(m_Pending);
    m_Pending = Invoke([this] { Begin(); }, m_StartDelay);
}

void CharacterDeathAnimation::Begin() {
    // This invoke has now fired, so a later StopAnimation must find nothing left to cancel.
    m_Pending = 0;
    if (engine::Animator* animator = m_Animator.Get()) animator->SetBool(m_DyingParameter, true);
    m_EffectPlaying = true;
}

void CharacterDeathAnimation::StopAnimation() {
    if (m_Pending != 0) CancelInvoke(m_Pending);
    m_Pending = 0;
    if (engine::Animator* animator = m_Animator.Get()) animator->SetBool(m_DyingParameter, false);
    m_EffectPlaying = false;
}

}  // namespace zk
