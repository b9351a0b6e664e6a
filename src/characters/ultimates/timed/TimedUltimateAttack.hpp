#pragma once
// What the single-press hero ultimates share: a start that may refuse (Begin false: nothing starts, the trigger
// stays ready), the end scheduled by name after GetDuration(), and an end that runs once per run (Undo, then the
// base end: the end callback, idle, the run's objects destroyed). An end asked for early cancels the timer.
#include "characters/ultimates/UltimateAttack.hpp"
#include "engine/Math.hpp"

namespace zk {

class TimedUltimateAttack : public UltimateAttack {
public:
    void Execute(ExecuteCallback onExecute) override;
    void EndUltimate() override;

protected:
    void OnConfig() override {}
    // The ultimate's own start on this copy; false: nothing starts.
    virtual bool Begin() = 0;
    // Undoes what Begin changed.
    virtual void Undo() = 0;

    // The motor acceleration of the character, saved at the start of a run and scaled (vertical part 0), and
    // put back at its end.
    void ScaleMotor(float horizontal);
    void RestoreMotor();

private:
    engine::Vector3 m_SavedMotor{};
    bool m_MotorSaved = false;
};

// Shows or hides a designer-set object (nothing without one).
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);

}  // namespace zk
