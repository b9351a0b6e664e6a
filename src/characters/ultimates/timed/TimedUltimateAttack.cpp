/*
 * Runs a one-press ultimate from Begin to Undo: started blocks a second start, and the named timer
 * or an earlier call ends the run.
 */
#include "characters/ultimates/timed/TimedUltimateAttack.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"

namespace zk {

void TimedUltimateAttack::Execute(ExecuteCallback onExecute) {
    if (started || !Begin()) return;
    started = true;
    Invoke(kEndUltimate, GetDuration());
    if (onExecute) onExecute();
}

void TimedUltimateAttack::EndUltimate() {
    if (!started) return;
    CancelInvoke(kEndUltimate);
    Undo();
    UltimateAttack::EndUltimate();
}

void TimedUltimateAttack::ScaleMotor(float horizontal) {
    engine::kit::CharacterLocomotion* locomotion = characterLocomotion.Get();
    if (!locomotion) return;
    // Pair this with RestoreMotor: a second call before it would save the already scaled
    // acceleration as the original.
    m_SavedMotor = locomotion->MotorAcceleration();
    m_MotorSaved = true;
    locomotion->SetMotorAcceleration({m_SavedMotor.x * horizontal, 0, m_SavedMotor.z * horizontal});
}

void TimedUltimateAttack::RestoreMotor() {
    engine::kit::CharacterLocomotion* locomotion = characterLocomotion.Get();
    // Without the flag, an end with no ScaleMotor before it would write an acceleration that was
    // never read.
    if (!locomotion || !m_MotorSaved) return;
    locomotion->SetMotorAcceleration(m_SavedMotor);
    m_MotorSaved = false;
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace zk
