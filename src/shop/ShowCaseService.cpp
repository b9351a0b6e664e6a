/*
 * Passes showcases on to the scene's controllers and turns a claim's items into either a box to
 * open or a showcase. Both services take their place as the live instance in Start, and their
 * Execute methods forward to the controller or log an error and drop the showcase. For makes the
 * choice without side effects; Present acts on it through ShowCaseService::Instance, so that
 * service must have started before a claim is presented.
 */
#include "shop/ShowCaseService.hpp"

#include <algorithm>

#include "engine/Log.hpp"
#include "framework/SingleInstance.hpp"

namespace zk::Zentrik {

void ShowCaseService::Start() { KeepLiveInstance(Instance, *this); }

void ShowCaseService::Execute(const std::shared_ptr<ShowCase>& showCase) {
    ShowCaseController* controller = m_ShowCaseController.Get();
    if (!controller) {
        engine::Log::Error("[showcase] ShowCaseService.m_ShowCaseController is not set; the showcase is dropped");
        return;
    }
    controller->Initialize(showCase);
}

void ShowCaseServicePreview::Start() { KeepLiveInstance(Instance, *this); }

void ShowCaseServicePreview::Execute(const std::shared_ptr<ShowCase>& showCase) {
    if (!m_ShowCaseControllerPreview) {
        engine::Log::Error("[showcase] ShowCaseServicePreview.m_ShowCaseControllerPreview is not set; dropped");
        return;
    }
    m_ShowCaseControllerPreview->Initialize(showCase);
}

void ShowCaseServicePreview::Execute(const std::shared_ptr<ShowCase>& showCase,
                                     const std::shared_ptr<ShopProduct>& product) {
    if (!m_ShowCaseControllerPreview) {
        engine::Log::Error("[showcase] ShowCaseServicePreview.m_ShowCaseControllerPreview is not set; dropped");
        return;
    }
    // The showcase goes at index 0 and the product at index 1 of the list form of Initialize.
    m_ShowCaseControllerPreview->Initialize(std::vector<ParamsPtr>{showCase, product});
}

namespace {

std::shared_ptr<ShowCase> Showing(std::vector<InventoryItemPtr> items, std::vector<std::shared_ptr<HeroSkin>> skins) {
    return std::make_shared<ShowCase>(std::make_shared<RewardCollection>(std::move(items)),
                                      std::make_shared<HeroCollection>(std::vector<HeroPtr>{}),
                                      std::make_shared<SkinCollection>(std::move(skins)));
}

}  // namespace

ClaimPresentation ClaimPresentation::For(const std::vector<InventoryItemPtr>& items) {
    // Gives the first non-null item that passes the test, or end(), so the claim's order decides
    // between two boxes.
    const auto first = [&items](bool (InventoryItem::*test)() const) {
        return std::find_if(items.begin(), items.end(),
                            [test](const InventoryItemPtr& item) { return item && ((*item).*test)(); });
    };
    // A box wins even over an earlier skin: [skin, box] gives the box's id and a null showcase.
    if (auto box = first(&InventoryItem::IsBox); box != items.end()) return {(*box)->ItemId(), nullptr};
    if (auto skin = first(&InventoryItem::IsSkin); skin != items.end()) {
        // The skin item among the rewards goes to the stage when its attributes name it, else to a card.
        return {std::nullopt, Showing({*skin}, {})};
    }
    // Null entries are dropped. An empty claim still gives a showcase, with empty collections, not
    // a null pointer.
    std::vector<InventoryItemPtr> all;
    std::copy_if(items.begin(), items.end(), std::back_inserter(all),
                 [](const InventoryItemPtr& item) { return item; });
    return {std::nullopt, Showing(std::move(all), {})};
}

std::optional<std::int32_t> ClaimPresentation::Present(const std::vector<InventoryItemPtr>& items) {
    ClaimPresentation plan = For(items);
    if (plan.m_BoxId) return plan.m_BoxId;
    // For sets one of the two fields, so without a box id the showcase is non-null here.
    if (ShowCaseService* service = ShowCaseService::Instance.Get())
        service->Execute(plan.m_ShowCase);
    else
        engine::Log::Error("[showcase] no live showcase service; a claim's rewards are not shown");
    return std::nullopt;
}

}  // namespace zk::Zentrik
