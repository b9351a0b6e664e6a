/*
 * Fills and clears the shop's product panel and runs the small hero preview. Initialize checks its
 * parameters, shows the product and remembers the card it came from; Purchase later goes through
 * that card to its service. A purchase announced anywhere in the scene resets the panel, which
 * also forgets the card. The hero preview raises its confirm or cancel event first and then
 * closes, by animation if it has an animator.
 */
#include "shop/screen/ProductPreview.hpp"

#include <utility>

#include "engine/Log.hpp"
#include "shop/PurchaseService.hpp"
#include "shop/screen/ShopServices.hpp"
#include "shop/screen/ShopWidgets.hpp"
#include "shop/screen/WidgetSetters.hpp"

namespace zk::Zentrik {

namespace {

using shopui::SetText;
using shopui::Show;

// Gives null when the parameter is null or wraps another type, so callers test the result instead
// of catching a bad cast.
template <typename T>
std::shared_ptr<NativeTypeControllerParams<T>> Native(const ParamsPtr& params) {
    return std::dynamic_pointer_cast<NativeTypeControllerParams<T>>(params);
}

}  // namespace

void ProductPreviewController::Awake() {
    Reset();
    // The handler captures this, so it must be removed in OnDestroy.
    m_PurchasedToken = PurchaseService::OnProductPurchased.Add([this](const ShopProductPtr&) { Reset(); });
}

void ProductPreviewController::OnDestroy() { PurchaseService::OnProductPurchased.Remove(m_PurchasedToken); }

void ProductPreviewController::Reset() {
    if (m_ProductImage) m_ProductImage->GetGameObject().SetActive(false);
    SetText(m_ProductName, "");
    SetText(m_ProductDescription, "");
    SetText(m_ProductCost, "");
    Show(m_FlashLabel, false);
    // Without a card, Purchase does nothing until the next Initialize.
    m_ProductController = {};
    m_ShownProduct = nullptr;
    for (const auto* icon : {&m_GemsCurrency, &m_ZekoCurrency, &m_KvCurrency}) Show(*icon, false);
    Show(m_PurchaseButton, false);
    Show(m_OpenButton, false);
}

void ProductPreviewController::Initialize(const std::vector<ParamsPtr>& params) {
    // The size is tested before each index, so a short list ends in the error below. The hero slot
    // may be null and is not checked here.
    auto product = params.size() == 4 ? std::dynamic_pointer_cast<ShopProduct>(params[1]) : nullptr;
    auto card = params.size() == 4 ? Native<engine::Ref<ProductController>>(params[2]) : nullptr;
    auto service = params.size() == 4 ? Native<engine::Ref<PurchaseService>>(params[3]) : nullptr;
    if (!product || !card || !service) {
        engine::Log::Error("[shop] the product preview was given something other than (hero, product, card, service)");
        return;
    }
    Controller::Initialize(params);
    // Hidden first because the panel may still show the picture of an earlier product; it returns
    // at the end only when there is no hero.
    if (m_ProductImage) m_ProductImage->GetGameObject().SetActive(false);
    ShowCost(product, service->Param().Get());
    m_ProductController = card->Param();
    m_ShownProduct = product;
    SetText(m_ProductDescription, product->Description());
    if (product->HasDiscount()) {
        Show(m_FlashLabel, true);
        SetText(m_ProductDiscountEndsIn, product->Discount()->EndsInFormatted());
    }
    auto hero = std::dynamic_pointer_cast<Hero>(params[0]);
    SetText(m_ProductName, hero ? hero->Name() : product->Name());
    // A product without a hero is shown by its picture.
    if (!hero && m_ProductImage) m_ProductImage->GetGameObject().SetActive(true);
}

// Sets the panel up as for a priced product, then lets a zero list price override it. A GEMS
// product at 0 has its gem icon switched on and off again, and the open button replaces the
// purchase button, so the free case must stay last.
void ProductPreviewController::ShowCost(const ShopProductPtr& product, PurchaseService* service) {
    Show(m_PurchaseButton, true);
    Show(m_OpenButton, false);
    Show(m_GemsCurrency, product->Currency() == ShopProductCurrency::GEMS);
    Show(m_ZekoCurrency, product->Currency() == ShopProductCurrency::ZEKO);
    Show(m_KvCurrency, product->Currency() == ShopProductCurrency::KV);
    // An empty service reference leaves the cost blank; the wording, such as "FREE", is the
    // service's choice.
    SetText(m_ProductCost, service ? service->GetProductPrice(product) : std::string());
    if (product->Price() == 0) {
        for (const auto* icon : {&m_GemsCurrency, &m_ZekoCurrency, &m_KvCurrency}) Show(*icon, false);
        Show(m_OpenButton, true);
        Show(m_PurchaseButton, false);
    }
}

void ProductPreviewController::Purchase() {
    ProductController* card = m_ProductController.Get();
    // Buys what the card holds at the moment of the tap, not m_ShownProduct; a card that is gone
    // or empty makes the tap do nothing.
    if (!card || !card->Product()) return;
    if (PurchaseService* service = card->m_PurchaseService.Get()) service->Purchase(card->Product());
}

void HeroShopPreviewController::Initialize(const std::vector<ParamsPtr>& params) {
    auto hero = params.size() == 2 ? std::dynamic_pointer_cast<Hero>(params[0]) : nullptr;
    auto product = params.size() == 2 ? std::dynamic_pointer_cast<ShopProduct>(params[1]) : nullptr;
    // Both are required here, unlike in the product panel, where the hero may be missing.
    if (!hero || !product) {
        engine::Log::Error("[shop] the hero preview was given something other than (hero, product)");
        return;
    }
    Controller::Initialize(params);
    SetText(m_HeroName, hero->Name());
    if (m_ProductPriceController) m_ProductPriceController->Initialize(product);
    Activate();
    Open();
}

void HeroShopPreviewController::Open() {
    if (m_Animator) m_Animator->SetTrigger("Open");
}

void HeroShopPreviewController::Close() {
    // Listeners hear of the cancel before the closing starts, while the hero's name is still
    // shown.
    OnCancel.Invoke();
    if (m_Animator)
        m_Animator->SetTrigger("Close");
    else
        OnClosePreview();
}

// Closes exactly as Close does; only the event tells listeners which answer was given.
void HeroShopPreviewController::Confirm() {
    OnConfirm.Invoke();
    if (m_Animator)
        m_Animator->SetTrigger("Close");
    else
        OnClosePreview();
}

void HeroShopPreviewController::OnClosePreview() {
    SetText(m_HeroName, "");
    Deactivate();
}

}  // namespace zk::Zentrik
