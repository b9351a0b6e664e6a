/*
 * Finds the interactable item the local player looks at and runs the hold-to-use interaction on
 * it. Update casts a ray from the look source and then, in this order, drops a lost item,
 * announces a new one, starts a hold, completes it and handles the release. m_CurrentInteractable
 * remembers the aimed object between frames, and m_IsReady tells that a hold is running. StopHold
 * ends the hold but keeps the item; Lost forgets the item but leaves the repeating call, so losing
 * an item takes both.
 */
#include "match/world/InteractableHandler.hpp"

#include "characters/abilities/InteractableItem.hpp"
#include "characters/abilities/Interaction.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/LookSource.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/rooms/NetworkView.hpp"

namespace zk {

namespace {
constexpr const char* kInteractingInvoke = "Interacting";
}

void InteractableHandler::Awake() {
    m_LookToken = engine::EventBus::Register(&GetGameObject(), "OnCharacterAttachLookSource",
                                             [this](engine::kit::LookSource* source) { m_LookSource = source; });
    // InvokeRepeating and CancelInvoke refer to this handler by the same name, so it has to be
    // registered before the first hold.
    RegisterMessage(kInteractingInvoke, [this] { Interacting(); });
}

void InteractableHandler::OnDestroy() { engine::EventBus::Unregister(m_LookToken); }

bool InteractableHandler::ButtonDown() const {
    // An assigned PlayerInput takes precedence over the input system's player 0.
    if (engine::kit::PlayerInput* input = playerInput.Get()) return input->GetButtonDown(interactAction);
    return engine::InputSystem::Get().GetPlayer(0)->GetButtonDown(interactAction);
}

bool InteractableHandler::ButtonUp() const {
    if (engine::kit::PlayerInput* input = playerInput.Get()) return input->GetButtonUp(interactAction);
    return engine::InputSystem::Get().GetPlayer(0)->GetButtonUp(interactAction);
}

void InteractableHandler::StopHold() {
    m_IsReady = false;
    m_HoldTime = 0;
    // Clearing the flag alone would leave Interacting being called every second after the release.
    CancelInvoke(kInteractingInvoke);
}

void InteractableHandler::Lost() {
    m_IsInteractable = false;
    m_HoldTime = 0;
    m_Progress = 0;
    m_CurrentInteractable = nullptr;
}

void InteractableHandler::Update() {
    engine::kit::LookSource* look = m_LookSource.Get();
    if (!look) return;
    // Player 0's button is this client's player's: another client's copy of a character does not read it.
    if (const auto* view = GetGameObject().GetComponent<engine::rooms::NetworkView>(); view && !view->IsMine()) return;
    engine::Vector3 direction = look->LookDirection();
    const float length = direction.Magnitude();
    // A near-zero direction becomes the zero vector instead of being divided by a tiny length.
    direction = length < 0.00001f ? engine::Vector3{} : direction / length;
    engine::RaycastHit hit;
    engine::GameObject* hitObject = nullptr;
    // Collide lets the ray hit trigger colliders as well. The hit object itself must carry the
    // InteractableItem; a hit on anything else counts as no item.
    if (engine::Physics::Raycast(look->LookPosition(), direction, hit, maxDistance, m_LayerMask,
                                 engine::QueryTriggerInteraction::Collide) &&
        hit.transform)
        hitObject = &hit.transform->GetGameObject();
    InteractableItem* item = hitObject ? hitObject->GetComponent<InteractableItem>() : nullptr;
    if (!item) {
        if (m_IsInteractable)
            engine::EventBus::Execute(kOnInteractableNear, static_cast<InteractableItem*>(nullptr), false);
        StopHold();
        Lost();
        return;
    }
    if (!m_CurrentInteractable) m_CurrentInteractable = hitObject;
    if (m_CurrentInteractable.Get() != hitObject) {
        // The aim moved to another item: none for this frame.
        StopHold();
        // This empties m_CurrentInteractable, so the next frame can take up the new item and
        // announce it.
        Lost();
        engine::EventBus::Execute(kOnInteractableNear, static_cast<InteractableItem*>(nullptr), false);
        return;
    }
    m_InteractableCountDown = item->countDown;
    // Raised only when an item is first aimed at; the flag set next holds it back on the following
    // frames.
    if (!m_IsInteractable) engine::EventBus::Execute(kOnInteractableNear, item, true);
    m_IsInteractable = true;
    if (ButtonDown() && !m_IsReady) {
        Interacting();  // at once, then every second
        InvokeRepeating(kInteractingInvoke, 1, 1);
        m_IsReady = true;
    }
    // The comparison is strict: with a countDown of 3, a hold time of exactly 3 is not enough.
    // Interact is asked last, and if it returns false the hold goes on and it is asked again next
    // frame.
    if (m_HoldTime > item->countDown && m_IsReady && item->Interact(GetGameObject())) {
        item->Destruct();
        StopHold();
        engine::EventBus::Execute(kOnInteracted, hitObject);
    }
    if (ButtonUp()) StopHold();
    if (m_IsReady) {
        // Adds this frame's share of the countdown: 0.5 seconds of a countDown of 2 adds 0.25. A
        // countDown of 0 adds 1 at once, without dividing.
        m_Progress += item->countDown > 0 ? engine::Time::DeltaTime() / item->countDown : 1;
        return;
    }
    // Reached when no hold is running, so a released or completed hold starts again from zero.
    m_Progress = 0;
}

}  // namespace zk
