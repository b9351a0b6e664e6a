#pragma once
// What the player sees between tapping a product card and buying it: the preview panel with the product's
// texts, price, currency icon and discount, and the purchase (or open, for a free product) button that hands
// the purchase to the card's service; and the small hero preview whose confirm or cancel goes back to the
// purchase service. The panel clears itself after any purchase in the scene.
#include <memory>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/media/Animator.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "heroes/Hero.hpp"
#include "shop/ShopCatalogue.hpp"

namespace zk::Zentrik {

class ProductController;
class PurchaseService;
class ProductPriceController;

class ProductPreviewController : public Controller {
public:
    engine::Ref<engine::Text> m_ProductName;
    engine::Ref<engine::Text> m_ProductDescription;
    engine::Ref<engine::Text> m_ProductCost;
    engine::Ref<engine::Text> m_ProductDiscountEndsIn;
    engine::Ref<engine::GameObject> m_FlashLabel;
    engine::Ref<engine::GameObject> m_PurchaseButton;
    engine::Ref<engine::GameObject> m_OpenButton;
    engine::Ref<engine::GameObject> m_GemsCurrency;
    engine::Ref<engine::GameObject> m_ZekoCurrency;
    engine::Ref<engine::GameObject> m_KvCurrency;
    engine::Ref<engine::Image> m_ProductImage;

    using Controller::Initialize;
    // [hero or nothing, product, NativeTypeControllerParams<Ref<ProductController>>,
    //  NativeTypeControllerParams<Ref<PurchaseService>>]; anything else is an error line and the panel stays clear.
    void Initialize(const std::vector<ParamsPtr>& params) override;
    // The purchase button: the card's service buys the card's product.
    void Purchase();
    void Reset();

    [[nodiscard]] const ShopProductPtr& ShownProduct() const { return m_ShownProduct; }

protected:
    // When created: clears the panel and follows the purchases.
    void Awake() override;
    // When destroyed: stops following them.
    void OnDestroy() override;

private:
    void ShowCost(const ShopProductPtr& product, PurchaseService* service);

    engine::Ref<ProductController> m_ProductController;
    ShopProductPtr m_ShownProduct;
    engine::EventToken m_PurchasedToken{};
};

class HeroShopPreviewController : public Controller {
public:
    engine::Ref<engine::Text> m_HeroName;
    engine::Ref<ProductPriceController> m_ProductPriceController;
    engine::Ref<engine::Animator> m_Animator;  // may be empty

    engine::Event<> OnConfirm;
    engine::Event<> OnCancel;

    using Controller::Initialize;
    // [hero, product].
    void Initialize(const std::vector<ParamsPtr>& params) override;
    void Open();
    void Close();
    void Confirm();
    // The end of the closing animation.
    void OnClosePreview();
};

// Two plain confirm and cancel notices.
class PreviewService : public engine::Behaviour {
public:
    static inline engine::Event<> OnConfirmPurchasePreview;
    static inline engine::Event<> OnCancelPurchasePreview;
    void Confirm() { OnConfirmPurchasePreview.Invoke(); }
    void Cancel() { OnCancelPurchasePreview.Invoke(); }
};

}  // namespace zk::Zentrik
