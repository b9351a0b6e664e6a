/*
 * Casts a beam each frame and draws it as a two-point line. OnEnable finds the shooter, the
 * designer's length and the line; SetStrength then scales length and width from those values, so
 * it relies on OnEnable having run. Update aims, finds the nearest hit, passes it to OnHit at once
 * or by the clock, then places the line's end and the effect. DisablePrepare stops this for the
 * rest of the component's life.
 */
#include "characters/projectiles/LaserProjectile.hpp"

#include <algorithm>

#include "characters/projectiles/ProjectileHits.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/weapons/HitEvents.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Renderer.hpp"

namespace zk {

namespace kit = engine::kit;

void LaserProjectile::SetSharedLookSource(kit::SharedLookSource* lookSource) {
    m_SharedLookSource = lookSource;
    // Tracks the source's lifetime, since the interface pointer alone cannot tell. A source that
    // is not an engine object gives null here, and Update then aims along the beam's own forward
    // axis.
    m_LookSourceObject = dynamic_cast<engine::Object*>(lookSource);
}

void LaserProjectile::SetStrength(float strength) {
    // Strength 0.75 gives f = 1.5: a length of 40 becomes 60. Strength 2 gives f = 4, and 160 is
    // cut to 120.
    const float f = 2 * strength > 0 ? 2 * strength : 1;
    MaxLength = std::min(f * m_MaxLength, kLongest);
    if (engine::LineRenderer* line = Laser.Get()) {
        line->SetStartWidth(f * m_LineWidth * 1.5f);
        line->SetEndWidth(f * m_LineWidth * 1.5f);
    }
}

void LaserProjectile::DisablePrepare() {
    if (engine::LineRenderer* line = Laser.Get()) line->SetEnabled(false);
    UpdateSaver = true;
    PlayEffects(false);
}

void LaserProjectile::OnEnable() {
    m_Character = &RootOf(GetGameObject());
    // Taken only while still 0, so that enabling again does not mistake an already scaled
    // MaxLength for the designer's.
    if (m_MaxLength == 0) m_MaxLength = std::min(MaxLength, kLongest);
    if (!Laser) Laser = GetComponent<engine::LineRenderer>();
}

void LaserProjectile::Start() {
    if (!Laser) Laser = GetComponent<engine::LineRenderer>();
}

void LaserProjectile::PlayEffects(bool playing) {
    engine::GameObject* effect = HitEffect.Get();
    if (!effect) return;
    for (engine::ParticleSystem* system : effect->GetComponentsInChildren<engine::ParticleSystem>(true)) {
        // Update calls this every frame, so only systems in the other state are switched.
        if (playing && !system->IsPlaying()) system->Play(false);
        if (!playing && system->IsPlaying()) system->Stop(false);
    }
}

void LaserProjectile::Update() {
    engine::LineRenderer* line = Laser.Get();
    if (!line || UpdateSaver) return;
    const engine::Vector3 start = GetTransform().Position();
    const engine::Vector3 direction = m_SharedLookSource && m_LookSourceObject
                                          ? m_SharedLookSource->GetFireDirection()
                                          : GetTransform().Rotation() * engine::Vector3::Forward();
    if (!start.IsFinite() || !direction.IsFinite() || direction.SqrMagnitude() < 1e-8f) return;
    line->SetPositionCount(2);
    line->SetPosition(0, start);
    engine::RaycastHit hit;
    if (kit::NearestHit(start, direction, MaxLength, m_ImpactLayerMask, m_Character.Get(), hit)) {
        const engine::Ref<LaserProjectile> self(this);
        if (m_FirstUpdate) {
            m_FirstUpdate = false;
            OnHit(*hit.collider);
        }
        elapsedTime += engine::Time::DeltaTime();
        if (self && elapsedTime >= rate) {
            // The excess is dropped, not carried over: with a rate of 0.1 and 0.03 s frames, a hit
            // comes every fourth frame, at 0.12 s. Frames that meet nothing leave the clock as it
            // is.
            elapsedTime = 0;
            OnHit(*hit.collider);
        }
        if (!self || UpdateSaver) return;  // a listener of the hit ended the beam
        m_EndPosition = hit.point;
        if (engine::GameObject* effect = HitEffect.Get()) {
            effect->GetTransform().SetPosition(hit.point + hit.normal * HitOffset);
            effect->GetTransform().SetRotation(useLaserRotation ? GetTransform().Rotation()
                                                                : kit::LookAlong(hit.normal));
        }
        PlayEffects(true);
    } else {
        m_EndPosition = start + direction.Normalized() * MaxLength;
        if (engine::GameObject* effect = HitEffect.Get()) effect->GetTransform().SetPosition(m_EndPosition);
        PlayEffects(false);
    }
    line->SetPosition(1, m_EndPosition);
    // The line is switched on once, after both ends are placed, so it is not first shown with
    // unset points.
    if (!LaserSaver) {
        LaserSaver = true;
        if (!line->Enabled()) line->SetEnabled(true);
    }
}

void LaserProjectile::OnHit(engine::Collider& collider) {
    engine::GameObject* shooter = m_Character.Get();
    if (!shooter || !InMask(collider.GetGameObject().Layer(), m_TargetLayerMask)) return;
    // The reported point is the one on the collider's bounds nearest the beam's origin, not the
    // ray's hit point.
    RaiseOwnedImpact(collider.GetGameObject(), shooter, NearestBoundsPoint(collider, GetTransform().Position()));
}

}  // namespace zk
