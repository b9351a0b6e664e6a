/*
 * Polls the reach flag of the attached character's handler and mirrors it onto the buttons. Attach
 * looks the handler up once, and Update compares its flag with m_CurrentValue.
 */
#include "match/world/InteractableRig.hpp"

#include "engine/GameObject.hpp"
#include "match/controls/FireLayouts.hpp"
#include "match/world/InteractableHandler.hpp"

namespace zk {

void InteractableRig::Awake() {
    CharacterMonitor::Awake();
    if (!m_RigMode) m_RigMode = GetComponent<RigMode>();
}

void InteractableRig::Attach(engine::Ref<engine::GameObject> character) {
    CharacterMonitor::Attach(character);
    engine::GameObject* attached = Character().Get();
    m_InteractableHandler = attached ? attached->GetComponent<InteractableHandler>() : nullptr;
}

void InteractableRig::Update() {
    const InteractableHandler* handler = m_InteractableHandler.Get();
    if (!handler) return;
    const bool interactable = handler->m_IsInteractable;
    // m_CurrentValue starts false, so the buttons keep their scene state until the first pick-up
    // comes into reach.
    if (interactable == m_CurrentValue) return;
    const RigMode* rig = m_RigMode.Get();
    // The rig is read at each change; a missing RigMode counts as not PRO.
    if (rig && rig->Rig() == RigType::PRO)
        if (engine::GameObject* substituted = m_SustitutedButton.Get()) substituted->SetActive(!interactable);
    if (engine::GameObject* button = m_InteractableButton.Get()) button->SetActive(interactable);
    m_CurrentValue = interactable;
}

}  // namespace zk
