#pragma once
// A loaded scene: a name, a handle and its root objects.
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"

namespace engine {

class Scene {
public:
    Scene(std::string name, int handle) : m_Name(std::move(name)), m_Handle(handle) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] int Handle() const { return m_Handle; }
    // True from the end of its load until its unload starts; objects get lifecycle calls only then.
    [[nodiscard]] bool IsLoaded() const { return m_Live; }
    [[nodiscard]] bool IsPersistent() const { return m_Persistent; }

    GameObject& CreateGameObject(std::string name);
    [[nodiscard]] std::vector<GameObject*> RootObjects() const;
    [[nodiscard]] std::size_t RootCount() const { return m_Roots.size(); }

    // Plumbing for the scene manager and game objects.
    void AdoptRoot(std::unique_ptr<GameObject> root);
    std::unique_ptr<GameObject> DetachRoot(GameObject* root);
    // An object moved to the persistent scene while this one was being built wakes when this one does.
    void WakeWithScene(GameObject& root);
    void GoLive();
    void DestroyAll();

private:
    friend class SceneManager;
    friend class Engine;
    friend class GameObject;
    std::string m_Name;
    int m_Handle;
    bool m_Live = false;
    bool m_Persistent = false;
    bool m_TakingRoots = false;  // some roots leave in the current destroy pass
    std::vector<std::unique_ptr<GameObject>> m_Roots;
    std::vector<Ref<GameObject>> m_WakeWithScene;
};

}  // namespace engine
