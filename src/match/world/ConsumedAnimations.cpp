/*
 * Runs a timed heal effect on the character who took the pick-up. StartAnimation collects the
 * renderers, spawns the flash, adds one material copy to the renderers and sets m_Started; Update
 * then advances the time and calls End when it runs out. OnDisable calls End for a run still
 * going. What AddMaterial saves in m_InitialMaterials is what Restore puts back.
 */
#include "match/world/ConsumedAnimations.hpp"

#include <algorithm>

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/assets/TemplateAsset.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Shader.hpp"
#include "framework/PlayClip.hpp"

namespace zk {

HealthConsumedInteractableAnimation::HealthConsumedInteractableAnimation()
    : m_FresnelPowerHash(engine::Shader::PropertyToID(kFresnelPower)) {}

void HealthConsumedInteractableAnimation::FillRenders(engine::GameObject& character) {
    // A list set by the designer or filled by an earlier call is kept, so End works on the same
    // renderers that StartAnimation changed.
    if (!m_Renders.empty()) return;
    for (engine::Renderer* renderer : character.GetComponentsInChildren<engine::Renderer>())
        if (renderer->Enabled()) m_Renders.emplace_back(renderer);
}

void HealthConsumedInteractableAnimation::StartAnimation(engine::GameObject& character) {
    m_Character = &character;
    FillRenders(character);
    if (m_FlashEffect) {
        engine::Transform& at = character.GetTransform();
        // Created inactive and switched on only once m_SpawnedFlashEffect refers to it, so End can
        // already find it when it becomes active.
        engine::GameObject* flash = m_FlashEffect->Instantiate({.position = at.Position() + m_FlashEffectOffset,
                                                                .rotation = at.Rotation(),
                                                                .parent = &character,
                                                                .active = false});
        m_SpawnedFlashEffect = flash;
        if (flash) flash->SetActive(true);
    }
    for (const engine::Ref<engine::Renderer>& renderer : m_Renders)
        if (renderer) AddMaterial(*renderer);
    if (m_AudioClip.IsValid()) PlayClip::PlayFX(m_AudioClip, 1, &character, true);
    m_Ended = false;
    m_Started = true;
}

void HealthConsumedInteractableAnimation::AddMaterial(engine::Renderer& renderer) {
    if (!m_HealthMaterial) return;
    if (!m_HealthMaterialInstanced) {
        m_MaterialNameId = std::to_string(GetGameObject().InstanceId());
        // The instance id leads the copy's name so that Restore can recognise this component's
        // material by its prefix.
        m_HealthMaterialInstanced = m_HealthMaterial->Copy(m_MaterialNameId + " - " + m_HealthMaterial->Name());
    }
    std::vector<engine::MaterialPtr> materials = renderer.SharedMaterials();
    // Must be saved before the copy is added. try_emplace keeps the first list for a renderer, so
    // a repeated start cannot replace the originals with a list that already holds the copy.
    m_InitialMaterials.try_emplace(&renderer, materials);
    if (std::find(materials.begin(), materials.end(), m_HealthMaterialInstanced) != materials.end()) return;
    materials.push_back(m_HealthMaterialInstanced);
    renderer.SetSharedMaterials(std::move(materials));
}

void HealthConsumedInteractableAnimation::Restore(engine::Renderer& renderer) {
    if (auto it = m_InitialMaterials.find(&renderer); it != m_InitialMaterials.end()) {
        renderer.SetSharedMaterials(it->second);
        return;
    }
    // Without a saved list the copy is filtered out by name. An empty prefix would match every
    // name and strip all materials, hence the return.
    if (m_MaterialNameId.empty()) return;
    std::vector<engine::MaterialPtr> materials = renderer.SharedMaterials();
    std::erase_if(materials,
                  [&](const engine::MaterialPtr& m) { return !m || m->Name().starts_with(m_MaterialNameId); });
    renderer.SetSharedMaterials(std::move(materials));
}

void HealthConsumedInteractableAnimation::Update() {
    if (!m_Started || m_Ended) return;
    m_ElapsedTime += engine::Time::DeltaTime();
    // With a duration of 2, an elapsed time of 0.5 gives 0.25. A duration of 0 or less gives 1,
    // which avoids the division and ends the effect on the first Update.
    const float t = m_AnimationDuration > 0 ? std::clamp(m_ElapsedTime / m_AnimationDuration, 0.0f, 1.0f) : 1.0f;
    // The renderers share this one copy, so a single write animates them together.
    if (m_HealthMaterialInstanced) m_HealthMaterialInstanced->SetFloat(m_FresnelPowerHash, t);
    if (t < 1) return;
    End();
    m_Ended = true;
}

void HealthConsumedInteractableAnimation::End() {
    engine::GameObject* character = m_Character.Get();
    if (!character) return;
    FillRenders(*character);
    if (engine::GameObject* flash = m_SpawnedFlashEffect.Get()) engine::Destroy(flash);
    m_SpawnedFlashEffect = nullptr;
    for (const engine::Ref<engine::Renderer>& renderer : m_Renders)
        if (renderer) Restore(*renderer);
    m_ElapsedTime = 0;
}

void HealthConsumedInteractableAnimation::OnDisable() {
    if (m_Started && !m_Ended) End();
    m_Ended = true;
}

}  // namespace zk
