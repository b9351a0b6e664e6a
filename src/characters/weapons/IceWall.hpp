#pragma once
// The ice wall an ability puts up: it grows to m_TargetScale over m_ScalingTime, stands m_BuildedTime, shrinks
// back over m_DescalingTime and breaks (its break effect shows for kBreakEffectSeconds, the wall goes
// kGoneAfterShrink seconds after). Projectiles wear it down: each "OnProjectileCollision" on m_Collider plays
// "Hit", and the hit after m_Hits of them breaks it at once. Main thread only.
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace zk {

// What every wall of the game derives from.
class Wall : public engine::Behaviour {};

class IceWall : public Wall {
public:
    static constexpr const char* kHitTrigger = "Hit";
    static constexpr float kBreakEffectSeconds = 3;
    static constexpr float kGoneAfterShrink = 1.5f;

    // --- Designer-set.
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::GameObject> m_IceExplosionBreak;
    engine::Ref<engine::GameObject> m_WallObject;
    engine::Vector3 m_TargetScale = engine::Vector3::One();
    float m_ScalingTime = 2;
    float m_DescalingTime = 3;
    float m_BuildedTime = 1.5f;
    engine::Ref<engine::GameObject> m_Collider;
    int m_Hits = 4;

    [[nodiscard]] bool Broken() const { return m_Broken; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnProjectileCollision();
    void EndScaling();
    void Break();
    void ShowBreak();

    engine::Vector3 m_InitialScale = engine::Vector3::One();
    float m_ElapsedTime = 0;
    bool m_Scaling = false;
    bool m_Descaling = false;
    bool m_Broken = false;
    engine::EventToken m_HitToken = 0;
};

}  // namespace zk
