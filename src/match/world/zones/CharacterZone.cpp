/*
 * Reduces trigger notices per collider to one reaction per character. CharacterPresence maps a
 * collider to its root object's instance id and counts under that key, and CharacterZone fires its
 * lists only when the answer is true. Collision notices bypass the count and m_Entries.
 */
#include "match/world/zones/CharacterZone.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"

namespace zk {

std::uint64_t CharacterPresence::CharacterKey(const engine::Collider& collider) {
    engine::GameObject& root = collider.GetGameObject().GetTransform().Root().GetGameObject();
    return root.GetComponent<CharacterManager>() ? root.InstanceId() : 0;
}

bool CharacterPresence::Enter(const engine::Collider& collider) {
    const std::uint64_t key = CharacterKey(collider);
    // The key is tested first so that a collider of no character adds no entry; a new entry starts
    // at 0, so the first collider makes it 1.
    return key != 0 && ++m_Inside[key] == 1;
}

bool CharacterPresence::Stay(const engine::Collider& collider) {
    const std::uint64_t key = CharacterKey(collider);
    if (key == 0 || m_Inside.contains(key)) return false;
    m_Inside[key] = 1;
    return true;
}

bool CharacterPresence::Exit(const engine::Collider& collider) {
    const std::uint64_t key = CharacterKey(collider);
    auto at = m_Inside.find(key);
    if (key == 0 || at == m_Inside.end()) return false;
    // Entries at 0 are erased, which keeps Count equal to the characters inside.
    if (--at->second > 0) return false;
    m_Inside.erase(at);
    return true;
}

void CharacterZone::Enter() {
    ++m_Entries;
    m_EnterEvents.Invoke();
}

void CharacterZone::OnTriggerEnter(engine::Collider& other) {
    if (m_Inside.Enter(other)) Enter();
}

void CharacterZone::OnTriggerStay(engine::Collider& other) {
    if (m_Inside.Stay(other)) Enter();
}

void CharacterZone::OnTriggerExit(engine::Collider& other) {
    if (m_Inside.Exit(other)) m_ExitEvents.Invoke();
}

void CharacterZone::OnCollisionEnter(const engine::Collision& /*collision*/) { m_EnterEvents.Invoke(); }

void CharacterZone::OnCollisionExit(const engine::Collision& /*collision*/) { m_ExitEvents.Invoke(); }

}  // namespace zk
