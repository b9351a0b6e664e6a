/*
 * Runs the two previews a purchase service can show before buying and relays the player's answer.
 * Both ask the injector's ProductPreviewer for a ShowCase and take its first hero. The
 * pre-purchase path fills the product panel and raises OnProductSelected, while ShowPreview fills
 * the hero panel and parks a callback in m_OnAccepted. Start links that panel's confirm and cancel
 * events to the two handlers, which answer the parked callback.
 */
#include "shop/PurchaseService.hpp"

#include <exception>
#include <utility>
#include <vector>

#include "engine/Log.hpp"
#include "shop/ShopRepository.hpp"
#include "shop/screen/ProductPreview.hpp"
#include "shop/screen/ShopWidgets.hpp"

namespace zk::Zentrik {

bool PurchaseService::IsFree(const ShopProductPtr&) const { return false; }

void PurchaseService::Purchase(const ShopProductPtr& product) { OnProductPurchased.Invoke(product); }

void PurchaseService::PrePurchase(const ShopProductPtr& product, engine::Ref<ProductController> card,
                                  engine::Ref<PurchaseService> service) {
    RunPrePurchase(engine::Ref<PurchaseService>(this), product, std::move(card), std::move(service));
}

// Static, with its arguments by value: the coroutine frame keeps its own product and references
// across the wait, when the ones PrePurchase was given may be gone.
engine::FireAndForget PurchaseService::RunPrePurchase(engine::Ref<PurchaseService> self, ShopProductPtr product,
                                                      engine::Ref<ProductController> card,
                                                      engine::Ref<PurchaseService> service) {
    if (!self || !product) co_return;
    ProductPreviewer* previewer =
        self->m_DependencyInjector ? self->m_DependencyInjector->Get<ProductPreviewer>() : nullptr;
    if (!previewer) {
        engine::Log::Error("[shop] no ProductPreviewer in the purchase service's injector; no preview");
        co_return;
    }
    std::shared_ptr<ShowCase> preview;
    try {
        engine::Task<std::shared_ptr<ShowCase>> answer = previewer->Execute(product);
        preview = co_await answer;
    } catch (const std::exception& failure) {
        engine::Log::Error("[shop] the preview of \"" + product->Id() + "\" failed: " + failure.what());
        co_return;
    }
    // The service may have been destroyed during the await, so self is tested again before its
    // members are read.
    if (!self) co_return;
    // Stays null when the showcase has no hero; the panel still gets four entries in the same
    // order, hero first.
    ParamsPtr hero;
    if (preview && preview->HeroCollection() && !preview->HeroCollection()->Heros().empty())
        hero = preview->HeroCollection()->Heros().front();
    if (ProductPreviewController* panel = self->m_ProductPreviewController.Get()) {
        panel->Initialize(std::vector<ParamsPtr>{
            hero, product, std::make_shared<NativeTypeControllerParams<engine::Ref<ProductController>>>(card),
            std::make_shared<NativeTypeControllerParams<engine::Ref<PurchaseService>>>(service)});
    }
    OnProductSelected.Invoke(product);
}

engine::FireAndForget PurchaseService::ShowPreview(ShopProductPtr product, std::function<void(bool)> onAccepted) {
    engine::Ref<PurchaseService> self(this);
    ProductPreviewer* previewer = m_DependencyInjector ? m_DependencyInjector->Get<ProductPreviewer>() : nullptr;
    if (!previewer || !product) co_return;
    std::shared_ptr<ShowCase> preview;
    try {
        engine::Task<std::shared_ptr<ShowCase>> answer = previewer->Execute(product);
        preview = co_await answer;
    } catch (const std::exception& failure) {
        engine::Log::Error("[shop] the hero preview of \"" + product->Id() + "\" failed: " + failure.what());
        co_return;
    }
    // The exits up to here drop onAccepted without calling it, so a preview without a hero gives
    // the caller no answer.
    if (!self || !preview || preview->HeroCollection()->Heros().empty()) co_return;
    if (HeroShopPreviewController* heroPreview = self->m_HeroShopPreviewController.Get())
        heroPreview->Initialize(std::vector<ParamsPtr>{preview->HeroCollection()->Heros().front(), product});
    self->m_OnAccepted = std::move(onAccepted);
}

void PurchaseService::OnConfirmPurchasePreview() {
    if (!m_OnAccepted) return;
    // Moved out and cleared before the call: a second click finds nothing to answer, and a
    // callback that opens another preview does not have its new m_OnAccepted wiped afterwards. The
    // explicit null is needed because a moved-from std::function is left in an unspecified state.
    std::function<void(bool)> accepted = std::move(m_OnAccepted);
    m_OnAccepted = nullptr;
    accepted(true);
}

void PurchaseService::OnCancelPurchasePreview() {
    if (!m_OnAccepted) return;
    std::function<void(bool)> accepted = std::move(m_OnAccepted);
    m_OnAccepted = nullptr;
    accepted(false);
}

void PurchaseService::Start() {
    if (HeroShopPreviewController* heroPreview = m_HeroShopPreviewController.Get()) {
        // Both lambdas hold a bare this, so the tokens are kept for OnDisable to unhook them.
        m_ConfirmToken = heroPreview->OnConfirm.Add([this] { OnConfirmPurchasePreview(); });
        m_CancelToken = heroPreview->OnCancel.Add([this] { OnCancelPurchasePreview(); });
    }
}

void PurchaseService::OnDisable() {
    if (HeroShopPreviewController* heroPreview = m_HeroShopPreviewController.Get()) {
        heroPreview->OnConfirm.Remove(m_ConfirmToken);
        heroPreview->OnCancel.Remove(m_CancelToken);
    }
}

}  // namespace zk::Zentrik
