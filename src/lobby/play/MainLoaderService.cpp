/*
 * Waits for the listed controllers to report themselves loaded, then fires the animator's load
 * trigger at the end of that frame. Awake subscribes to the shared event, Start prepares the
 * trigger's hash, and OnDestroy unsubscribes.
 */
#include "lobby/play/MainLoaderService.hpp"

#include <algorithm>

namespace zk {

void MainLoaderService::Awake() { Controller::OnControllerLoaded.Add(this, &MainLoaderService::OnControllerLoaded); }

void MainLoaderService::Start() { m_LoadAnimationHash = engine::Animator::StringToHash(kLoadTrigger); }

void MainLoaderService::OnDestroy() {
    Controller::OnControllerLoaded.Remove(this, &MainLoaderService::OnControllerLoaded);
}

void MainLoaderService::OnControllerLoaded(Controller& controller) {
    const bool listed = std::any_of(m_ControllersToAwait.begin(), m_ControllersToAwait.end(),
                                    [&controller](const engine::Ref<Controller>& c) { return c.Get() == &controller; });
    if (!listed) return;
    ++m_CurrentLoaded;
    // With three controllers listed, the third report from them starts the routine.
    if (m_CurrentLoaded >= static_cast<int>(m_ControllersToAwait.size()))
        StartRoutine(LoadMain(engine::Ref<MainLoaderService>(this)));
}

engine::Routine MainLoaderService::LoadMain(engine::Ref<MainLoaderService> self) {
    co_await engine::EndOfFrame{};
    // The service may be destroyed during the wait, so the reference is checked again.
    if (!self || !self->m_Animator) co_return;
    self->m_Animator->SetTrigger(self->m_LoadAnimationHash);
}

}  // namespace zk
