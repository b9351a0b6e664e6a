/*
 * Runs the wall's life as two passes of one scaling loop. Update moves the scale towards the
 * target and calls EndScaling when the time is up: the first pass schedules the way back, the
 * second breaks the wall. Projectile hits are counted apart from this and can end it during either
 * pass or between them.
 */
#include "characters/weapons/IceWall.hpp"

#include <utility>

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/media/Animator.hpp"

namespace zk {

namespace kit = engine::kit;

void IceWall::Start() {
    if (engine::GameObject* wall = m_WallObject.Get()) m_InitialScale = wall->GetTransform().LocalScale();
    m_Scaling = true;
}

void IceWall::OnEnable() {
    if (engine::GameObject* c = m_Collider.Get())
        m_HitToken = kit::Listen(c, kit::events::OnProjectileCollision, [this] { OnProjectileCollision(); });
}

void IceWall::OnDisable() {
    engine::EventBus::Unregister(m_HitToken);
    m_HitToken = 0;
}

void IceWall::Update() {
    if (!m_Scaling) return;
    if (m_ElapsedTime >= m_ScalingTime) {
        m_Scaling = false;
        EndScaling();
        return;
    }
    m_ElapsedTime += engine::Time::DeltaTime();
    if (engine::GameObject* wall = m_WallObject.Get())
        wall->GetTransform().SetLocalScale(engine::Vector3::Lerp(
            m_InitialScale, m_TargetScale, engine::Mathf::Clamp01(m_ElapsedTime / m_ScalingTime)));
}

void IceWall::EndScaling() {
    if (m_Descaling) {
        ShowBreak();
        Invoke([this] { engine::Destroy(&GetGameObject()); }, kGoneAfterShrink);
        return;
    }
    Invoke(
        [this] {
            // Swapping the ends makes the same Lerp run back to the starting scale. The elapsed
            // time must restart too: with the default times, 2 s left over out of 3 would begin
            // the shrink two thirds through.
            std::swap(m_InitialScale, m_TargetScale);
            m_ElapsedTime = 0;
            m_ScalingTime = m_DescalingTime;
            m_Descaling = true;
            m_Scaling = true;
        },
        m_BuildedTime);
}

// With m_Hits at 4, four hits count it down to 0 and the fifth breaks the wall.
void IceWall::OnProjectileCollision() {
    if (m_Broken) return;
    if (engine::Animator* animator = m_Animator.Get()) animator->SetTrigger(kHitTrigger);
    if (m_Hits <= 0) {
        Break();
        return;
    }
    m_Hits -= 1;
}

void IceWall::Break() {
    m_Broken = true;
    ShowBreak();
    engine::Destroy(&GetGameObject());
}

void IceWall::ShowBreak() {
    engine::GameObject* effect = m_IceExplosionBreak.Get();
    if (!effect) return;
    effect->SetActive(true);
    // Detached from its parent, so that destroying the wall does not take the effect along.
    effect->GetTransform().SetParent(nullptr);
    engine::Destroy(effect, kBreakEffectSeconds);
}

}  // namespace zk
