#pragma once
// Game objects: a name, tag, layer, active flag, a transform with parent and children, and components.
// A scene owns its root objects; an object owns its components and its children.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

class Scene;

class Transform final : public Component {
public:
    [[nodiscard]] Vector3 LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(Vector3 p) { m_LocalPosition = p; }
    [[nodiscard]] Quaternion LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(Quaternion q) { m_LocalRotation = q; }
    [[nodiscard]] Vector3 LocalScale() const { return m_LocalScale; }
    void SetLocalScale(Vector3 s) { m_LocalScale = s; }

    [[nodiscard]] Vector3 Position() const;
    void SetPosition(Vector3 p);
    [[nodiscard]] Quaternion Rotation() const;
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }

    [[nodiscard]] Transform* Parent() const;
    // Re-parents the object (nullptr: a root of its scene). With worldPositionStays the world pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] std::size_t ChildCount() const;
    [[nodiscard]] Transform* GetChild(std::size_t index) const;
    // Finds a descendant by a "/"-separated path of names.
    [[nodiscard]] Transform* Find(std::string_view path) const;
    [[nodiscard]] Transform& Root() const;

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
    [[nodiscard]] int Layer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }
    [[nodiscard]] bool CompareTag(std::string_view tag) const { return m_Tag == tag; }

    [[nodiscard]] bool ActiveSelf() const { return m_ActiveSelf; }
    [[nodiscard]] bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // The scene it belongs to; nullptr while a template is being built.
    [[nodiscard]] Scene* GetScene() const { return m_Scene; }
    [[nodiscard]] GameObject* Parent() const { return m_Parent; }
    [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& Children() const { return m_Children; }
    // "Root/Child/Grandchild".
    [[nodiscard]] std::string Path() const;

    template <typename T, typename... A>
    T& AddComponent(A&&... args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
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
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->m_Parent)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    // Calls the named message on every enabled behaviour of this object that registered it, in component
    // order; returns how many received it. With requireReceiver, none is an error line.
    int SendMessage(std::string_view name, const MessageArg& arg = {}, bool requireReceiver = false);

    // Finds an object by path in the loaded scenes ("Canvas/Panel/Button"); active objects only.
    static GameObject* Find(std::string_view path);

    // Lifecycle plumbing used by scenes, templates and the frame loop.
    [[nodiscard]] bool IsLive() const;
    void ActivateTree();
    void DeactivateTree();
    void NotifyDestroyTree();
    std::unique_ptr<GameObject> DetachChild(GameObject* child);
    void AdoptChild(std::unique_ptr<GameObject> child);
    void SetSceneRecursive(Scene* scene);
    std::unique_ptr<Component> DetachComponent(Component* component);

    // Use Create or Scene::CreateGameObject; public for the owners' make_unique.
    explicit GameObject(std::string name);

private:
    friend class Engine;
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
    bool m_Doomed = false;           // OnDestroy has gone out to the tree; freed at the end of the destroy pass
    bool m_TakingChildren = false;   // some children leave in the current destroy pass
    std::int64_t m_GraveSlot = -1;   // where the destroy pass keeps it until it is freed
    Scene* m_Scene = nullptr;
    GameObject* m_Parent = nullptr;
    Transform* m_Transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_Components;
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
T* Component::GetComponentInParent() const {
    return m_GameObject->GetComponentInParent<T>();
}

// Destroys an object or component at the end of the frame (after `delay` seconds of game time).
void Destroy(Object* object, float delay = 0.0f);
// Moves the root of this object to the persistent scene, which no single load unloads.
void DontDestroyOnLoad(GameObject& object);

}  // namespace engine
