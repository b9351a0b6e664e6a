#pragma once
// The services that sell products for the game's own currencies: NormalPurchaseService for gems and
// CryptoPurchaseService for the two token balances. A priced purchase is confirmed in a "Confirm" dialog,
// posted to the backend (which charges it), announced (OnProductPurchased) and revealed: the bought boxes are
// opened one after another, then the rest is shown in the showcase. A purchase the backend refuses or whose
// answer does not read is told to the player in a notification; nothing is announced or revealed, and the
// wallet keeps what the backend holds. Main thread only; overlapping purchases are each sent once.
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "heroes/InventoryItem.hpp"
#include "shop/PurchaseService.hpp"
#include "shop/RewardCollections.hpp"

namespace zk::Zentrik {

class ProductCategoriesController;

// The notification a failed purchase shows.
inline constexpr const char* kPurchaseFailedTitle = "Purchase failed";

// What the two selling services share: the accepted purchase and the reveal that follows it.
class CurrencyPurchaseService : public PurchaseService {
public:
    // A confirmed purchase failed (the player has been told): the product.
    static inline engine::Event<const ShopProductPtr&> OnPurchaseFailed;

    // The accepted purchase: posts the receipt of the profile's user, then announces and reveals.
    engine::Task<void> AcceptPurchase(ShopProductPtr product, ProfilePtr profile);

    [[nodiscard]] const std::vector<InventoryItemPtr>& PendingBoxes() const { return m_Boxes; }
    [[nodiscard]] const std::shared_ptr<ShowCase>& PendingShowCase() const { return m_ShowCase; }

protected:
    // "gems" or "crypto", in the analytics description.
    [[nodiscard]] virtual const char* SpentUnit() const = 0;
    // The confirmation dialog; YES runs accept().
    void Confirm(const ShopProductPtr& product, std::function<void()> accept);

    // When created: follows the end of every showcase of the scene.
    void Awake() override;
    // When destroyed: stops following it.
    void OnDestroy() override;

private:
    static engine::Task<void> RunAccepted(engine::Ref<CurrencyPurchaseService> self, ShopProductPtr product,
                                          ProfilePtr profile, const char* unit);
    static engine::FireAndForget ContinueAfterShowCase(engine::Ref<CurrencyPurchaseService> self);
    // The next reveal step: the first pending box, else the stored showcase.
    static engine::Task<void> RevealNext(engine::Ref<CurrencyPurchaseService> self);

    std::vector<InventoryItemPtr> m_Boxes;
    std::shared_ptr<ShowCase> m_ShowCase;
    engine::EventToken m_ShowCaseEndedToken{};
};

class NormalPurchaseService : public CurrencyPurchaseService {
public:
    engine::Ref<InvalidPurchaseHandler> m_InvalidPurchaseHandler;  // may be empty

    [[nodiscard]] std::string GetProductPrice(const ShopProductPtr& product) const override;
    [[nodiscard]] std::string GetProductDiscount(const ShopProductPtr& product) const override;
    [[nodiscard]] bool IsFree(const ShopProductPtr& product) const override;
    // A free product is bought at once; a priced one after the balance check and the player's YES.
    void Purchase(const ShopProductPtr& product) override;

protected:
    [[nodiscard]] const char* SpentUnit() const override { return "gems"; }
};

class CryptoPurchaseService : public CurrencyPurchaseService {
public:
    [[nodiscard]] std::string GetProductPrice(const ShopProductPtr& product) const override;
    [[nodiscard]] std::string GetProductDiscount(const ShopProductPtr& product) const override;
    // Always confirmed; the profile is read when the player says YES.
    void Purchase(const ShopProductPtr& product) override;

protected:
    [[nodiscard]] const char* SpentUnit() const override { return "crypto"; }
};

// Short of gems: "Do you need {0} GEMS" and the shop narrowed to the first gem pack that covers the price.
class FilterProductsAndHighlightOnNormalInvalidPurchase : public InvalidPurchaseHandler {
public:
    engine::Ref<ProductCategoriesController> m_ProductCategoriesController;

    [[nodiscard]] bool CanPurchase(const ShopProductPtr& m_Product, const ProfilePtr& m_Profile) override;
};

// The one place a purchase hands a bought box to the box opener.
engine::Task<void> OpenPurchasedBox(int boxId);
// The one place a purchase hands its showcase to the scene's showcase.
void ShowPurchasedShowCase(const std::shared_ptr<ShowCase>& showCase);

}  // namespace zk::Zentrik
