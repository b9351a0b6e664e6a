/*
 * Applies and undoes the freeze on one character. EffectStarted() saves the motor acceleration and
 * the materials before changing them, Update() holds the slowdown and counts the time, and
 * EffectStopped() puts the saved values back. The stop works from the renderer list the start
 * collected, so the two must run in pairs.
 */
#include "characters/status/Freeze.hpp"

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/render/Renderer.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {
constexpr float kFrozenTimeScale = 0.05f;
}  // namespace

void Freeze::Awake() {
    Effect::Awake();
    // A respawn of a character that is not frozen must not stop anything, hence the check.
    m_RespawnToken = kit::Listen(&GetGameObject(), kit::events::OnRespawn, [this] {
        if (m_EffectStarted) StopEffect();
    });
}

void Freeze::OnDestroy() {
    Effect::OnDestroy();
    engine::EventBus::Unregister(m_RespawnToken);
}

void Freeze::SetJump(bool enabled) const {
    if (auto* jump = Locomotion().GetAbility<kit::Jump>()) jump->SetEnabled(enabled);
}

void Freeze::EffectStarted() {
    engine::EventBus::Execute(&GetGameObject(), kOnFreeze, true);
    SetJump(false);
    m_MeshRenderer.clear();
    if (engine::GameObject* parent = m_RenderersParent.Get())
        for (engine::Renderer* r : parent->GetComponentsInChildren<engine::Renderer>(false))
            if (r->Enabled()) m_MeshRenderer.emplace_back(r);
    m_ElapsedTime = 0;
    kit::CharacterLocomotion& locomotion = Locomotion();
    // Must be read before the first Update(), which overwrites the acceleration; otherwise the
    // thaw would restore the frozen value.
    m_StartedFreezeAcceleration = locomotion.MotorAcceleration();
    locomotion.SetTimeScale(kFrozenTimeScale);
    if (m_Effect) m_Effect->SetActive(true);
    m_EffectStarted = true;
    for (const auto& ref : m_MeshRenderer) {
        engine::Renderer* r = ref.Get();
        if (!r || !r->GetGameObject().ActiveInHierarchy()) continue;
        std::vector<engine::MaterialPtr> materials = r->SharedMaterials();
        // try_emplace keeps the first entry, so a later freeze cannot replace the saved skin with
        // a list that already holds the ice. The ice goes into the local copy after the save:
        // {skin} is stored, {skin, ice} is worn.
        m_OldMaterials.try_emplace(r->InstanceId(), materials);
        if (m_IcedMaterial) materials.push_back(m_IcedMaterial);
        r->SetSharedMaterials(std::move(materials));
    }
    Effect::EffectStarted();
}

void Freeze::Update() {
    // Set before the time check, so that in the last frame EffectStopped() has the final word and
    // the saved acceleration stays.
    Locomotion().SetMotorAcceleration(m_FreezeMotorAcceleration);
    m_ElapsedTime += engine::Time::DeltaTime();
    if (m_ElapsedTime >= m_FreezeDuration) {
        StopEffect();
        return;
    }
    Effect::Update();
}

void Freeze::EffectStopped() {
    engine::EventBus::Execute(&GetGameObject(), kOnFreeze, false);
    SetJump(true);
    kit::CharacterLocomotion& locomotion = Locomotion();
    locomotion.SetTimeScale(1);
    if (m_Effect) m_Effect->SetActive(false);
    for (const auto& ref : m_MeshRenderer) {
        engine::Renderer* r = ref.Get();
        if (!r || !r->GetGameObject().ActiveInHierarchy()) continue;
        if (auto it = m_OldMaterials.find(r->InstanceId()); it != m_OldMaterials.end())
            r->SetSharedMaterials(it->second);
    }
    locomotion.SetMotorAcceleration(m_StartedFreezeAcceleration);
    m_EffectStarted = false;
    Effect::EffectStopped();
}

}  // namespace zk
