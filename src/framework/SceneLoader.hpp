#pragma once
// The scene component through which the game changes scenes: built-in scenes by name, addressable scenes by
// key, and room-wide loads (SceneLoaderNetwork), each optionally behind the transition cover (an animator whose
// trigger "Start" plays the closing animation and whose entry state plays the reveal). When a scene opens, the
// loader holds the cover's reveal until the listed widgets have announced themselves loaded.
//
//   loader.m_Transition = &coverAnimator;        // scene builder
//   loader.m_WaitTimeTransition = 0.5f;
//   loader.m_WithTransition = true;
//   loader.m_ControllersToAwait = {&profileWidget, &walletWidget};
//   m_SceneLoader->LoadAddressable("Main");       // game code: cover, closing animation, then the load
#include <string>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/SceneManager.hpp"
#include "engine/assets/AsyncOperationHandle.hpp"
#include "engine/assets/SceneInstance.hpp"
#include "engine/media/Animator.hpp"
#include "framework/Controller.hpp"
#include "framework/Core.hpp"

namespace zk {

class SceneLoader : public Core {
public:
    // Designer-set.
    engine::Ref<engine::Animator> m_Transition;  // the cover; may be empty
    float m_WaitTimeTransition = 0.0f;            // seconds of game time the closing animation gets
    bool m_WithTransition = false;                // Load, LoadAddressable(name) and LoadNetwork play it first
    bool m_ReloadData = false;                    // Load and LoadAddressable only show the cover
    bool m_AwakeAnimation = false;                // the cover's animator runs from the start
    std::vector<engine::Ref<Controller>> m_ControllersToAwait;

    static constexpr int kAddressablePriority = 100;
    static constexpr const char* kStartTrigger = "Start";

    // A built-in scene, replacing the loaded ones.
    void Load(const std::string& name);
    // An addressable scene, single and activated; m_WithTransition (or `transition`) decides the closing animation.
    void LoadAddressable(const std::string& name);
    void LoadAddressable(const std::string& name, bool transition);
    // No cover: the load's handle, which the caller awaits (and activates later when it passed false).
    engine::AsyncOperationHandle<engine::SceneInstance> LoadAddressableNoTransition(const std::string& name,
                                                                                     engine::LoadSceneMode loadSceneMode,
                                                                                     bool activateOnLoad);
    // No cover: runs TransitionAddressableStatic on this component.
    void LoadAddressableNormal(const std::string& scene);
    // Loads the addressable scene (single, activated) and ends once the load has finished; for components
    // that have no loader.
    static engine::Routine TransitionAddressableStatic(std::string scene);
    // A room-wide load. With m_WithTransition: after the closing animation, as a single activated scene (the
    // mode and activation arguments are not used then). m_ReloadData is not consulted.
    void LoadNetwork(const std::string& name, bool addressable, engine::LoadSceneMode loadSceneMode,
                     bool activateOnLoad);
    void HasTransition(bool trans) { m_WithTransition = trans; }

    // Whether the loader listens to the widgets' loaded announcements.
    [[nodiscard]] bool IsAwaitingControllers() const { return m_AwaitingControllers; }

protected:
    // Each time the loader is enabled: listens for the listed widgets (from the first enable on, so that a
    // widget filled before this loader's Start still counts).
    void OnEnable() override;
    // Once, before the first update: freezes the cover until the listed widgets have announced, or hides it.
    void Start() override;
    // When disabled or destroyed: stops listening.
    void OnDisable() override;

private:
    enum class LoadKind { BuiltIn, Addressable, Network, NetworkAddressable };

    void ShowCover();
    void Listen();
    void StopListening();
    void OnControllerLoaded(Controller& controller);
    // Starts the load itself; for addressable loads, the handle.
    static engine::AsyncOperationHandle<engine::SceneInstance> StartLoad(LoadKind kind, const std::string& name);
    static engine::Routine CloseAndLoad(engine::Ref<SceneLoader> self, LoadKind kind, std::string name);

    bool m_AwaitingControllers = false;
    bool m_Listening = false;
    bool m_Started = false;
};

}  // namespace zk
