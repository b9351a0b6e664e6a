/*
 * Builds, on one template root, the components behind a character's looks and hands each the
 * references it needs, so that far fewer have to be searched for at wake-up. The skin parts come
 * first because the team list at the end takes one of them, and each effect exists before the
 * driver that starts it. Nothing plays here: the drivers wait for events, and the team and layer
 * managers act once the character is enabled or spawned.
 */
#include "characters/effects/CharacterEffects.hpp"

#include <string>

#include "characters/effects/CharacterEffectDrivers.hpp"
#include "characters/effects/CharacterLayers.hpp"
#include "characters/effects/ShaderEffects.hpp"
#include "characters/skins/CharacterSkinManager.hpp"
#include "characters/skins/CharacterSlowMotion.hpp"
#include "content/Layers.hpp"
#include "engine/GameObject.hpp"
#include "engine/render/Outline.hpp"
#include "engine/render/Renderer.hpp"

namespace zk {

namespace {

constexpr const char* kModel = "Model";
constexpr const char* kSkinShader = "Standard";

// One skin part with its renderer and a material of its own.
engine::GameObject& SkinPart(engine::GameObject& parent, const std::string& name,
                             engine::Ref<engine::GameObject>& object, engine::Ref<engine::Renderer>& renderer) {
    // Each part gets a fresh material under its own name, so a shader swapped on the head leaves
    // the body's material alone.
    engine::GameObject& part = engine::GameObject::Create(name, &parent);
    auto& mesh = part.AddComponent<engine::SkinnedMeshRenderer>();
    mesh.SetSharedMaterials({engine::Material::Create(name, engine::Shader::Find(kSkinShader))});
    object = &part;
    renderer = &mesh;
    return part;
}

}  // namespace

void AttachCharacterEffects(engine::GameObject& root, bool isBot) {
    // A template without a "Model" child takes the parts straight on the root, which then also
    // stands in the layer list below.
    engine::Transform* found = root.GetTransform().Find(kModel);
    engine::GameObject* model = found ? &found->GetGameObject() : &root;
    auto& skin = root.AddComponent<CharacterSkinManager>();
    SkinPart(*model, "Head", skin.m_CurrentHead, skin.m_CurrentHeadRenderer);
    SkinPart(*model, "Body", skin.m_CurrentBody, skin.m_CurrentBodyRenderer);
    SkinPart(*model, "HeadMedium", skin.m_CurrentMediumHead, skin.m_CurrentMediumHeadRenderer);
    SkinPart(*model, "BodyMedium", skin.m_CurrentMediumBody, skin.m_CurrentMediumBodyRenderer);
    SkinPart(*model, "HeadLow", skin.m_CurrentLowHead, skin.m_CurrentLowHeadRenderer);
    SkinPart(*model, "BodyLow", skin.m_CurrentLowBody, skin.m_CurrentLowBodyRenderer);

    root.AddComponent<CharacterSlowMotion>();

    auto& death = root.AddComponent<DissolveDeathAnimation>();
    // Has to be set before the effect first starts, since starting gives this shader to every
    // collected material.
    death.m_FlashShader = engine::Shader::Find(kDissolveShader);
    auto& respawn = root.AddComponent<FlashRespawnAnimation>();
    respawn.m_FlashShader = engine::Shader::Find(kFlashShader);
    root.AddComponent<CharacterDeathEffect>().m_DeathAnimation = &death;
    root.AddComponent<CharacterRespawnAnimation>().m_RespawnAnimation = &respawn;

    auto& outline = root.AddComponent<engine::OutlineEffect>();
    // Off until a side is known: the layer manager leaves the outline alone on enable while its
    // m_CurrentLayer is still -1.
    outline.SetEnabled(false);
    auto& layers = root.AddComponent<NetworkCharacterLayerManager>();
    layers.m_EnemyOutline = &outline;
    layers.m_ObjectsToChangeLayer.emplace_back(model);

    auto& team = root.AddComponent<TeamLayerManager>();
    team.m_IsBot = isBot;
    team.m_GreenTeamLayer = content::kGreenTeamLayer;
    team.m_RedTeamLayer = content::kRedTeamLayer;
    team.m_InvisibleLayer = content::kInvisibleLayer;
    team.m_ListToChange.emplace_back(skin.m_CurrentBody);
}

}  // namespace zk
