/*
 * Makes a renderer's own material copies on demand and guards the line renderer's positions
 * against bad indices.
 */
#include "engine/render/Renderer.hpp"

#include <string>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

namespace engine {

// The copy is stamped with this renderer's id, so later reads find it and return the same one. An
// instance made by another renderer carries another id and is copied again, and a material in two
// slots gets two copies. Empty slots stay empty.
void Renderer::Instantiate(MaterialPtr& slot) const {
    if (!slot || slot->m_InstanceOf == InstanceId()) return;
    MaterialPtr copy = slot->Copy(slot->Name() + " (Instance)");
    copy->m_InstanceOf = InstanceId();
    slot = std::move(copy);
}

std::vector<MaterialPtr> Renderer::Materials() {
    for (MaterialPtr& slot : m_Materials) Instantiate(slot);
    return m_Materials;
}

MaterialPtr Renderer::GetMaterial() {
    if (m_Materials.empty()) return nullptr;
    Instantiate(m_Materials.front());
    return m_Materials.front();
}

void Renderer::SetMaterial(MaterialPtr material) {
    if (m_Materials.empty()) m_Materials.push_back(std::move(material));
    else m_Materials.front() = std::move(material);
}

// The index is unsigned, so a negative number passed in arrives as a huge one and is refused here
// too.
bool LineRenderer::HasPosition(std::size_t index) const {
    if (index < m_Positions.size()) return true;
    Log::Error("[render] line renderer '" + GetGameObject().Path() + "': position " + std::to_string(index) +
               " is past its " + std::to_string(m_Positions.size()) + " positions");
    return false;
}

void LineRenderer::SetPosition(std::size_t index, Vector3 position) {
    if (HasPosition(index)) m_Positions[index] = position;
}

Vector3 LineRenderer::GetPosition(std::size_t index) const {
    return HasPosition(index) ? m_Positions[index] : Vector3::Zero();
}

}  // namespace engine
