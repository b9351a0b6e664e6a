#pragma once
// Shaders by name and material property ids. Headless, a shader is only its name: materials keep the one
// they were given so effects can swap it and put it back. Both registries are process-wide and thread-safe,
// so class-wide ids may be taken at static initialisation.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Shader {
public:
    // The shader of that name, made on first ask: one per name for the process.
    static std::shared_ptr<const Shader> Find(std::string_view name);
    // The id of a property name ("_Color", "_MainTex"): one per name for the process, never 0.
    static int PropertyToID(std::string_view name);

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    // Distinct per shader, in order of first ask, from 1.
    [[nodiscard]] int Id() const { return m_Id; }

    Shader(std::string name, int id) : m_Name(std::move(name)), m_Id(id) {}

private:
    std::string m_Name;
    int m_Id;
};

using ShaderPtr = std::shared_ptr<const Shader>;

}  // namespace engine
