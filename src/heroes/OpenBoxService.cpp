/*
 * Runs a box opening from the backend request to the view. Begin does the checks and sends the
 * request, and once the answer is there EndLoading and Show finish the job; the task form and the
 * routine form share these three steps and differ only in how they wait. Taps arrive separately
 * through BoxController::OnOpen, between Awake and OnDestroy.
 */
#include "heroes/OpenBoxService.hpp"

#include <memory>
#include <utility>

#include "backend/RepositorySupport.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "framework/SingleInstance.hpp"

namespace zk {

void OpenBoxService::Awake() { m_OpenToken = BoxController::OnOpen.Add(this, &OpenBoxService::OnBoxTapped); }

void OpenBoxService::Start() { KeepLiveInstance(Instance, *this); }

void OpenBoxService::OnDestroy() {
    // The event is static and outlives this object, so the handler has to be removed before the
    // object is gone.
    BoxController::OnOpen.Remove(m_OpenToken);
    m_OpenToken = 0;
}

void OpenBoxService::OnBoxTapped() {
    // Entries that are unset or already destroyed give null from Get and are skipped.
    for (const engine::Ref<engine::GameObject>& object : m_DisableOnOpen)
        if (engine::GameObject* hidden = object.Get()) hidden->SetActive(false);
}

engine::Task<std::shared_ptr<Zentrik::BoxRewards>> OpenBoxService::Begin(std::int32_t boxId) {
    BoxOpenerController& view = RequireReference(m_BoxOpenerController, "OpenBoxService.m_BoxOpenerController");
    // The models are designer data: a box the view cannot show is not opened, so it stays with the player.
    if (!view.FindBox(boxId)) throw MissingBoxModel(boxId);
    DependencyInjector& injector = RequireReference(m_DependencyInjector, "OpenBoxService.m_DependencyInjector");
    Zentrik::BoxOpener& opener = injector.Require<Zentrik::BoxOpener>();
    // Reached only after the model, injector and opener have been found, so a wiring fault leaves
    // the view inactive and the loading container hidden.
    view.Activate();
    if (engine::GameObject* loading = m_LoadingContainer.Get()) loading->SetActive(true);
    return opener.Execute(boxId);
}

void OpenBoxService::EndLoading() {
    if (engine::GameObject* loading = m_LoadingContainer.Get()) loading->SetActive(false);
}

void OpenBoxService::Show(std::int32_t boxId, const std::shared_ptr<Zentrik::BoxRewards>& rewards) {
    RequireReference(m_BoxOpenerController, "OpenBoxService.m_BoxOpenerController")
        .Initialize(std::make_shared<Zentrik::BoxOpenerParams>(boxId, rewards));
    // Raised before the store below, so a handler running inside Invoke still finds the previous
    // opening's prizes in the shared data.
    OnBoxOpened.Invoke();
    // Every item, skins included, for the prize collectors; each opening replaces the list.
    SharedData<Zentrik::PooledPrizes>::Instance().Store(SharedDataKeys::PooledPrizes,
                                                        std::make_shared<Zentrik::PooledPrizes>(rewards->Rewards));
}

engine::Task<void> OpenBoxService::Execute(std::int32_t boxId) {
    return Open(engine::Ref<OpenBoxService>(this), boxId);
}

// Static, with a Ref in place of this, because the coroutine can outlive the component; the Ref
// tests false once the service is destroyed.
engine::Task<void> OpenBoxService::Open(engine::Ref<OpenBoxService> self, std::int32_t boxId) {
    engine::Task<std::shared_ptr<Zentrik::BoxRewards>> request = self->Begin(boxId);
    std::shared_ptr<Zentrik::BoxRewards> rewards = co_await request;
    // The lobby went away while the backend worked: nothing is left to show the box on.
    if (!self) co_return;
    self->EndLoading();
    self->Show(boxId, rewards);
}

engine::Routine OpenBoxService::ExecuteRoutine(std::int32_t boxId) {
    engine::Task<std::shared_ptr<Zentrik::BoxRewards>> request = Begin(boxId);
    // The lambda refers to the local request, which stays in the routine's frame for as long as
    // the wait lasts.
    co_await engine::WaitUntil{[&request] { return request.IsCompleted(); }};
    EndLoading();
    Show(boxId, request.Result());
}

}  // namespace zk
