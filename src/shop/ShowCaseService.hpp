#pragma once
// How every granting feature starts a showcase: through the scene's single service, which hands the ShowCase to
// its showcase controller. An empty showcase is the controller's to ignore.
#include <memory>

#include "engine/Object.hpp"
#include "framework/Controller.hpp"
#include "shop/RewardCollections.hpp"
#include "shop/ShowCaseController.hpp"

namespace zk::Zentrik {

class ShowCaseService : public Service {
public:
    // The live service of the scene, or none (before any started).
    static inline engine::Ref<ShowCaseService> Instance;

    // The scene's showcase controller, set by the designers.
    engine::Ref<ShowCaseController> m_ShowCaseController;

    // Hands the showcase to the controller and returns at once; the reveal runs over later frames. Nothing
    // happens without a controller (a wiring fault, logged).
    void Execute(const std::shared_ptr<ShowCase>& showCase);

protected:
    // Before the first update: becomes the instance unless a live one exists, else destroys its own object.
    void Start() override;
};

}  // namespace zk::Zentrik
