#pragma once
// A beam held at a weapon's fire point (the weapon hands it the shot's strength, then itself as the look
// source). Each frame a ray from the beam along the look source's fire direction, MaxLength long, meets the
// impact layers (the shooter's own colliders passed): the beam ends there and its hit effect sits on the
// surface; what it meets on the target layers is hit at once the first time, then every `rate` seconds while
// the beam stays on something. Only the client that drives the shooter's view reports (ProjectileHits.hpp).
// DisablePrepare freezes the beam: no more updates, hits or effects. Main thread only.
#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/weapons/WeaponInterfaces.hpp"

namespace engine {
class LineRenderer;
class ParticleSystem;
}  // namespace engine

namespace zk {

class LaserProjectile : public engine::Behaviour, public engine::kit::Projectile {
public:
    static constexpr float kLongest = 120;

    // --- Designer-set.
    int m_ImpactLayerMask = ~0;
    int m_TargetLayerMask = ~0;
    engine::Ref<engine::GameObject> HitEffect;
    float HitOffset = 0;
    bool useLaserRotation = false;
    float MaxLength = 40;  // the beam's length now (the designer's until a strength is given)
    float m_LineWidth = 0.25f;
    float rate = 0.1f;  // seconds between hits while the beam stays on something

    void SetSharedLookSource(engine::kit::SharedLookSource* lookSource) override;
    // f = 2 x strength when that is above 0, else 1: the length is f times the designer's (at most kLongest),
    // the line f x 1.5 times its width.
    void SetStrength(float strength) override;
    void DisablePrepare();

    [[nodiscard]] engine::Vector3 EndPosition() const { return m_EndPosition; }
    [[nodiscard]] bool Frozen() const { return UpdateSaver; }
    [[nodiscard]] engine::GameObject* Shooter() const { return m_Character.Get(); }

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    void OnHit(engine::Collider& collider);
    void PlayEffects(bool playing);

    engine::Ref<engine::GameObject> m_Character;
    engine::kit::SharedLookSource* m_SharedLookSource = nullptr;
    engine::Ref<engine::Object> m_LookSourceObject;  // whether the look source still exists
    engine::Ref<engine::LineRenderer> Laser;
    float m_MaxLength = 0;  // the designer's length, remembered at the first enable
    bool LaserSaver = false;
    bool UpdateSaver = false;
    bool m_FirstUpdate = true;
    float elapsedTime = 0;
    engine::Vector3 m_EndPosition;
};

}  // namespace zk
