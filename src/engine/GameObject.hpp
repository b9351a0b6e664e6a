#pragma once
// Game objects: a name, tag, layer, active flag, a transform with parent and children, and components.
// A scene owns its root objects; an object owns its components and its children.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

class Scene;
struct TemplateSource;

// Whose axes a rotation or translation is given in.
enum class Space { World, Self };

class Transform final : public Component {
public:
    [[nodiscard]] Vector3 LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(Vector3 p) { m_LocalPosition = p; }
    [[nodiscard]] Quaternion LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(Quaternion q) { m_LocalRotation = q; }
    [[nodiscard]] Vector3 LocalScale() const { return m_LocalScale; }
    void SetLocalScale(Vector3 s) { m_LocalScale = s; }
    // Euler angles in degrees, each read back in [0, 360).
    [[nodiscard]] Vector3 LocalEulerAngles() const { return m_LocalRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { m_LocalRotation = Quaternion::Euler(degrees); }

    [[nodiscard]] Vector3 Position() const;
    void SetPosition(Vector3 p);
    [[nodiscard]] Quaternion Rotation() const;
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }
    [[nodiscard]] Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // The product of the local scales up the chain (exact when no rotated parent scales unevenly).
    [[nodiscard]] Vector3 LossyScale() const;

    // The object's axes in world space (unit length).
    [[nodiscard]] Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    [[nodiscard]] Vector3 Right() const { return Rotation() * Vector3::Right(); }
    [[nodiscard]] Vector3 Up() const { return Rotation() * Vector3::Up(); }

    // Between this object's local space and world space: points take position, rotation and scale;
    // directions only rotation (their length is kept); vectors rotation and scale.
    [[nodiscard]] Vector3 TransformPoint(Vector3 point) const;
    [[nodiscard]] Vector3 InverseTransformPoint(Vector3 point) const;
    [[nodiscard]] Vector3 TransformDirection(Vector3 direction) const { return Rotation() * direction; }
    [[nodiscard]] Vector3 InverseTransformDirection(Vector3 direction) const {
        return Rotation().Inverse() * direction;
    }
    [[nodiscard]] Vector3 TransformVector(Vector3 vector) const;
    [[nodiscard]] Vector3 InverseTransformVector(Vector3 vector) const;

    // Turns the object so that its forward points at the world position and its up is as close to worldUp as
    // it can be; a target at the object's own position changes nothing.
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::Up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::Up()) { LookAt(target.Position(), worldUp); }
    // Rotates by Euler angles (z, then x, then y) about this object's axes (Self) or the world's.
    void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
    // Rotates by angle degrees about axis, given in this object's axes (Self) or the world's.
    void Rotate(Vector3 axis, float angleDegrees, Space relativeTo = Space::Self);
    // Moves by translation, given along this object's axes (Self, unscaled) or the world's.
    void Translate(Vector3 translation, Space relativeTo = Space::Self);

    [[nodiscard]] Transform* Parent() const;
    // Re-parents the object (nullptr: a root of its scene). With worldPositionStays the world pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] std::size_t ChildCount() const;
    [[nodiscard]] Transform* GetChild(std::size_t index) const;
    // Finds a descendant by a "/"-separated path of names.
    [[nodiscard]] Transform* Find(std::string_view path) const;
    [[nodiscard]] Transform& Root() const;

    // Place among the children of its parent (or among the roots of its scene), 0 first. SetSiblingIndex
    // clamps to the valid places and keeps the order of the others.
    [[nodiscard]] int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

private:
    friend class GameObject;
    Vector3 m_LocalPosition{};
    Quaternion m_LocalRotation{};
    Vector3 m_LocalScale = Vector3::One();
};

class GameObject final : public Object {
public:
    // A new active object: a root of the active scene, or a child of parent.
    static GameObject& Create(std::string name, GameObject* parent = nullptr);

    ~GameObject() override;

    [[nodiscard]] Transform& GetTransform() { return *m_Transform; }
    [[nodiscard]] const Transform& GetTransform() const { return *m_Transform; }

    [[nodiscard]] const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    [[nodiscard]] bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    // The layer, 0-31 (see Layers.hpp). A number outside that range is an error line and changes nothing.
    [[nodiscard]] int Layer() const { return m_Layer; }
    void SetLayer(int layer);
    // This object and every object below it, inactive ones included.
    void SetLayerRecursively(int layer);

    [[nodiscard]] bool ActiveSelf() const { return m_ActiveSelf; }
    [[nodiscard]] bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // The scene it belongs to; nullptr while a template is being built.
    [[nodiscard]] Scene* GetScene() const { return m_Scene; }
    [[nodiscard]] GameObject* Parent() const { return m_Parent; }
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& Children() const { return m_Children; }
    // "Root/Child/Grandchild".
    [[nodiscard]] std::string Path() const;
    // The template this object was instantiated from (the root of an instance); empty otherwise.
    [[nodiscard]] const std::shared_ptr<const TemplateSource>& TemplateOf() const { return m_Template; }

    template <typename T, typename... A>
    T& AddComponent(A&&... args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        if constexpr (std::is_base_of_v<Behaviour, T>) owned->Behaviour::m_Hooks = Behaviour::HooksOf<T>();
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    // The answer per type is remembered until the components change (added, marked for destruction, removed):
    // the per-frame lookups of characters and bots would otherwise walk the list through dynamic_cast each time.
    template <typename T>
    T* GetComponent() const {
        using U = std::remove_cv_t<T>;
        const void* key = LookupKey<U>();
        for (const auto& [type, found] : m_Lookups)
            if (type == key) return static_cast<U*>(found);
        U* answer = nullptr;
        for (const auto& c : m_Components)
            if (auto* t = dynamic_cast<U*>(c.get()); t && !c->IsDestroying()) {
                answer = t;
                break;
            }
        m_Lookups.emplace_back(key, answer);
        return answer;
    }
    // Forgets the remembered lookups; the engine calls it whenever the component list or a mark changes.
    void ForgetLookups() const { m_Lookups.clear(); }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only with includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : m_Children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // This object first, then up the parents; inactive objects only with includeInactive.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* g = this; g; g = g->m_Parent) {
            if (!includeInactive && !g->ActiveInHierarchy()) continue;
            if (T* t = g->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const GameObject* g = this; g; g = g->m_Parent) {
            if (!includeInactive && !g->ActiveInHierarchy()) continue;
            for (T* t : g->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    // Calls the named message on every enabled behaviour of this object that registered it, in component
    // order; returns how many received it. With requireReceiver, none is an error line.
    int SendMessage(std::string_view name, const MessageArg& arg = {}, bool requireReceiver = false);

    // Finds an object by path in the loaded scenes ("Canvas/Panel/Button"); active objects only.
    static GameObject* Find(std::string_view path);
    // The first / every active object with this tag, in the loaded scenes (in load order) and then the
    // persistent scene, each depth first; objects being destroyed are left out.
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Lifecycle plumbing used by scenes, templates and the frame loop.
    [[nodiscard]] bool IsLive() const;
    void ActivateTree();
    void DeactivateTree();
    void NotifyDestroyTree();
    std::unique_ptr<GameObject> DetachChild(GameObject* child);
    void AdoptChild(std::unique_ptr<GameObject> child);
    // The list this object is kept in: its parent's children, or its scene's roots (nullptr when neither).
    [[nodiscard]] std::vector<std::unique_ptr<GameObject>>* SiblingList() const;
    void SetSceneRecursive(Scene* scene);
    std::unique_ptr<Component> DetachComponent(Component* component);

    // Use Create or Scene::CreateGameObject; public for the owners' make_unique.
    explicit GameObject(std::string name);

private:
    friend class Engine;
    friend class Templates;
    template <typename U>
    static const void* LookupKey() {
        static const char key = 0;
        return &key;
    }
    void Attach(std::unique_ptr<Component> component);
    // Moves the objects of `list` that the engine marked with a grave slot into that slot of `graveyard`,
    // keeping the order of the rest: one walk of the list for any number of them.
    static void TakeMarked(std::vector<std::unique_ptr<GameObject>>& list,
                           std::vector<std::unique_ptr<GameObject>>& graveyard);
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (const auto& child : m_Children) child->CollectInChildren(out, includeInactive);
    }

    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_Doomed = false;          // OnDestroy has gone out to the tree; freed at the end of the destroy pass
    bool m_TakingChildren = false;  // some children leave in the current destroy pass
    std::int64_t m_GraveSlot = -1;  // where the destroy pass keeps it until it is freed
    std::shared_ptr<const TemplateSource> m_Template;
    Scene* m_Scene = nullptr;
    GameObject* m_Parent = nullptr;
    Transform* m_Transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_Components;
    mutable std::vector<std::pair<const void*, void*>> m_Lookups;  // type key -> the GetComponent answer
    std::vector<std::unique_ptr<GameObject>> m_Children;
};

template <typename T>
T* Component::GetComponent() const {
    return m_GameObject->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_GameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return m_GameObject->GetComponentInParent<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_GameObject->GetComponentsInChildren<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInParent(bool includeInactive) const {
    return m_GameObject->GetComponentsInParent<T>(includeInactive);
}

// The names of an object path ("Canvas/Panel/Play"), empty segments left out.
std::vector<std::string_view> SplitObjectPath(std::string_view path);

// Destroys an object or component at the end of the frame (after `delay` seconds of game time).
void Destroy(Object* object, float delay = 0.0f);
// Moves the root of this object to the persistent scene, which no single load unloads.
void DontDestroyOnLoad(GameObject& object);

}  // namespace engine
