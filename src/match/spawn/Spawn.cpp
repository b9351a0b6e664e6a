/*
 * Fills m_Transform at creation; an override of Awake must call this one itself.
 */
#include "match/spawn/Spawn.hpp"

namespace zk {

void Spawn::Awake() { m_Transform = engine::Ref<engine::Transform>(GetTransform()); }

}  // namespace zk
