/*
 * Trigger notices pass through m_Inside, whose answer decides whether a list runs, so enter and
 * stay can both feed m_OnEnter without repeats; collision notices bypass it and run their list
 * directly.
 */
#include "match/world/TriggerCollisionEvent.hpp"

namespace zk {

void TriggerCollisionEvent::OnTriggerEnter(engine::Collider& other) {
    if (m_Inside.Enter(other)) m_OnEnter.Invoke();
}

void TriggerCollisionEvent::OnTriggerStay(engine::Collider& other) {
    if (m_Inside.Stay(other)) m_OnEnter.Invoke();
}

void TriggerCollisionEvent::OnTriggerExit(engine::Collider& other) {
    if (m_Inside.Exit(other)) m_OnExit.Invoke();
}

void TriggerCollisionEvent::OnCollisionEnter(const engine::Collision& /*collision*/) { m_OnEnter.Invoke(); }

void TriggerCollisionEvent::OnCollisionExit(const engine::Collision& /*collision*/) { m_OnExit.Invoke(); }

}  // namespace zk
