#pragma once
// Built-in scenes registered by name with a builder; single and additive loads and unloads,
// synchronous (carried out at the start of the next frame) or asynchronous. A load or unload asked for
// while one is being carried out waits for the next frame.
//
// Where a new root object goes (GameObject::Create, template instantiation): into the scene being unloaded
// while its objects are disabled and destroyed (it goes with that scene), else into the scene being loaded
// (from its builder until its loaded notice has been raised), else into the active scene. Only
// DontDestroyOnLoad moves an object to the persistent scene.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AsyncOperation.hpp"
#include "engine/Event.hpp"
#include "engine/Scene.hpp"

namespace engine {

enum class LoadSceneMode { Single, Additive };

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
public:
    SceneManager();
    ~SceneManager();

    void RegisterScene(const std::string& name, SceneBuilder builder);
    [[nodiscard]] bool IsRegistered(const std::string& name) const;

    // Queued; carried out at the start of the next frame. False (and an error line) when unknown.
    bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Never null: an unknown name gives an operation that has already failed.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads a scene from a builder that is not registered (addressable scenes use this).
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, SceneBuilder builder, LoadSceneMode mode);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene& scene);

    [[nodiscard]] Scene* GetActiveScene() const { return m_Active; }
    // The scene a new root object goes to (see above); nullptr when no scene is loaded.
    [[nodiscard]] Scene* SceneForNewObjects() const;
    // SceneForNewObjects, or the persistent scene (with a warning naming `what`) when no scene is loaded.
    Scene& SceneForNewRoot(std::string_view what);
    // True from the start of the scene's load until its loaded notice has been raised.
    [[nodiscard]] bool IsBeingLoaded(const Scene& scene) const { return m_Loading == &scene; }
    bool SetActiveScene(Scene& scene);
    // Loaded scenes in load order, without the persistent scene.
    [[nodiscard]] int SceneCount() const { return static_cast<int>(m_Scenes.size()); }
    [[nodiscard]] Scene* GetSceneAt(int index) const;
    [[nodiscard]] Scene* GetSceneByName(const std::string& name) const;
    [[nodiscard]] std::vector<Scene*> LoadedScenes() const;
    [[nodiscard]] Scene& PersistentScene() { return *m_Persistent; }

    // Every component of type T in the loaded scenes and the persistent scene.
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Scene* s : AllScenes())
            for (GameObject* root : s->RootObjects())
                for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        return out;
    }
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    // Loaded scenes and the persistent scene.
    [[nodiscard]] std::vector<Scene*> AllScenes() const;

    Event<Scene&, LoadSceneMode> SceneLoaded;
    Event<Scene&> SceneUnloaded;
    // previous (nullptr when it was unloaded or there was none), next.
    Event<Scene*, Scene&> ActiveSceneChanged;

    // Frame loop: carries out queued operations; returns after the first one that must wait.
    void ProcessPending();
    // Unloads everything (engine shutdown).
    void UnloadAll();

private:
    struct Pending {
        enum class Kind { Load, Unload } kind;
        std::string name;
        SceneBuilder builder;
        LoadSceneMode mode;
        bool synchronous;
        int sceneHandle;
        bool loadedStep;
        std::shared_ptr<AsyncOperation> op;
    };
    bool Activate(Pending& p);
    void Unload(Scene& scene);
    std::shared_ptr<AsyncOperation> FailedOperation(const std::string& error);
    void DestroyScene(Scene& scene);

    std::map<std::string, SceneBuilder> m_Builders;
    std::vector<std::unique_ptr<Scene>> m_Scenes;
    std::unique_ptr<Scene> m_Persistent;
    Scene* m_Active = nullptr;
    Scene* m_Loading = nullptr;
    Scene* m_Unloading = nullptr;
    std::deque<Pending> m_Pending;
    int m_NextHandle = 1;
};

}  // namespace engine
