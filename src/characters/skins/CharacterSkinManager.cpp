/*
 * Gathers the renderers and materials of a character's head and body at three levels of detail, so
 * that effects can work on them as lists. Awake fills the combined list from the renderer fields
 * as they are set at creation. SetMaterials is a separate step that takes the renderers from the
 * skin objects again and rebuilds the head and body lists, leaving the combined list as it was.
 */
#include "characters/skins/CharacterSkinManager.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/render/Renderer.hpp"

namespace zk {

namespace {

void AppendShared(std::vector<engine::MaterialPtr>& out, const engine::Ref<engine::Renderer>& renderer) {
    // Begin and end come from two calls, so this relies on SharedMaterials returning the same
    // stored list both times.
    if (renderer) out.insert(out.end(), renderer->SharedMaterials().begin(), renderer->SharedMaterials().end());
}

engine::Renderer* RendererOf(const engine::Ref<engine::GameObject>& object) {
    return object ? object->GetComponent<engine::Renderer>() : nullptr;
}

}  // namespace

void CharacterSkinManager::Awake() {
    m_CurrentMaterials.clear();
    bool missing = false;
    for (const engine::Ref<engine::Renderer>* renderer :
         {&m_CurrentHeadRenderer, &m_CurrentBodyRenderer, &m_CurrentMediumHeadRenderer, &m_CurrentMediumBodyRenderer,
          &m_CurrentLowHeadRenderer, &m_CurrentLowBodyRenderer}) {
        // A missing renderer shortens the list instead of leaving a gap, so a material's index
        // alone does not tell which part it belongs to.
        if (!*renderer) {
            missing = true;
            continue;
        }
        // The list is kept in a local so that begin and end belong to the same vector.
        const std::vector<engine::MaterialPtr> own = (*renderer)->Materials();
        m_CurrentMaterials.insert(m_CurrentMaterials.end(), own.begin(), own.end());
    }
    if (missing)
        engine::Log::Error("[characters] " + GetGameObject().Name() +
                           ": a skin renderer is not set; its materials are left out of the effects");
}

std::vector<engine::GameObject*> CharacterSkinManager::CurrentHeads() const {
    // An unset part stays in the list as null, which keeps index 0 high, 1 medium and 2 low;
    // callers must check each entry.
    return {m_CurrentHead.Get(), m_CurrentMediumHead.Get(), m_CurrentLowHead.Get()};
}

std::vector<engine::GameObject*> CharacterSkinManager::CurrentBodys() const {
    return {m_CurrentBody.Get(), m_CurrentMediumBody.Get(), m_CurrentLowBody.Get()};
}

std::array<engine::Renderer*, 3> CharacterSkinManager::CurrentHeadsRenderer() const {
    return {m_CurrentHeadRenderer.Get(), m_CurrentMediumHeadRenderer.Get(), m_CurrentLowHeadRenderer.Get()};
}

std::array<engine::Renderer*, 3> CharacterSkinManager::CurrentBodysRenderer() const {
    return {m_CurrentBodyRenderer.Get(), m_CurrentMediumBodyRenderer.Get(), m_CurrentLowBodyRenderer.Get()};
}

void CharacterSkinManager::SetMaterials() {
    // The designer's renderer is overwritten even when the object is unset or has no renderer; the
    // field is then empty and adds no materials below.
    m_CurrentHeadRenderer = RendererOf(m_CurrentHead);
    m_CurrentBodyRenderer = RendererOf(m_CurrentBody);
    m_CurrentMediumHeadRenderer = RendererOf(m_CurrentMediumHead);
    m_CurrentMediumBodyRenderer = RendererOf(m_CurrentMediumBody);
    m_CurrentLowHeadRenderer = RendererOf(m_CurrentLowHead);
    m_CurrentLowBodyRenderer = RendererOf(m_CurrentLowBody);
    m_CurrentBodyMaterials.clear();
    m_CurrentHeadMaterials.clear();
    // Low comes before medium here, unlike in CurrentBodys: with one material per renderer, index
    // 1 is the low body's material.
    for (const auto* renderer : {&m_CurrentBodyRenderer, &m_CurrentLowBodyRenderer, &m_CurrentMediumBodyRenderer})
        AppendShared(m_CurrentBodyMaterials, *renderer);
    for (const auto* renderer : {&m_CurrentHeadRenderer, &m_CurrentLowHeadRenderer, &m_CurrentMediumHeadRenderer})
        AppendShared(m_CurrentHeadMaterials, *renderer);
}

}  // namespace zk
