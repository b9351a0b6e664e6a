#pragma once
// The shader death and respawn effects: they swap the shaders of the character's current skin and weapon
// materials for an effect shader, animate one property of it over a quarter of a second (speed 4), then put the
// earlier shaders back and call their end callback.
//   dissolve: "_Cutoff" 0 -> 1 (death) or 1 -> 0 (respawn), with "_NoiseTex" and "_EdgeColor"
//   flash:    "_Dissolve" 0 -> 5 (death) or 1 -> 0 (respawn), with "_Emission", "_Distortion", "_NoiseSize",
//             "_Direction"
// The material lists are built once, at the first "OnRespawn" on the character (its first placement), or at
// the first start when that comes earlier. Each effect keeps its own progress, so two characters respawning
// together each run their own quarter second. StarSoftDeathAnimation shows its effect object and ends 3 s later.
// Main thread only.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "characters/effects/DeathAnimation.hpp"
#include "engine/EventBus.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/render/Material.hpp"

namespace engine {
class AudioSource;
class Behaviour;
class GameObject;
class Transform;
}  // namespace engine

namespace zk {

class CharacterManager;

// What the four shader effects share: their designer fields, their lists and the steps of a run.
class ShaderEffect {
public:
    virtual ~ShaderEffect() = default;

    // Designer-set.
    engine::ShaderPtr m_FlashShader;
    float m_Speed = 4;
    engine::Ref<engine::GameObject> m_Effects;
    std::vector<std::shared_ptr<engine::AudioClip>> m_AudioClips;
    engine::Ref<engine::GameObject> m_Character;
    engine::Ref<CharacterManager> m_CharacterManager;

    // State.
    bool m_EffectStarted = false;  // a run is going on
    bool m_Initialized = false;
    float t = 0;
    std::map<engine::MaterialPtr, engine::ShaderPtr> m_InitialShaders;  // kept for the life of the effect
    std::function<void()> m_OnEnd;

    // The materials the effect animates, in the order it writes them.
    [[nodiscard]] const std::vector<engine::MaterialPtr>& EffectMaterials() const { return m_Animated; }

protected:
    // The value written into the animated property, and the one for progress t.
    [[nodiscard]] virtual float CurrentValue() const = 0;
    virtual void SetCurrentValue(float value) = 0;
    [[nodiscard]] virtual float ValueAt(float progress) const = 0;
    [[nodiscard]] virtual int AnimatedProperty() const = 0;
    // The lists of the family (skin + weapons, or heads, bodies, weapons).
    virtual void CollectMaterials(const std::vector<engine::MaterialPtr>& weapons) = 0;
    // The properties set at the start, the sound and what else the start does.
    virtual void SetStartProperties() = 0;
    virtual void PlayClip(const engine::AudioClip& clip) = 0;
    virtual void AfterStart() {}

    void ListenRespawn(engine::Behaviour& owner);
    void StopListening();
    void BuildLists();
    void Begin(engine::GameObject* head, engine::GameObject* body);
    // Begin with the head and body of the hub's skin (this effect's hub when none is given).
    void BeginWithSkinOf(CharacterManager* characterManager);
    // One frame of a run.
    void Advance(float deltaTime);
    void End();
    // A death effect stopped early.
    void Stop();

    engine::Ref<engine::GameObject> m_Head, m_Body;
    std::vector<engine::MaterialPtr> m_WeaponMaterials;
    std::vector<engine::MaterialPtr> m_Materials;  // every material whose shader is swapped
    std::vector<engine::MaterialPtr> m_Animated;   // those whose property is written

private:
    engine::EventToken m_RespawnToken = 0;
};

class DissolveEffect : public ShaderEffect {
public:
    DissolveEffect();
    // Designer-set.
    engine::TexturePtr m_NoiseTexture;
    float m_Cutoff = 10;
    engine::Color m_EdgeColor{1, 1, 1, 1};
    std::vector<engine::Ref<engine::Transform>> m_Dettach;
    engine::Ref<engine::AudioSource> m_AudioSource;

protected:
    [[nodiscard]] float CurrentValue() const override { return m_Cutoff; }
    void SetCurrentValue(float value) override { m_Cutoff = value; }
    [[nodiscard]] int AnimatedProperty() const override { return m_CutoffId; }
    void CollectMaterials(const std::vector<engine::MaterialPtr>& weapons) override;
    void SetStartProperties() override;
    void PlayClip(const engine::AudioClip& clip) override;
    void AfterStart() override;

private:
    int m_CutoffId, m_NoiseTexId, m_EdgeColorId;
};

class FlashEffect : public ShaderEffect {
public:
    FlashEffect();
    // Designer-set.
    engine::Color m_Emission{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    float m_Dissolve = -2.45f;
    float m_Distortion = 0.002f;
    engine::Vector4 m_BodyDirection{};
    float m_NoiseSize = 10;

protected:
    [[nodiscard]] float CurrentValue() const override { return m_Dissolve; }
    void SetCurrentValue(float value) override { m_Dissolve = value; }
    [[nodiscard]] int AnimatedProperty() const override { return m_DissolveId; }
    void CollectMaterials(const std::vector<engine::MaterialPtr>& weapons) override;
    void SetStartProperties() override;
    void PlayClip(const engine::AudioClip& clip) override;

private:
    int m_DissolveId;
};

// A member of a family run by one of the effects above.
template <typename Family, typename Effect>
class ShaderEffectComponent : public Family, public Effect {
public:
    void OnEndAnimation(std::function<void()> onEnd) override { this->m_OnEnd = std::move(onEnd); }

protected:
    // Each time it is enabled: listens to the character's "OnRespawn" to build its lists.
    void OnEnable() override { this->ListenRespawn(*this); }
    // When disabled: stops listening.
    void OnDisable() override { this->StopListening(); }
    // Every frame: one step of a running effect.
    void Update() override;
};

// A death effect: started with the head and body it is handed; stopping it ends a run at once.
template <typename Effect>
class ShaderDeathAnimation : public ShaderEffectComponent<DeathAnimation, Effect> {
public:
    void StartAnimation(CharacterManager* /*characterManager*/, engine::GameObject* currentHead,
                        engine::GameObject* currentBody, engine::GameObject* /*currentWeapon*/) override {
        this->Begin(currentHead, currentBody);
    }
    void StopAnimation() override { this->Stop(); }
};

// A respawn effect: started with the head and body of the hub's skin.
template <typename Effect>
class ShaderRespawnAnimation : public ShaderEffectComponent<RespawnAnimation, Effect> {
public:
    void Initialize(CharacterManager* /*characterManager*/) override {}
    void StartAnimation(CharacterManager* characterManager) override { this->BeginWithSkinOf(characterManager); }
};

class DissolveDeathAnimation final : public ShaderDeathAnimation<DissolveEffect> {
protected:
    [[nodiscard]] float ValueAt(float progress) const override { return std::clamp(progress, 0.0f, 1.0f); }
};

class FlashDeathAnimation final : public ShaderDeathAnimation<FlashEffect> {
protected:
    [[nodiscard]] float ValueAt(float progress) const override { return 5 * std::clamp(progress, 0.0f, 1.0f); }
};

class DissolveRespawnAnimation final : public ShaderRespawnAnimation<DissolveEffect> {
protected:
    [[nodiscard]] float ValueAt(float progress) const override { return 1 - std::clamp(progress, 0.0f, 1.0f); }
};

class FlashRespawnAnimation final : public ShaderRespawnAnimation<FlashEffect> {
protected:
    [[nodiscard]] float ValueAt(float progress) const override { return 1 - std::clamp(progress, 0.0f, 1.0f); }
};

class StarSoftDeathAnimation final : public DeathAnimation {
public:
    static constexpr float kDuration = 3;
    // Designer-set.
    engine::Ref<engine::GameObject> m_Effects;

    void StartAnimation(CharacterManager* characterManager, engine::GameObject* currentHead,
                        engine::GameObject* currentBody, engine::GameObject* currentWeapon) override;
    void OnEndAnimation(std::function<void()> onEnd) override { m_OnEnd = std::move(onEnd); }
    // A pending end still comes.
    void StopAnimation() override {}

private:
    std::function<void()> m_OnEnd;
};

}  // namespace zk
