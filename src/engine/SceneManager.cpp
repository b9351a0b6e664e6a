#include "engine/SceneManager.hpp"

#include <algorithm>

#include "engine/Log.hpp"

namespace engine {

SceneManager::SceneManager() : m_Persistent(std::make_unique<Scene>("DontDestroyOnLoad", 0)) {
    m_Persistent->m_Persistent = true;
    m_Persistent->m_Live = true;
}

SceneManager::~SceneManager() = default;

void SceneManager::RegisterScene(const std::string& name, SceneBuilder builder) {
    m_Builders[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) const { return m_Builders.count(name) != 0; }

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    auto it = m_Builders.find(name);
    if (it == m_Builders.end()) {
        Log::Error("[scenes] cannot load scene '" + name + "': no such scene is registered");
        return false;
    }
    m_Pending.push_back(Pending{Pending::Kind::Load, name, it->second, mode, true, 0, false, nullptr});
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::FailedOperation(const std::string& error) {
    Log::Error("[scenes] " + error);
    auto op = std::make_shared<AsyncOperation>();
    op->Fail(error);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto it = m_Builders.find(name);
    if (it == m_Builders.end()) return FailedOperation("cannot load scene '" + name + "': no such scene is registered");
    return LoadSceneAsync(name, it->second, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, SceneBuilder builder,
                                                             LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    m_Pending.push_back(Pending{Pending::Kind::Load, name, std::move(builder), mode, false, 0, false, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    Scene* scene = GetSceneByName(name);
    if (!scene) return FailedOperation("cannot unload scene '" + name + "': it is not loaded");
    return UnloadSceneAsync(*scene);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene& scene) {
    if (&scene == m_Persistent.get()) return FailedOperation("the persistent scene cannot be unloaded");
    auto op = std::make_shared<AsyncOperation>();
    m_Pending.push_back(Pending{Pending::Kind::Unload, scene.Name(), {}, LoadSceneMode::Additive, false,
                                scene.Handle(), false, op});
    return op;
}

bool SceneManager::SetActiveScene(Scene& scene) {
    auto it = std::find_if(m_Scenes.begin(), m_Scenes.end(), [&scene](const auto& s) { return s.get() == &scene; });
    if (it == m_Scenes.end() || !scene.IsLoaded()) {
        Log::Error("[scenes] cannot make '" + scene.Name() + "' the active scene: it is not loaded");
        return false;
    }
    if (m_Active == &scene) return true;
    Scene* previous = m_Active;
    m_Active = &scene;
    ActiveSceneChanged.Invoke(previous, scene);
    return true;
}

Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= SceneCount()) return nullptr;
    return m_Scenes[static_cast<std::size_t>(index)].get();
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (const auto& s : m_Scenes)
        if (s->Name() == name) return s.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : m_Scenes) out.push_back(s.get());
    return out;
}

std::vector<Scene*> SceneManager::AllScenes() const {
    std::vector<Scene*> out = LoadedScenes();
    out.push_back(m_Persistent.get());
    return out;
}

void SceneManager::ProcessPending() {
    while (!m_Pending.empty()) {
        Pending p = std::move(m_Pending.front());
        m_Pending.pop_front();
        if (p.kind == Pending::Kind::Unload) {
            auto it = std::find_if(m_Scenes.begin(), m_Scenes.end(),
                                   [&p](const auto& s) { return s->Handle() == p.sceneHandle; });
            if (it == m_Scenes.end()) {
                Log::Error("[scenes] cannot unload scene '" + p.name + "': it is not loaded");
                p.op->Fail("scene '" + p.name + "' is not loaded");
            } else if (m_Scenes.size() == 1) {
                Log::Error("[scenes] cannot unload scene '" + p.name + "': it is the last loaded scene");
                p.op->Fail("scene '" + p.name + "' is the last loaded scene");
            } else {
                Unload(**it);
                p.op->Finish();
            }
            continue;
        }
        if (!p.synchronous && !p.loadedStep) {
            // The content is ready one frame after the request; activation waits for the gate.
            p.loadedStep = true;
            p.op->SetProgress(0.9f);
        }
        if (!p.synchronous && !p.op->AllowSceneActivation()) {
            // Later operations wait behind this one, as they would behind a load in progress.
            m_Pending.push_front(std::move(p));
            return;
        }
        Activate(p);
    }
}

bool SceneManager::Activate(Pending& p) {
    if (p.mode == LoadSceneMode::Single) {
        while (!m_Scenes.empty()) Unload(*m_Scenes.back());
    }
    auto owned = std::make_unique<Scene>(p.name, m_NextHandle++);
    Scene* scene = owned.get();
    m_Scenes.push_back(std::move(owned));
    try {
        p.builder(*scene);
    } catch (const std::exception& e) {
        std::string error = "scene '" + p.name + "' failed to build: " + e.what();
        Log::Error("[scenes] " + error);
        scene->DestroyAll();
        m_Scenes.pop_back();
        if (p.op) p.op->Fail(error);
        return false;
    }
    Log::Info("[scenes] loaded '" + p.name + "'" + (p.mode == LoadSceneMode::Additive ? " (additive)" : ""));
    scene->GoLive();
    if (!m_Active || p.mode == LoadSceneMode::Single) {
        Scene* previous = m_Active;
        m_Active = scene;
        ActiveSceneChanged.Invoke(previous, *scene);
    }
    SceneLoaded.Invoke(*scene, p.mode);
    if (p.op) p.op->Finish();
    return true;
}

void SceneManager::Unload(Scene& scene) {
    bool wasActive = m_Active == &scene;
    if (wasActive) m_Active = nullptr;
    scene.DestroyAll();
    Log::Info("[scenes] unloaded '" + scene.Name() + "'");
    SceneUnloaded.Invoke(scene);
    std::erase_if(m_Scenes, [&scene](const auto& s) { return s.get() == &scene; });
    if (wasActive && !m_Scenes.empty()) {
        m_Active = m_Scenes.front().get();
        ActiveSceneChanged.Invoke(nullptr, *m_Active);
    }
}

void SceneManager::UnloadAll() {
    m_Pending.clear();
    m_Active = nullptr;
    while (!m_Scenes.empty()) {
        m_Scenes.back()->DestroyAll();
        m_Scenes.pop_back();
    }
    m_Persistent->DestroyAll();
}

}  // namespace engine
