/*
 * Counts down the hold on a pick-up and takes it when the time is up. SetInteractable stores the
 * object, its InteractableItem and the count-down, and raises the near notice; that lets
 * CanStartAbility pass. Update then advances the hold and asks the item to be taken, and
 * AbilityStopped clears the hold. m_MonitorActived remembers that the notice is out, so handing in
 * the same item twice does not repeat it.
 */
#include "characters/abilities/Interaction.hpp"

#include "characters/abilities/InteractableItem.hpp"
#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"

namespace zk {

void InteractableItem::Destruct() { engine::Destroy(&GetGameObject()); }

void Interaction::Awake() {
    Ability::Awake();
    // Death clears the hold without a notice; the next item handed in raises its notice again.
    m_DeathToken = engine::EventBus::Register(&GetGameObject(), "OnCharacterDeath",
                                              [this](engine::GameObject*, engine::GameObject*) {
                                                  m_CurrentInteractable = nullptr;
                                                  m_Started = false;
                                                  m_Progress = 0;
                                                  m_MonitorActived = false;
                                              });
}

void Interaction::OnDestroy() {
    engine::EventBus::Unregister(m_DeathToken);
    Ability::OnDestroy();
}

void Interaction::RaiseNear(InteractableItem* item, bool near) {
    engine::EventBus::Execute(&GetGameObject(), kOnInteractableNear, item, near);
}

void Interaction::SetInteractable(engine::GameObject* interactable) {
    // Cleared first so that the comparison below, which dereferences interactable, is skipped for
    // null.
    if (!interactable) m_CurrentInteractable = nullptr;
    if (engine::GameObject* current = m_CurrentInteractable.Get();
        current && current->InstanceId() != interactable->InstanceId()) {
        m_CurrentInteractable = nullptr;
        m_Started = false;
        m_Progress = 0;
        m_MonitorActived = false;
        // Another item replaces the current one: the old notice is withdrawn here, and the cleared
        // flag lets the new one be raised further down.
        RaiseNear(nullptr, false);
    }
    m_CurrentInteractable = interactable;
    if (!interactable) {
        if (m_MonitorActived) {
            RaiseNear(nullptr, false);
            m_MonitorActived = false;
        }
        StopAbility(false);
        return;
    }
    m_InteractableItem = interactable->GetComponent<InteractableItem>();
    // An object without an InteractableItem cannot be held, so it is dropped again.
    if (!m_InteractableItem) {
        m_CurrentInteractable = nullptr;
        return;
    }
    const bool bot = m_CharacterManager && m_CharacterManager->IsBot();
    // Handing in an item restarts its count-down in full. A bot gets 0, which makes the progress 1
    // and completes the hold in its first counted update.
    m_InteractableCountDown = m_MaxProgress = bot ? 0 : m_InteractableItem->countDown;
    if (!m_MonitorActived) {
        RaiseNear(m_InteractableItem.Get(), true);
        m_MonitorActived = true;
    }
}

bool Interaction::CanStartAbility() { return Ability::CanStartAbility() && m_CurrentInteractable; }

void Interaction::AbilityStarted() {
    Ability::AbilityStarted();
    m_Started = true;
    if (InteractableItem* item = m_InteractableItem.Get()) item->StartInteract();
}

void Interaction::Update() {
    Ability::Update();
    InteractableItem* item = m_InteractableItem.Get();
    if (!m_CurrentInteractable || !m_Started || !item || !m_CharacterManager || !item->CanInteract(*m_CharacterManager))
        return;
    m_InteractableCountDown -= engine::Time::DeltaTime();
    // With a count-down of 2 seconds and 0.5 left, the progress is (2 - 0.5) / 2 = 0.75.
    m_Progress = m_MaxProgress > 0 ? (m_MaxProgress - m_InteractableCountDown) / m_MaxProgress : 1;
    item->UpdateProgress(m_Progress);
    // The item is tested again because UpdateProgress runs the item's own code, which may have led
    // to it being cleared.
    if (m_InteractableCountDown > 0 || !m_CurrentInteractable) return;
    RaiseNear(nullptr, false);
    m_MonitorActived = false;
    // After a refusal the count-down stays at or below zero, so the following update reaches this
    // call again without a new hold.
    if (!item->Interact(GetGameObject())) return;  // asked again next frame
    // Kept aside for the final event, since the member is cleared before the item is destroyed.
    engine::Ref<engine::GameObject> taken = m_CurrentInteractable;
    m_CurrentInteractable = nullptr;
    m_Progress = 0;
    item->Destruct();
    Locomotion().TryStopAbility(*this);
    StopAbility(true);
    engine::EventBus::Execute(kOnInteracted, taken.Get());
}

void Interaction::AbilityStopped(bool force) {
    Ability::AbilityStopped(force);
    if (InteractableItem* item = m_InteractableItem.Get()) item->StopInteract();
    m_Started = false;
    m_Progress = 0;
    // The ability cannot start again until SetInteractable hands an item in.
    m_CurrentInteractable = nullptr;
}

}  // namespace zk
