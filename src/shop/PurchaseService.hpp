#pragma once
// What a product card, the product preview and the shop's screen services know of the services that sell
// products: price texts, the free test, the preview before buying and the purchase, and the two static events
// with which the lobby follows purchases (raised and heard on the main thread).
#include <functional>
#include <memory>
#include <string>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "profile/Profile.hpp"
#include "shop/ShopCatalogue.hpp"

namespace zk::Zentrik {

class ProductController;         // the product card of the shop's catalogue widgets
class ProductPreviewController;  // the shop's preview panel
class HeroShopPreviewController;

class PurchaseService : public Service {
public:
    // After every successful purchase, before what was bought is revealed.
    static inline engine::Event<const ShopProductPtr&> OnProductPurchased;
    // After a preview before buying has been shown.
    static inline engine::Event<const ShopProductPtr&> OnProductSelected;

    // Designer-set; the hero preview may be empty.
    engine::Ref<HeroShopPreviewController> m_HeroShopPreviewController;
    engine::Ref<ProductPreviewController> m_ProductPreviewController;
    engine::Ref<DependencyInjector> m_DependencyInjector;

    [[nodiscard]] virtual std::string GetProductPrice(const ShopProductPtr& product) const = 0;
    [[nodiscard]] virtual std::string GetProductDiscount(const ShopProductPtr& product) const = 0;
    [[nodiscard]] virtual bool IsFree(const ShopProductPtr& product) const;
    // The base raises OnProductPurchased with the product.
    virtual void Purchase(const ShopProductPtr& product);
    // The preview before buying, asked by `card` for its own `service`: the backend's preview fills the preview
    // panel, then OnProductSelected. A failed preview request shows nothing (its line is in the log).
    virtual void PrePurchase(const ShopProductPtr& product, engine::Ref<ProductController> card,
                             engine::Ref<PurchaseService> service);

    // The hero preview with its confirm or cancel handed to onAccepted (true or false), once.
    engine::FireAndForget ShowPreview(ShopProductPtr product, std::function<void(bool)> onAccepted);
    void OnConfirmPurchasePreview();
    void OnCancelPurchasePreview();

protected:
    // Before the first update: follows the hero preview's confirm and cancel.
    void Start() override;
    // When disabled: stops following them.
    void OnDisable() override;

private:
    static engine::FireAndForget RunPrePurchase(engine::Ref<PurchaseService> self, ShopProductPtr product,
                                                engine::Ref<ProductController> card,
                                                engine::Ref<PurchaseService> service);

    std::function<void(bool)> m_OnAccepted;
    engine::EventToken m_ConfirmToken{};
    engine::EventToken m_CancelToken{};
};

// Asked by a purchase service whether the player can pay; false refuses the purchase before any dialog.
class InvalidPurchaseHandler : public Core {
public:
    [[nodiscard]] virtual bool CanPurchase(const ShopProductPtr& m_Product, const ProfilePtr& m_Profile) = 0;
};

}  // namespace zk::Zentrik
