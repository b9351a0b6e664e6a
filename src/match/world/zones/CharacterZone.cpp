#include "match/world/zones/CharacterZone.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"

namespace zk {

std::uint64_t CharacterZone::CharacterKey(const engine::Collider& collider) {
    engine::GameObject& root = collider.GetGameObject().GetTransform().Root().GetGameObject();
    return root.GetComponent<CharacterManager>() ? root.InstanceId() : 0;
}

void CharacterZone::Enter() {
    ++m_Entries;
    m_EnterEvents.Invoke();
}

void CharacterZone::OnTriggerEnter(engine::Collider& other) {
    const std::uint64_t key = CharacterKey(other);
    if (key == 0) return;
    if (++m_Inside[key] == 1) Enter();
}

void CharacterZone::OnTriggerStay(engine::Collider& other) {
    const std::uint64_t key = CharacterKey(other);
    if (key == 0 || m_Inside.contains(key)) return;
    m_Inside[key] = 1;
    Enter();
}

void CharacterZone::OnTriggerExit(engine::Collider& other) {
    const std::uint64_t key = CharacterKey(other);
    auto at = m_Inside.find(key);
    if (key == 0 || at == m_Inside.end()) return;
    if (--at->second > 0) return;
    m_Inside.erase(at);
    m_ExitEvents.Invoke();
}

void CharacterZone::OnCollisionEnter(const engine::Collision& /*collision*/) { m_EnterEvents.Invoke(); }

void CharacterZone::OnCollisionExit(const engine::Collision& /*collision*/) { m_ExitEvents.Invoke(); }

}  // namespace zk
