#pragma once
// What a product card, the product preview and the shop's screen services know of the services that sell
// products: price texts, the free test, the preview before buying and the purchase, and the two static events
// with which the lobby follows purchases (raised and heard on the main thread).
#include <memory>
#include <string>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "framework/Controller.hpp"
#include "profile/Profile.hpp"
#include "shop/ShopCatalogue.hpp"

namespace zk::Zentrik {

class ProductController;  // the product card of the shop's catalogue widgets

class PurchaseService : public Service {
public:
    // After every successful purchase, before what was bought is revealed.
    static inline engine::Event<const ShopProductPtr&> OnProductPurchased;
    // After a preview before buying has been shown.
    static inline engine::Event<const ShopProductPtr&> OnProductSelected;

    [[nodiscard]] virtual std::string GetProductPrice(const ShopProductPtr& product) const = 0;
    [[nodiscard]] virtual std::string GetProductDiscount(const ShopProductPtr& product) const = 0;
    [[nodiscard]] virtual bool IsFree(const ShopProductPtr& product) const;
    // The base raises OnProductPurchased with the product.
    virtual void Purchase(const ShopProductPtr& product);
    // The preview before buying, asked by `card` for its own `service`; the selling services give it.
    virtual void PrePurchase(const ShopProductPtr& product, engine::Ref<ProductController> card,
                             engine::Ref<PurchaseService> service) = 0;
};

// Asked by a purchase service whether the player can pay; false refuses the purchase before any dialog.
class InvalidPurchaseHandler : public Core {
public:
    [[nodiscard]] virtual bool CanPurchase(const ShopProductPtr& m_Product, const ProfilePtr& m_Profile) = 0;
};

}  // namespace zk::Zentrik
