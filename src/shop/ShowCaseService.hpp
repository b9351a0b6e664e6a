#pragma once
// How every granting feature starts a showcase: through the scene's single service, which hands the ShowCase to
// its showcase controller. An empty showcase is the controller's to ignore. ClaimPresentation is the rule the
// reward tracks use to choose between opening a box and showing a showcase.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Object.hpp"
#include "framework/Controller.hpp"
#include "heroes/InventoryItem.hpp"
#include "shop/RewardCollections.hpp"
#include "shop/ShopCatalogue.hpp"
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

// The second entry point, for product previews: the preview form of the sequence.
class ShowCaseServicePreview : public Service {
public:
    static inline engine::Ref<ShowCaseServicePreview> Instance;

    engine::Ref<ShowCaseControllerPreview> m_ShowCaseControllerPreview;

    void Execute(const std::shared_ptr<ShowCase>& showCase);
    // The product goes along with the showcase; the preview reads only the showcase.
    void Execute(const std::shared_ptr<ShowCase>& showCase, const std::shared_ptr<ShopProduct>& product);

protected:
    // Before the first update: becomes the instance unless a live one exists, else destroys its own object.
    void Start() override;
};

// What a reward-track claim (level, trophy road, unlock mode) shows of the items it returned: the first box
// opened (nothing else shown), else the first skin alone, on the stage (as an item card when its attributes
// do not name it), else every item as an item card.
struct ClaimPresentation {
    // The item id of the box to open through OpenBoxService, when the claim holds one.
    std::optional<std::int32_t> m_BoxId;
    // The showcase to start otherwise.
    std::shared_ptr<ShowCase> m_ShowCase;

    static ClaimPresentation For(const std::vector<InventoryItemPtr>& items);
    // For() and, when it is a showcase, ShowCaseService::Instance's Execute (an error line without a live
    // service). Returns the box id left for the caller to open, if any.
    static std::optional<std::int32_t> Present(const std::vector<InventoryItemPtr>& items);
};

}  // namespace zk::Zentrik
