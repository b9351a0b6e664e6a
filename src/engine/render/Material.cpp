/*
 * Holds the material operations that need more than a table lookup: copying, validation, and edits
 * to keywords and tags.
 */
#include "engine/render/Material.hpp"

#include "engine/Log.hpp"

namespace engine {

MaterialPtr Material::Copy(std::string name) const {
    // The tables are duplicated, but the shader and textures in them are shared pointers, so both
    // materials refer to the same objects.
    auto copy = std::make_shared<Material>(*this);
    copy->m_Name = std::move(name);
    // Copying a renderer's per-instance material would otherwise carry that renderer's id along.
    copy->m_InstanceOf = 0;
    return copy;
}

int Material::MainColorId() {
    static const int id = Shader::PropertyToID("_Color");
    return id;
}

// Presence counts, not value: a texture set to nullptr still makes this true.
bool Material::HasProperty(int id) const {
    return m_Floats.count(id) || m_Colors.count(id) || m_Vectors.count(id) || m_Textures.count(id) ||
           m_TextureScales.count(id);
}

void Material::DisableKeyword(std::string_view keyword) {
    if (auto it = m_Keywords.find(keyword); it != m_Keywords.end()) m_Keywords.erase(it);
}

void Material::SetRenderQueue(int queue) {
    if (queue < kShaderRenderQueue || queue > kMaxRenderQueue) {
        Log::Error("[render] material '" + m_Name + "': render queue " + std::to_string(queue) +
                   " ignored (it must lie in -1..5000)");
        return;
    }
    m_RenderQueue = queue;
}

void Material::SetOverrideTag(std::string_view tag, std::string_view value) {
    if (value.empty()) m_Tags.erase(std::string(tag));
    else m_Tags[std::string(tag)] = std::string(value);
}

std::string Material::GetTag(std::string_view tag, std::string_view defaultValue) const {
    auto it = m_Tags.find(std::string(tag));
    return it != m_Tags.end() ? it->second : std::string(defaultValue);
}

}  // namespace engine
