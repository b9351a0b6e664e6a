#include "match/world/TriggerCollisionEvent.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"

namespace zk {

bool TriggerCollisionEvent::IsCharacter(const engine::Collider& collider) {
    return collider.GetGameObject().GetTransform().Root().GetGameObject().GetComponent<CharacterManager>() != nullptr;
}

void TriggerCollisionEvent::OnTriggerEnter(engine::Collider& other) {
    if (IsCharacter(other)) m_OnEnter.Invoke();
}

void TriggerCollisionEvent::OnTriggerStay(engine::Collider& other) {
    if (m_StayRaised || !IsCharacter(other)) return;
    m_StayRaised = true;
    m_OnEnter.Invoke();
}

void TriggerCollisionEvent::OnTriggerExit(engine::Collider& other) {
    if (!IsCharacter(other)) return;
    m_StayRaised = false;
    m_OnExit.Invoke();
}

void TriggerCollisionEvent::OnCollisionEnter(const engine::Collision& /*collision*/) { m_OnEnter.Invoke(); }

void TriggerCollisionEvent::OnCollisionExit(const engine::Collision& /*collision*/) { m_OnExit.Invoke(); }

}  // namespace zk
