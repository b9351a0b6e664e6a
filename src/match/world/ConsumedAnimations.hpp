#pragma once
// Effects a pick-up plays on its picker as it is taken. The heal effect: a flash object on the character,
// a copy of the heal material added to the character's renderers whose "_FresnelPower" runs from 0 to 1
// over m_AnimationDuration, a 3D sound bound to the character; at the end the flash goes and every renderer
// gets back the materials it had. Disabling the component ends a running effect at once.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/render/Material.hpp"

namespace engine {
class GameObject;
class Renderer;
class TemplateAsset;
}  // namespace engine

namespace zk {

class ConsumedInteractableAnimation : public engine::Behaviour {
public:
    virtual void StartAnimation(engine::GameObject& character) = 0;
};

class HealthConsumedInteractableAnimation final : public ConsumedInteractableAnimation {
public:
    static constexpr const char* kFresnelPower = "_FresnelPower";

    // --- Designer-set.
    engine::MaterialPtr m_HealthMaterial;
    std::shared_ptr<engine::TemplateAsset> m_FlashEffect;
    engine::Vector3 m_FlashEffectOffset{};
    engine::AudioClip m_AudioClip;
    float m_AnimationDuration = 1;
    std::vector<engine::Ref<engine::Renderer>> m_Renders;  // empty: the character's active renderers

    // --- State.
    float m_ElapsedTime = 0;
    engine::MaterialPtr m_HealthMaterialInstanced;
    engine::Ref<engine::GameObject> m_SpawnedFlashEffect;
    bool m_Ended = false;
    bool m_Started = false;
    engine::Ref<engine::GameObject> m_Character;
    std::string m_MaterialNameId;
    int m_FresnelPowerHash;
    std::map<const engine::Renderer*, std::vector<engine::MaterialPtr>> m_InitialMaterials;

    HealthConsumedInteractableAnimation();
    void StartAnimation(engine::GameObject& character) override;

protected:
    // Every frame while it runs: the material's power, then the end.
    void Update() override;
    // Disabled: a running effect ends at once.
    void OnDisable() override;

private:
    void FillRenders(engine::GameObject& character);
    void AddMaterial(engine::Renderer& renderer);
    void Restore(engine::Renderer& renderer);
    void End();
};

}  // namespace zk
