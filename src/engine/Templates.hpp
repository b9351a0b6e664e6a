#pragma once
// Templates: registered object trees (a builder each) instantiated as a fresh copy at a pose, under a parent
// or as a root of the scene new objects go to, active or inactive as the builder left the root. An instance
// remembers its template, so a template object placed in a scene (the designer's row or card to copy) can be
// copied with engine::Instantiate(original).
#include <functional>
#include <map>
#include <memory>
#include <optional>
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

// What an instance was built from.
struct TemplateSource {
    std::string name;
    TemplateBuilder builder;
};

struct InstantiateOptions {
    // Unset: the pose the builder gave the root (in the parent's space when worldSpace is false).
    std::optional<Vector3> position;
    std::optional<Quaternion> rotation;
    GameObject* parent = nullptr;
    // Without a parent: a root of this scene rather than of the scene new objects go to.
    Scene* scene = nullptr;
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
    // At a world pose, as a root or under parent.
    GameObject* Instantiate(const std::string& key, Vector3 position, Quaternion rotation, GameObject* parent = nullptr);
    // Under parent, the template's own pose taken in the parent's space (or kept as a world pose).
    GameObject* Instantiate(const std::string& key, GameObject* parent, bool worldSpace = false);
    // Instantiates straight from a builder (addressable templates use this).
    static GameObject* InstantiateFrom(const std::string& name, const TemplateBuilder& builder,
                                       const InstantiateOptions& options);
    static GameObject* InstantiateFrom(const std::shared_ptr<const TemplateSource>& source,
                                       const InstantiateOptions& options);

private:
    std::map<std::string, std::shared_ptr<const TemplateSource>> m_Builders;
};

// A fresh copy of an object made from a template (registered, addressable, or nested in another template's
// builder), built again from that template: under the original's parent (or as a root of the original's
// scene) at the original's local position, rotation and scale, active as the original is, named as it is.
// nullptr and an error line for an object that was not made from a template.
GameObject* Instantiate(const GameObject& original);
// The same under `parent` (nullptr: a root of the scene new objects go to), at the original's world pose
// (worldPositionStays) or with its local pose taken in the new parent's space.
GameObject* Instantiate(const GameObject& original, GameObject* parent, bool worldPositionStays = true);

}  // namespace engine
