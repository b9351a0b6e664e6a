/*
 * Moves an object to a pose and tells its components about it, counting each announcement. Awake
 * stores the start pose, both Respawn forms end in Announce, and Start calls Announce itself only
 * while the count is still 0.
 */
#include "engine/kit/health/CharacterRespawner.hpp"

#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/kit/KitLog.hpp"

namespace engine::kit {

namespace {
bool IsFinite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

void CharacterRespawner::Awake() {
    m_StartPosition = GetTransform().Position();
    m_StartRotation = GetTransform().Rotation();
}

void CharacterRespawner::Start() {
    // Announces where the object stands now, which may differ from the pose stored in Awake if
    // something moved it in between.
    if (m_RespawnCount == 0) Announce(GetTransform().Position(), GetTransform().Rotation());
}

void CharacterRespawner::Respawn() { Respawn(m_StartPosition, m_StartRotation, true); }

void CharacterRespawner::Respawn(Vector3 position, Quaternion rotation, bool transformChange) {
    // Checked even when transformChange is false and the given pose would go unused.
    if (!position.IsFinite() || !IsFinite(rotation)) {
        Log::Error("[kit] respawner of " + GetGameObject().Name() + ": a non-finite pose refused; not respawned");
        return;
    }
    if (transformChange) {
        GetTransform().SetPositionAndRotation(position, rotation);
    } else {
        position = GetTransform().Position();
        rotation = GetTransform().Rotation();
    }
    Announce(position, rotation);
}

void CharacterRespawner::Announce(Vector3 position, Quaternion rotation) {
    // Counted before anyone is told, so handlers and listeners already read the new count.
    ++m_RespawnCount;
    // A handler may destroy the object or drop the component: the list is a snapshot and the object lives
    // until the end of the frame.
    GameObject& object = GetGameObject();
    for (IRespawnHandler* handler : object.GetComponents<IRespawnHandler>())
        handler->OnRespawnPlacement(position, rotation);
    detail::Raise(object, events::OnRespawn);
}

}  // namespace engine::kit
