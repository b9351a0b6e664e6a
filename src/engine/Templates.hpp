#pragma once
// Templates: registered object trees (a builder each) instantiated as a fresh copy at a pose,
// under a parent or as a root of the active scene, active or inactive as the builder left the root.
#include <functional>
#include <map>
#include <string>

#include "engine/Math.hpp"

namespace engine {

class GameObject;
class Scene;

using TemplateBuilder = std::function<void(GameObject& root)>;

// A designer-set reference to a registered template.
struct TemplateRef {
    std::string key;
    [[nodiscard]] bool IsSet() const { return !key.empty(); }
    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

struct InstantiateOptions {
    Vector3 position{};
    Quaternion rotation{};
    GameObject* parent = nullptr;
    // With a parent: false puts position and rotation in the parent's space.
    bool worldSpace = true;
    // false leaves the instance inactive whatever the template says.
    bool active = true;
};

class Templates {
public:
    void Register(const std::string& key, TemplateBuilder builder);
    [[nodiscard]] bool IsRegistered(const std::string& key) const;
    // nullptr (and an error line) when the key is not registered.
    GameObject* Instantiate(const std::string& key, const InstantiateOptions& options = {});
    GameObject* Instantiate(const TemplateRef& ref, const InstantiateOptions& options = {}) {
        return Instantiate(ref.key, options);
    }
    // Instantiates straight from a builder (addressable templates use this).
    static GameObject* InstantiateFrom(const std::string& name, const TemplateBuilder& builder,
                                       const InstantiateOptions& options);

private:
    std::map<std::string, TemplateBuilder> m_Builders;
};

}  // namespace engine
