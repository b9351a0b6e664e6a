/*
 * Looks for colliders around the projectile each frame and plays a random whistle on those that do
 * not belong to the shooter. Update asks GetOriginator once per frame and compares the result with
 * the root of each collider's object, so the shooter's limbs and attachments are skipped too.
 */
#include "characters/projectiles/ProjectileWhistle.hpp"

#include <array>

#include "characters/projectiles/ProjectileHits.hpp"
#include "characters/weapons/OriginableObject.hpp"
#include "engine/GameObject.hpp"
#include "engine/device/Random.hpp"
#include "engine/kit/weapons/WeaponInterfaces.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "framework/PlayClip.hpp"

namespace zk {

engine::GameObject* ProjectileWhistle::GetOriginator() const {
    if (const OriginableObject* o = m_OriginableObject.Get()) return o->GetOriginator();
    if (const auto* originable = GetComponent<engine::kit::Originable>()) return originable->GetOriginator();
    return nullptr;
}

void ProjectileWhistle::Update() {
    std::array<engine::Collider*, kMaxHeard> near{};
    // The offset is added in world axes and does not turn with the projectile. The array's size
    // caps the result at kMaxHeard.
    const int found = engine::Physics::OverlapSphereNonAlloc(GetTransform().Position() + m_OverlapOffset,
                                                             m_SphereRadius, near, m_LayerMask);
    if (m_WhistleClips.empty()) return;
    const engine::GameObject* originator = GetOriginator();
    for (int i = 0; i < found; ++i) {
        engine::GameObject& heard = near[static_cast<std::size_t>(i)]->GetGameObject();
        // Compares addresses: without an originator nothing matches and everyone in range hears
        // the shot.
        if (&RootOf(heard) == originator) continue;
        const engine::AudioClip& clip =
            m_WhistleClips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(m_WhistleClips.size())))];
        PlayClip::PlayFX(clip, kVolume, &heard, true);
    }
}

}  // namespace zk
