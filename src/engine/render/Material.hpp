#pragma once
// A material as data: a shader, named properties (floats, colours, vectors, textures and their scales) by
// name or by Shader::PropertyToID id, shader keywords, a render queue and override tags. Materials are
// shared by std::shared_ptr: renderers hold them, effects remember them, and Copy makes a separate one.
//
//   auto glow = engine::Material::Create("Glow", engine::Shader::Find("Standard"));
//   glow->SetColor("_EmissionColor", {2, 2, 2, 2});
//   glow->SetOverrideTag("RenderType", "Transparent");
//   glow->EnableKeyword("_ALPHABLEND_ON");
//   glow->SetRenderQueue(3000);
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Math.hpp"
#include "engine/net/Texture2D.hpp"
#include "engine/render/Shader.hpp"

namespace engine {

class Material;
using MaterialPtr = std::shared_ptr<Material>;
using TexturePtr = std::shared_ptr<const Texture2D>;

class Material {
public:
    // The queue a material reports while it has none of its own: the shader's ("Geometry").
    static constexpr int kShaderRenderQueue = -1;
    static constexpr int kDefaultRenderQueue = 2000;
    static constexpr int kMaxRenderQueue = 5000;

    explicit Material(ShaderPtr shader = nullptr, std::string name = {})
        : m_Name(std::move(name)), m_Shader(std::move(shader)) {}
    static MaterialPtr Create(std::string name, ShaderPtr shader = nullptr) {
        return std::make_shared<Material>(std::move(shader), std::move(name));
    }
    // A separate material with everything this one has (shader, properties, keywords, queue, tags).
    [[nodiscard]] MaterialPtr Copy(std::string name) const;

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    [[nodiscard]] const ShaderPtr& GetShader() const { return m_Shader; }
    void SetShader(ShaderPtr shader) { m_Shader = std::move(shader); }

    // Each kind of value has its own table; reading one never set gives 0, clear, zero or nullptr (and a
    // texture scale of (1, 1)). Ints are floats, as shaders keep them.
    void SetFloat(int id, float value) { m_Floats[id] = value; }
    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    [[nodiscard]] float GetFloat(int id) const { return Get(m_Floats, id, 0.0f); }
    [[nodiscard]] float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    void SetInt(int id, int value) { SetFloat(id, static_cast<float>(value)); }
    void SetInt(std::string_view name, int value) { SetInt(Shader::PropertyToID(name), value); }
    [[nodiscard]] int GetInt(int id) const { return static_cast<int>(GetFloat(id)); }
    [[nodiscard]] int GetInt(std::string_view name) const { return GetInt(Shader::PropertyToID(name)); }

    void SetColor(int id, Color value) { m_Colors[id] = value; }
    void SetColor(std::string_view name, Color value) { SetColor(Shader::PropertyToID(name), value); }
    [[nodiscard]] Color GetColor(int id) const { return Get(m_Colors, id, Color::Clear()); }
    [[nodiscard]] Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
    // The main colour, "_Color".
    [[nodiscard]] Color MainColor() const { return GetColor(MainColorId()); }
    void SetMainColor(Color value) { SetColor(MainColorId(), value); }

    void SetVector(int id, Vector4 value) { m_Vectors[id] = value; }
    void SetVector(std::string_view name, Vector4 value) { SetVector(Shader::PropertyToID(name), value); }
    [[nodiscard]] Vector4 GetVector(int id) const { return Get(m_Vectors, id, Vector4::Zero()); }
    [[nodiscard]] Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }

    void SetTexture(int id, TexturePtr texture) { m_Textures[id] = std::move(texture); }
    void SetTexture(std::string_view name, TexturePtr texture) {
        SetTexture(Shader::PropertyToID(name), std::move(texture));
    }
    [[nodiscard]] TexturePtr GetTexture(int id) const { return Get(m_Textures, id, TexturePtr{}); }
    [[nodiscard]] TexturePtr GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
    void SetTextureScale(int id, Vector2 scale) { m_TextureScales[id] = scale; }
    void SetTextureScale(std::string_view name, Vector2 scale) { SetTextureScale(Shader::PropertyToID(name), scale); }
    [[nodiscard]] Vector2 GetTextureScale(int id) const { return Get(m_TextureScales, id, Vector2::One()); }
    [[nodiscard]] Vector2 GetTextureScale(std::string_view name) const {
        return GetTextureScale(Shader::PropertyToID(name));
    }

    // Whether any table holds a value under the property.
    [[nodiscard]] bool HasProperty(int id) const;
    [[nodiscard]] bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }

    void EnableKeyword(std::string_view keyword) { m_Keywords.emplace(keyword); }
    void DisableKeyword(std::string_view keyword);
    [[nodiscard]] bool IsKeywordEnabled(std::string_view keyword) const { return m_Keywords.count(keyword) != 0; }
    // The enabled keywords, sorted.
    [[nodiscard]] std::vector<std::string> ShaderKeywords() const { return {m_Keywords.begin(), m_Keywords.end()}; }

    // The material's own queue, or kDefaultRenderQueue while it has none.
    [[nodiscard]] int RenderQueue() const {
        return m_RenderQueue == kShaderRenderQueue ? kDefaultRenderQueue : m_RenderQueue;
    }
    // kShaderRenderQueue (-1) gives the shader's back; outside -1..5000 is an error line and changes nothing.
    void SetRenderQueue(int queue);

    // An empty value removes the override.
    void SetOverrideTag(std::string_view tag, std::string_view value);
    // The override of the tag ("RenderType"), else defaultValue.
    [[nodiscard]] std::string GetTag(std::string_view tag, std::string_view defaultValue = {}) const;

private:
    template <typename T>
    using Table = std::unordered_map<int, T>;
    template <typename T>
    static T Get(const Table<T>& table, int id, T fallback) {
        auto it = table.find(id);
        return it == table.end() ? fallback : it->second;
    }
    static int MainColorId();

    std::string m_Name;
    ShaderPtr m_Shader;
    Table<float> m_Floats;
    Table<Color> m_Colors;
    Table<Vector4> m_Vectors;
    Table<TexturePtr> m_Textures;
    Table<Vector2> m_TextureScales;
    std::set<std::string, std::less<>> m_Keywords;
    std::unordered_map<std::string, std::string> m_Tags;
    int m_RenderQueue = kShaderRenderQueue;
    // The renderer (its instance id) whose per-instance copy this is; 0 for a material of its own.
    std::uint64_t m_InstanceOf = 0;
    friend class Renderer;
};

}  // namespace engine
