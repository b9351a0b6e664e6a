#pragma once
// The lobby's single box opener: every place that hands the player a box (rewards, claims, purchases, the
// inventory, the starter pack) opens it through the live instance:
//
//   co_await OpenBoxService::Instance->Execute(boxId);   // task form
//   StartRoutine(OpenBoxService::Instance->ExecuteRoutine(52));   // routine form
//
// The box is opened on the backend and its model shown on the box-opener view; OnBoxOpened is raised and the won
// items are left under "pooled_prizes"; the player's tap opens the model, and at the end of its animation the
// view hands the contents to the showcase. A box id the view has no model for fails with MissingBoxModel before
// any request is sent, so the box stays in the player's inventory.
#include <cstdint>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "heroes/BoxRepository.hpp"
#include "heroes/box/BoxOpenerController.hpp"

namespace zk {

class OpenBoxService : public Service {
public:
    // The live service of the lobby scene, or none.
    static inline engine::Ref<OpenBoxService> Instance;
    // Once per successful opening, right after the box is shown (the profile, wallet and hero refreshers reload).
    static inline engine::Event<> OnBoxOpened;

    // Designer-set.
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<BoxOpenerController> m_BoxOpenerController;
    engine::Ref<engine::GameObject> m_LoadingContainer;  // optional, shown while the backend works
    std::vector<engine::Ref<engine::GameObject>> m_DisableOnOpen;

    // Opens the box and shows it; completes once it is shown (before the player's tap). Fails with MissingBoxModel
    // before anything is sent, with the open request's failure (nothing shown, raised or stored), or with
    // MissingDependency / UnsetReference for a wiring fault.
    engine::Task<void> Execute(std::int32_t boxId);
    // The same as an engine routine, which waits for the request frame by frame; a failure ends it with one
    // exception line in the log.
    engine::Routine ExecuteRoutine(std::int32_t boxId);

protected:
    // Once, at creation: hides m_DisableOnOpen whenever the player taps a box.
    void Awake() override;
    // Before the first update: becomes the instance unless a live one exists, else destroys its own object.
    void Start() override;
    // Once, when destroyed: stops listening for taps.
    void OnDestroy() override;

private:
    // Checks the view and the injector, activates the view, shows the loading container and sends the request.
    engine::Task<std::shared_ptr<Zentrik::BoxRewards>> Begin(std::int32_t boxId);
    // Hides the loading container.
    void EndLoading();
    // Shows the box, raises OnBoxOpened and pools the items.
    void Show(std::int32_t boxId, const std::shared_ptr<Zentrik::BoxRewards>& rewards);
    void OnBoxTapped();
    static engine::Task<void> Open(engine::Ref<OpenBoxService> self, std::int32_t boxId);

    engine::EventToken m_OpenToken = 0;
};

}  // namespace zk
