#include "match/world/Base.hpp"

#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/ServerToClientEvents.hpp"

namespace zk {

void Base::Awake() {
    NetworkSpawner::MonsterPool[m_Team] = engine::Ref<engine::GameObject>(&GetGameObject());
    NetworkEventHandler::Register(BaseDamaged::EvCode, RoomEventCallback(this, &Base::OnBaseDamaged));
}

void Base::OnDestroy() {
    NetworkEventHandler::Unregister(BaseDamaged::EvCode, RoomEventCallback(this, &Base::OnBaseDamaged));
    const auto it = NetworkSpawner::MonsterPool.find(m_Team);
    if (it != NetworkSpawner::MonsterPool.end() && it->second.Get() == &GetGameObject())
        NetworkSpawner::MonsterPool.erase(it);
}

void Base::OnBaseDamaged(const engine::rooms::RoomArray& payload) {
    const auto event = BaseDamaged::Read(payload);
    if (!event || event->m_Team != m_Team) return;
    m_Health -= static_cast<std::int32_t>(event->m_AppliedDamage);
}

}  // namespace zk
