/*
 * Changes scenes either directly or through the CloseAndLoad routine, which triggers the cover's
 * closing animation, waits, and only then starts the load. The same cover serves the opening of a
 * scene: Start freezes or hides it, and OnControllerLoaded lets it play once the list of awaited
 * widgets has run empty. Listening begins in OnEnable, ahead of Start, and ends in OnDisable, with
 * m_Listening keeping the two paired. Without a cover the loads still run, just with nothing to
 * show or wait for.
 */
#include "framework/SceneLoader.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/assets/Addressables.hpp"
#include "framework/SceneLoaderNetwork.hpp"

namespace zk {

void SceneLoader::Load(const std::string& name) {
    ShowCover();
    // Tested after ShowCover, so in this mode the cover still comes up although no scene is
    // requested.
    if (m_ReloadData) return;
    if (m_WithTransition) StartRoutine(CloseAndLoad(engine::Ref<SceneLoader>(this), LoadKind::BuiltIn, name));
    else StartLoad(LoadKind::BuiltIn, name);
}

void SceneLoader::LoadAddressable(const std::string& name) { LoadAddressable(name, m_WithTransition); }

void SceneLoader::LoadAddressable(const std::string& name, bool transition) {
    ShowCover();
    if (m_ReloadData) return;
    if (transition) StartRoutine(CloseAndLoad(engine::Ref<SceneLoader>(this), LoadKind::Addressable, name));
    else StartLoad(LoadKind::Addressable, name);
}

engine::AsyncOperationHandle<engine::SceneInstance> SceneLoader::LoadAddressableNoTransition(
    const std::string& name, engine::LoadSceneMode loadSceneMode, bool activateOnLoad) {
    // Neither m_ReloadData nor m_WithTransition is consulted here, and the caller's mode and
    // activation go through unchanged.
    return engine::Addressables::LoadSceneAsync(name, loadSceneMode, activateOnLoad, kAddressablePriority);
}

void SceneLoader::LoadAddressableNormal(const std::string& scene) { StartRoutine(TransitionAddressableStatic(scene)); }

// The key is taken by value because the routine runs on after the caller has returned; a reference
// could dangle once the first co_await suspends.
engine::Routine SceneLoader::TransitionAddressableStatic(std::string scene) {
    auto handle = engine::Addressables::LoadSceneAsync(scene, engine::LoadSceneMode::Single, true, kAddressablePriority);
    while (!handle.IsDone()) co_await engine::NextFrame{};
}

void SceneLoader::LoadNetwork(const std::string& name, bool addressable, engine::LoadSceneMode loadSceneMode,
                              bool activateOnLoad) {
    ShowCover();
    const LoadKind kind = addressable ? LoadKind::NetworkAddressable : LoadKind::Network;
    if (m_WithTransition) {
        StartRoutine(CloseAndLoad(engine::Ref<SceneLoader>(this), kind, name));
    } else if (addressable) {
        SceneLoaderNetwork::Current().LoadLevelAddressable(name, loadSceneMode, activateOnLoad);
    } else {
        SceneLoaderNetwork::Current().LoadLevel(name);
    }
}

// Only the Addressable kind yields a handle tied to a load. The other kinds fall through to an
// empty one, so a caller must check the kind before waiting on the result.
engine::AsyncOperationHandle<engine::SceneInstance> SceneLoader::StartLoad(LoadKind kind, const std::string& name) {
    switch (kind) {
        case LoadKind::BuiltIn:
            engine::Scenes().LoadScene(name, engine::LoadSceneMode::Single);
            break;
        case LoadKind::Addressable:
            return engine::Addressables::LoadSceneAsync(name, engine::LoadSceneMode::Single, true, kAddressablePriority);
        case LoadKind::Network:
            SceneLoaderNetwork::Current().LoadLevel(name);
            break;
        case LoadKind::NetworkAddressable:
            // The closing animation's road: always a single, activated scene.
            SceneLoaderNetwork::Current().LoadLevelAddressable(name, engine::LoadSceneMode::Single, true);
            break;
    }
    return {};
}

// Static, with a Ref in place of `this`, so that the routine can test whether the loader still
// exists each time it resumes. The name is a copy for the same reason: the caller's string may be
// gone by then.
engine::Routine SceneLoader::CloseAndLoad(engine::Ref<SceneLoader> self, LoadKind kind, std::string name) {
    if (!self) co_return;
    if (engine::Animator* cover = self->m_Transition.Get()) {
        cover->SetTrigger(kStartTrigger);
        const float wait = self->m_WaitTimeTransition;
        co_await engine::WaitSeconds{wait};
        // The loader can be destroyed during the wait; in that case the load is dropped.
        if (!self) co_return;
    }
    auto handle = StartLoad(kind, name);
    // The other kinds have no handle to wait on, so the routine ends as soon as their load has
    // been requested.
    if (kind != LoadKind::Addressable) co_return;
    while (!handle.IsDone()) co_await engine::NextFrame{};
}

void SceneLoader::ShowCover() {
    engine::Animator* cover = m_Transition.Get();
    if (!cover) return;
    // Undoes both ways in which Start puts the cover away: a disabled animator and an inactive
    // object.
    cover->SetEnabled(true);
    cover->GetGameObject().SetActive(true);
}

void SceneLoader::OnEnable() {
    // The list is consulted here only before Start. Afterwards the flag alone decides, so a loader
    // that is switched off and on again resumes listening even if its list has emptied meanwhile.
    if (!m_Started && !m_ControllersToAwait.empty()) m_AwaitingControllers = true;
    if (m_AwaitingControllers) Listen();
}

void SceneLoader::Start() {
    m_Started = true;
    // Fields set after the loader was enabled (a loader added at run time) are seen here.
    if (!m_AwaitingControllers && !m_ControllersToAwait.empty()) {
        m_AwaitingControllers = true;
        Listen();
    }
    engine::Animator* cover = m_Transition.Get();
    if (m_AwaitingControllers) {
        // Frozen over the scene until the last listed widget announces; when all of them did before this
        // Start, the reveal is already under way.
        if (cover && !m_ControllersToAwait.empty()) cover->SetEnabled(false);
    } else if (!m_AwakeAnimation && cover) {
        // Nothing to wait for and no opening animation wanted: the cover is put away until
        // ShowCover brings it back for the next load.
        cover->SetEnabled(false);
        cover->GetGameObject().SetActive(false);
    }
}

void SceneLoader::OnDisable() { StopListening(); }

void SceneLoader::Listen() {
    // Guards against a second subscription, since both OnEnable and Start can get here.
    if (m_Listening) return;
    Controller::OnControllerLoaded.Add(this, &SceneLoader::OnControllerLoaded);
    m_Listening = true;
}

void SceneLoader::StopListening() {
    if (!m_Listening) return;
    Controller::OnControllerLoaded.Remove(this, &SceneLoader::OnControllerLoaded);
    m_Listening = false;
}

void SceneLoader::OnControllerLoaded(Controller& controller) {
    auto it = std::find_if(m_ControllersToAwait.begin(), m_ControllersToAwait.end(),
                           [&controller](const engine::Ref<Controller>& listed) { return listed.Get() == &controller; });
    // The list doubles as the countdown. With two widgets listed, the first announcement leaves
    // one entry and returns below; the second empties the list and starts the reveal. Widgets that
    // are not listed remove nothing.
    if (it != m_ControllersToAwait.end()) m_ControllersToAwait.erase(it);
    if (!m_ControllersToAwait.empty()) return;
    // The reveal: the cover's entry state plays once its animator is enabled again.
    if (engine::Animator* cover = m_Transition.Get()) cover->SetEnabled(true);
}

}  // namespace zk
