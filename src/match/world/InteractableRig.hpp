#pragma once
// The interact button of the touch controls: shown while the followed character's look interaction has a
// pick-up in reach, hidden otherwise. On the pro rig it stands in for another button (m_SustitutedButton),
// which hides while the interact button shows; the normal rig leaves that button alone. Applied only when
// the reach changes.
#include "engine/Object.hpp"
#include "engine/kit/hud/CharacterMonitor.hpp"

namespace zk {

class InteractableHandler;
class RigMode;

class InteractableRig : public engine::kit::CharacterMonitor {
public:
    // --- Designer-set.
    engine::Ref<engine::GameObject> m_SustitutedButton;
    engine::Ref<engine::GameObject> m_InteractableButton;
    engine::Ref<RigMode> m_RigMode;  // unset: the one on this object

    // --- State.
    engine::Ref<InteractableHandler> m_InteractableHandler;
    bool m_CurrentValue = false;  // the reach last applied

    // Takes the character's look interaction.
    void Attach(engine::Ref<engine::GameObject> character) override;

protected:
    void Awake() override;
    // Every frame, with a handler: a changed reach is applied.
    void Update() override;
};

}  // namespace zk
