/*
 * Turns scene requests into queued operations and carries them out from the frame loop. Public
 * load and unload calls check what they can, then append to m_Pending; ProcessPending takes
 * entries in order and passes them to Activate or Unload, which both empty scenes through
 * DestroyScene. m_Scenes owns the ordinary scenes in load order, while the persistent scene is
 * held apart and so escapes searches, counts and unload requests. m_Unloading, m_Loading and
 * m_Active, tried in that order, choose the home of a new root object.
 */
#include "engine/SceneManager.hpp"

#include <algorithm>
#include <utility>

#include "engine/Log.hpp"

namespace engine {

SceneManager::SceneManager() : m_Persistent(std::make_unique<Scene>("DontDestroyOnLoad", 0)) {
    // The persistent scene never passes through Activate, so it is marked live here. Its handle 0
    // cannot clash, as m_NextHandle starts at 1.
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
    // The entry holds its own copy of the builder, so registering the name again does not change a
    // load already queued. A synchronous load has no operation, hence the null checks on p.op in
    // Activate.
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
    // Stores the handle, not the pointer, because an earlier queued operation may free the scene
    // first. If two unloads of handle 3 are queued, the second finds nothing and fails cleanly.
    m_Pending.push_back(Pending{Pending::Kind::Unload, scene.Name(), {}, LoadSceneMode::Additive, false,
                                scene.Handle(), false, op});
    return op;
}

bool SceneManager::SetActiveScene(Scene& scene) {
    auto it = std::find_if(m_Scenes.begin(), m_Scenes.end(), [&scene](const auto& s) { return s.get() == &scene; });
    // A scene is listed before its builder runs but is not live yet, so a builder cannot make its
    // own scene active. The persistent scene is refused because it is not in m_Scenes.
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

Scene* SceneManager::SceneForNewObjects() const {
    if (m_Unloading) return m_Unloading;
    if (m_Loading) return m_Loading;
    return m_Active;
}

Scene& SceneManager::SceneForNewRoot(std::string_view what) {
    if (Scene* scene = SceneForNewObjects()) return *scene;
    Log::Warning("[scenes] '" + std::string(what) +
                 "' was made before any scene was loaded: it goes to the persistent scene");
    return *m_Persistent;
}

Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= SceneCount()) return nullptr;
    return m_Scenes[static_cast<std::size_t>(index)].get();
}

// Names need not be unique: when a scene was loaded twice additively, the copy loaded first is
// returned.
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

// The persistent scene comes last, so FindObjectOfType prefers a match in an ordinary scene.
std::vector<Scene*> SceneManager::AllScenes() const {
    std::vector<Scene*> out = LoadedScenes();
    out.push_back(m_Persistent.get());
    return out;
}

void SceneManager::ProcessPending() {
    // Only what was asked for before this point: an operation asked for while these are carried out (from
    // an Awake, an OnEnable or a notice) waits for the next frame.
    for (std::size_t queued = m_Pending.size(); queued > 0 && !m_Pending.empty(); --queued) {
        // Taken off the queue before it runs, since callbacks may append to m_Pending meanwhile.
        Pending p = std::move(m_Pending.front());
        m_Pending.pop_front();
        if (p.kind == Pending::Kind::Unload) {
            auto it = std::find_if(m_Scenes.begin(), m_Scenes.end(),
                                   [&p](const auto& s) { return s->Handle() == p.sceneHandle; });
            if (it == m_Scenes.end()) {
                Log::Error("[scenes] cannot unload scene '" + p.name + "': it is not loaded");
                p.op->Fail("scene '" + p.name + "' is not loaded");
            } else if (m_Scenes.size() == 1) {
                // The count is taken when the entry runs, so order matters. With only A loaded, an
                // additive load of B followed by an unload of A succeeds; the reverse order
                // refuses the unload.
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
            // With the gate open, activation follows in this same pass. Otherwise the entry goes
            // back with loadedStep set, so this step is not repeated.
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
    // The new scene is the home of objects made from here on (in the unloaded scenes' unloaded notices,
    // its builder, its Awakes and OnEnables, and the notices of its load), though not yet listed.
    auto owned = std::make_unique<Scene>(p.name, m_NextHandle++);
    Scene* scene = owned.get();
    Scene* outer = std::exchange(m_Loading, scene);
    if (p.mode == LoadSceneMode::Single) {
        while (!m_Scenes.empty()) Unload(*m_Scenes.back());
    }
    // Listed only after the Single loop, which would otherwise unload the new scene too, and
    // before the builder, so lookups by name can find it.
    m_Scenes.push_back(std::move(owned));
    bool built = true;
    std::string error;
    try {
        p.builder(*scene);
    } catch (const std::exception& e) {
        built = false;
        error = "scene '" + p.name + "' failed to build: " + e.what();
    } catch (...) {
        built = false;
        error = "scene '" + p.name + "' failed to build";
    }
    if (!built) {
        // The waiting objects are taken out before the failed scene is destroyed, and woken after
        // m_Loading is restored and the scene erased, so roots they create do not land in it.
        Log::Error("[scenes] " + error);
        // Objects its builder moved to the persistent scene stay there, awake.
        auto kept = std::move(scene->m_WakeWithScene);
        scene->m_WakeWithScene.clear();
        m_Loading = outer;
        DestroyScene(*scene);
        std::erase_if(m_Scenes, [scene](const auto& s) { return s.get() == scene; });
        for (auto& ref : kept)
            if (GameObject* g = ref.Get(); g && g->IsLive()) g->ActivateTree();
        if (p.op) p.op->Fail(error);
        return false;
    }
    Log::Info("[scenes] loaded '" + p.name + "'" + (p.mode == LoadSceneMode::Additive ? " (additive)" : ""));
    scene->GoLive();
    // An additive load takes over as active scene only when there is none.
    if (!m_Active || p.mode == LoadSceneMode::Single) {
        Scene* previous = m_Active;
        m_Active = scene;
        ActiveSceneChanged.Invoke(previous, *scene);
    }
    SceneLoaded.Invoke(*scene, p.mode);
    m_Loading = outer;
    if (p.op) p.op->Finish();
    return true;
}

// m_Unloading covers just DestroyAll. During a Single load, objects made while an old scene is
// torn down join that scene, but those made in its SceneUnloaded notice join the new one.
void SceneManager::DestroyScene(Scene& scene) {
    Scene* outer = std::exchange(m_Unloading, &scene);
    scene.DestroyAll();
    m_Unloading = outer;
}

void SceneManager::Unload(Scene& scene) {
    bool wasActive = m_Active == &scene;
    if (wasActive) m_Active = nullptr;
    DestroyScene(scene);
    Log::Info("[scenes] unloaded '" + scene.Name() + "'");
    SceneUnloaded.Invoke(scene);
    // Frees the scene, so the log line and notice that use it must come first; the reference is
    // dead afterwards.
    std::erase_if(m_Scenes, [&scene](const auto& s) { return s.get() == &scene; });
    if (wasActive && !m_Scenes.empty()) {
        m_Active = m_Scenes.front().get();
        ActiveSceneChanged.Invoke(nullptr, *m_Active);
    }
}

// Unlike Unload, raises no scene notices and picks no new active scene. Scenes go in reverse load
// order, then the persistent scene's objects.
void SceneManager::UnloadAll() {
    m_Pending.clear();
    m_Active = nullptr;
    while (!m_Scenes.empty()) {
        DestroyScene(*m_Scenes.back());
        m_Scenes.pop_back();
    }
    DestroyScene(*m_Persistent);
}

}  // namespace engine
