#pragma once
// The whistle of a projectile passing close to someone: each frame, for each of at most kMaxHeard colliders
// within m_SphereRadius of the projectile (plus m_OverlapOffset) on m_LayerMask whose root is not the one who
// fired it, a clip picked at random from m_WhistleClips plays at kVolume, carried by that collider's object.
// It plays again every frame the collider stays in range. Main thread only.
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/media/AudioClip.hpp"

namespace zk {

class OriginableObject;

class ProjectileWhistle : public engine::Behaviour {
public:
    static constexpr int kMaxHeard = 5;
    static constexpr float kVolume = 0.25f;

    // --- Designer-set.
    int m_LayerMask = ~0;
    std::vector<engine::AudioClip> m_WhistleClips;
    engine::Vector3 m_OverlapOffset;
    float m_SphereRadius = 2;
    engine::Ref<OriginableObject> m_OriginableObject;

    // Who fired the projectile: m_OriginableObject's, else that of an Originable on this object, else nobody.
    [[nodiscard]] engine::GameObject* GetOriginator() const;

protected:
    void Update() override;
};

}  // namespace zk
