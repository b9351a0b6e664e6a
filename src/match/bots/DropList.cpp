/*
 * Replaces the task's own copy of the spawner's shared list at each notice; a token of 0 means not
 * subscribed.
 */
#include "match/bots/DropList.hpp"

#include "match/world/NetworkDropSpawner.hpp"

namespace zk {

void DropList::Subscribe() {
    if (m_Token != 0) return;
    m_Token = engine::EventBus::Register(NetworkDropSpawner::kDropsSpawnedEvent, [this]() {
        m_Drops = NetworkDropSpawner::DropTransformsPools;
        m_HasList = true;
    });
}

void DropList::Unsubscribe() {
    if (m_Token == 0) return;
    engine::EventBus::Unregister(m_Token);
    m_Token = 0;
}

}  // namespace zk
