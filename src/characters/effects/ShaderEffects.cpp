/*
 * Plays death and respawn effects by swapping the shader of a character's materials, animating one
 * float on them frame by frame and then putting the old shaders back. ShaderEffect runs that
 * course: lists are built once, Begin swaps, Advance moves the clock, and End restores and
 * reports. DissolveEffect and FlashEffect supply the materials, the start properties and the
 * sound, and ShaderEffectComponent feeds in the frame time. The star effect shares none of this
 * and merely switches an object on and waits.
 */
#include "characters/effects/ShaderEffects.hpp"

#include <algorithm>

#include "characters/hub/CharacterManager.hpp"
#include "characters/skins/CharacterSkinManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/Templates.hpp"
#include "engine/Time.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/render/Renderer.hpp"
#include "framework/PlayClip.hpp"

namespace zk {

namespace {

constexpr float kClipVolume = 0.75f;

void Append(std::vector<engine::MaterialPtr>& out, const std::vector<engine::MaterialPtr>& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// The per-instance materials of the renderers, in order; empty renderers are left out.
template <typename Renderers>
std::vector<engine::MaterialPtr> MaterialsOf(const Renderers& renderers) {
    std::vector<engine::MaterialPtr> out;
    for (engine::Renderer* renderer : renderers)
        if (renderer) Append(out, renderer->Materials());
    return out;
}

const CharacterSkinManager* SkinOf(const CharacterManager* hub) {
    return hub ? hub->GetComponent<CharacterSkinManager>() : nullptr;
}

}  // namespace

// --- ShaderEffect

void ShaderEffect::ListenRespawn(engine::Behaviour& owner) {
    if (!m_Character) m_Character = &owner.GetGameObject();
    if (!m_CharacterManager) m_CharacterManager = m_Character->GetComponent<CharacterManager>();
    // Builds the lists at the first respawn, ahead of need; if an effect starts before that, Begin
    // builds them itself.
    m_RespawnToken = engine::kit::Listen(m_Character.Get(), engine::kit::events::OnRespawn, [this] { BuildLists(); });
}

void ShaderEffect::StopListening() {
    engine::EventBus::Unregister(m_RespawnToken);
    m_RespawnToken = 0;
}

void ShaderEffect::BuildLists() {
    // The lists are collected once. While m_Initialized stays set, later respawns and starts reuse
    // the materials found the first time, even if the weapons have changed since.
    if (m_Initialized) return;
    m_Initialized = true;
    m_WeaponMaterials.clear();
    if (const CharacterManager* hub = m_CharacterManager.Get()) {
        std::vector<engine::Renderer*> renderers;
        for (engine::GameObject* weapon : hub->CurrentWeapons()) {
            if (!weapon) continue;
            engine::Renderer* renderer = weapon->GetComponent<engine::Renderer>();
            // A renderer on the weapon itself wins over one further down; a weapon with neither
            // adds nothing.
            if (!renderer) renderer = weapon->GetComponentInChildren<engine::Renderer>(true);
            if (renderer) renderers.push_back(renderer);
        }
        m_WeaponMaterials = MaterialsOf(renderers);
    }
    CollectMaterials(m_WeaponMaterials);
}

void ShaderEffect::Begin(engine::GameObject* head, engine::GameObject* body) {
    BuildLists();
    for (const std::shared_ptr<engine::AudioClip>& clip : m_AudioClips)
        if (clip) PlayClip(*clip);
    m_EffectStarted = true;
    m_Head = head;
    m_Body = body;
    for (const engine::MaterialPtr& material : m_Materials) {
        if (!material) continue;
        // try_emplace keeps the first shader seen for a material. If Begin runs again before End,
        // the material already wears the effect shader, and overwriting the entry would make End
        // restore that one.
        m_InitialShaders.try_emplace(material, material->GetShader());
        material->SetShader(m_FlashShader);
    }
    SetStartProperties();
    if (engine::GameObject* effects = m_Effects.Get()) effects->SetActive(true);
    AfterStart();
}

void ShaderEffect::BeginWithSkinOf(CharacterManager* characterManager) {
    const CharacterSkinManager* skin = SkinOf(characterManager ? characterManager : m_CharacterManager.Get());
    // With no skin manager both parts are null; the shaders are still swapped, but Advance does
    // not move without a head and a body.
    Begin(skin ? skin->CurrentHead() : nullptr, skin ? skin->CurrentBody() : nullptr);
}

// Writes the value computed in the previous frame, then moves the clock, so a frame shows where
// the effect stood before its own time was added. The end needs t above 1, not equal to it: from 0
// with m_Speed 2 and frames of 0.25 s, t goes 0.5, 1.0, 1.5 and the third frame ends it.
void ShaderEffect::Advance(float deltaTime) {
    if (!m_EffectStarted || !m_Head || !m_Body) return;
    const int property = AnimatedProperty();
    const float value = CurrentValue();
    for (const engine::MaterialPtr& material : m_Animated)
        if (material) material->SetFloat(property, value);
    t += m_Speed * deltaTime;
    SetCurrentValue(ValueAt(t));
    if (t > 1) {
        // Cleared before End, so a Stop called from the end callback returns at once and does not
        // end the effect a second time.
        m_EffectStarted = false;
        t = 0;
        End();
    }
}

void ShaderEffect::End() {
    for (const std::shared_ptr<engine::AudioClip>& clip : m_AudioClips)
        if (clip) zk::PlayClip::StopClip(*clip);
    for (const engine::MaterialPtr& material : m_Materials) {
        auto initial = m_InitialShaders.find(material);
        // Begin records no null material, so finding an entry also proves that the pointer can be
        // used.
        if (initial != m_InitialShaders.end()) material->SetShader(initial->second);
    }
    if (m_OnEnd) m_OnEnd();
    if (engine::GameObject* effects = m_Effects.Get()) effects->SetActive(false);
}

// Goes through End, so the end callback runs for a stopped effect just as for one that played out,
// and cannot tell the two apart. Stopping an effect that is not running calls nothing.
void ShaderEffect::Stop() {
    if (!m_EffectStarted) return;
    m_EffectStarted = false;
    t = 0;
    End();
}

template <typename Family, typename Effect>
void ShaderEffectComponent<Family, Effect>::Update() {
    this->Advance(engine::Time::DeltaTime());
}

// Update is defined in this source file, so each pairing of family and effect has to be
// instantiated here; a new pairing used elsewhere without its line would fail to link.
template class ShaderEffectComponent<DeathAnimation, DissolveEffect>;
template class ShaderEffectComponent<DeathAnimation, FlashEffect>;
template class ShaderEffectComponent<RespawnAnimation, DissolveEffect>;
template class ShaderEffectComponent<RespawnAnimation, FlashEffect>;

// --- Dissolve

DissolveEffect::DissolveEffect()
    : m_CutoffId(engine::Shader::PropertyToID("_Cutoff")),
      m_NoiseTexId(engine::Shader::PropertyToID("_NoiseTex")),
      m_EdgeColorId(engine::Shader::PropertyToID("_EdgeColor")) {}

void DissolveEffect::CollectMaterials(const std::vector<engine::MaterialPtr>& weapons) {
    m_Materials.clear();
    if (const CharacterSkinManager* skin = SkinOf(m_CharacterManager.Get())) m_Materials = skin->CurrentMaterials();
    Append(m_Materials, weapons);
    // Every collected material is animated, weapons included, so the whole character dissolves at
    // the same rate.
    m_Animated = m_Materials;
}

void DissolveEffect::SetStartProperties() {
    for (const engine::MaterialPtr& material : m_Animated) {
        if (!material) continue;
        material->SetFloat(m_CutoffId, m_Cutoff);
        material->SetTexture(m_NoiseTexId, m_NoiseTexture);
        material->SetColor(m_EdgeColorId, m_EdgeColor);
    }
}

void DissolveEffect::PlayClip(const engine::AudioClip& clip) {
    zk::PlayClip::PlayFX(clip, kClipVolume, m_AudioSource.Get(), true);
}

void DissolveEffect::AfterStart() {
    // Detached copies stay in the world: nothing here removes them.
    for (const engine::Ref<engine::Transform>& part : m_Dettach) {
        if (!part) continue;
        if (engine::GameObject* copy = engine::Instantiate(part->GetGameObject(), nullptr, true)) copy->SetActive(true);
    }
}

// --- Flash

FlashEffect::FlashEffect() : m_DissolveId(engine::Shader::PropertyToID("_Dissolve")) {}

void FlashEffect::CollectMaterials(const std::vector<engine::MaterialPtr>& weapons) {
    std::vector<engine::MaterialPtr> heads;
    std::vector<engine::MaterialPtr> bodies;
    if (const CharacterSkinManager* skin = SkinOf(m_CharacterManager.Get())) {
        heads = MaterialsOf(skin->CurrentHeadsRenderer());
        bodies = MaterialsOf(skin->CurrentBodysRenderer());
    }
    // Both lists hold the same materials in a different order: this one is swapped and restored,
    // m_Animated receives the properties. Without a skin manager only the weapons are left in
    // them.
    m_Materials = heads;
    Append(m_Materials, bodies);
    Append(m_Materials, weapons);
    m_Animated = bodies;
    Append(m_Animated, heads);
    Append(m_Animated, weapons);
}

void FlashEffect::SetStartProperties() {
    // Looked up on the first call and then shared by all flash effects.
    static const int emission = engine::Shader::PropertyToID("_Emission");
    static const int distortion = engine::Shader::PropertyToID("_Distortion");
    static const int noiseSize = engine::Shader::PropertyToID("_NoiseSize");
    static const int direction = engine::Shader::PropertyToID("_Direction");
    for (const engine::MaterialPtr& material : m_Animated) {
        if (!material) continue;
        material->SetColor(emission, m_Emission);
        material->SetFloat(distortion, m_Distortion);
        material->SetFloat(noiseSize, m_NoiseSize);
        material->SetVector(direction, m_BodyDirection);
    }
}

void FlashEffect::PlayClip(const engine::AudioClip& clip) {
    zk::PlayClip::PlayFX(clip, kClipVolume, m_Body.Get(), true);
}

// --- Star

void StarSoftDeathAnimation::StartAnimation(CharacterManager* /*characterManager*/, engine::GameObject* /*head*/,
                                            engine::GameObject* /*body*/, engine::GameObject* /*weapon*/) {
    if (engine::GameObject* effects = m_Effects.Get()) effects->SetActive(true);
    // The callback is read when the timer fires, so one set after the start is still called.
    Invoke(
        [this] {
            if (m_OnEnd) m_OnEnd();
        },
        kDuration);
}

}  // namespace zk
