#pragma once
// The shop's road to the backend: deals, catalogue, purchase and preview. Use cases hold the abstract
// repository; APIShopRepository talks to "/shop/"; MemoryShopRepository answers from built-in data.
//
//   std::shared_ptr<ShowCase> won = co_await purchaser->Execute(std::make_shared<ServerPurchaseReceipt>(user, id));
//
// Failures travel through the tasks untouched (HttpException, RequestFailed, JsonReadError, and MalformedAnswer
// for an answer lacking a list or record the mapping reads). Nothing is shown or retried here. Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/APIRequest.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/net/WebRequest.hpp"
#include "framework/Controller.hpp"
#include "shop/RewardCollections.hpp"
#include "shop/ShopCatalogue.hpp"
#include "shop/ShopDeal.hpp"
#include "shop/ShopHttpResponse.hpp"

namespace zk::Zentrik {

// What a purchase request carries.
class PurchaseReceipt {
public:
    virtual ~PurchaseReceipt() = default;
    [[nodiscard]] virtual std::string Provider() const = 0;
    [[nodiscard]] virtual std::string ProductId() const = 0;
    [[nodiscard]] virtual engine::WebForm ToForm() const = 0;
};

// A purchase the game's own currencies pay, checked by the backend.
class ServerPurchaseReceipt : public PurchaseReceipt {
public:
    ServerPurchaseReceipt(std::string userId, std::string productId)
        : m_UserId(std::move(userId)), m_ProductId(std::move(productId)) {}

    [[nodiscard]] std::string Provider() const override { return "Server"; }
    [[nodiscard]] std::string ProductId() const override { return m_ProductId; }
    // "productId", "receipt[provider]" = "Server", "receipt[productId]", "receipt[userId]", in this order.
    [[nodiscard]] engine::WebForm ToForm() const override;

private:
    std::string m_UserId;
    std::string m_ProductId;
};

// A scene component, not a Core.
class ShopRepository : public engine::Behaviour {
public:
    virtual engine::Task<std::shared_ptr<ShopDealCollection>> GetDeals() = 0;
    virtual engine::Task<std::vector<std::shared_ptr<ShopCategory>>> GetProducts() = 0;
    virtual engine::Task<std::shared_ptr<ShowCase>> Purchase(std::shared_ptr<PurchaseReceipt> m_Receipt) = 0;
    virtual engine::Task<std::shared_ptr<ShowCase>> Preview(ShopProductPtr m_ShopProduct) = 0;
};

class APIShopRepository : public ShopRepository {
public:
    engine::Ref<APIRequest> _request;

    // GET "/shop/offer": one deal per offer, labelled by the item-name catalogue.
    engine::Task<std::shared_ptr<ShopDealCollection>> GetDeals() override;
    // GET "/shop/products": each category's products ordered by their discount's end (stable; 0 first).
    engine::Task<std::vector<std::shared_ptr<ShopCategory>>> GetProducts() override;
    // POST "/shop/purchase" with the receipt's form: the items (no label, empty attributes), heroes and skins.
    engine::Task<std::shared_ptr<ShowCase>> Purchase(std::shared_ptr<PurchaseReceipt> m_Receipt) override;
    // POST "/shop/preview" with "productId": the heroes and skins (the items are not read).
    engine::Task<std::shared_ptr<ShowCase>> Preview(ShopProductPtr m_ShopProduct) override;

    static std::shared_ptr<ShopDealCollection> DealsFromResponse(const OffersResponse& response);
    static std::vector<std::shared_ptr<ShopCategory>> ProductsFromResponse(const ShopCategoryHttpRootResponse& response);
    // withItems false: the preview's showcase, with an empty reward list.
    static std::shared_ptr<ShowCase> ShowCaseFromResponse(const ShopProductPurchaseHttpResponse& response,
                                                          bool withItems, const std::string& request);
};

class MemoryShopRepository : public ShopRepository {
public:
    // No deals.
    engine::Task<std::shared_ptr<ShopDealCollection>> GetDeals() override;
    // One category "DEALS" of three products.
    engine::Task<std::vector<std::shared_ptr<ShopCategory>>> GetProducts() override;
    // An empty showcase, whatever the receipt.
    engine::Task<std::shared_ptr<ShowCase>> Purchase(std::shared_ptr<PurchaseReceipt> m_Receipt) override;
    // Throws std::logic_error at once (there is no preview without a backend): no task is returned.
    engine::Task<std::shared_ptr<ShowCase>> Preview(ShopProductPtr m_ShopProduct) override;
};

// Base of the use cases below: the designer-set repository.
class ShopUseCase : public Service {
public:
    engine::Ref<ShopRepository> m_ShopRepository;
};

class DealsFinder : public ShopUseCase {
public:
    engine::Task<std::shared_ptr<ShopDealCollection>> Execute();
};

class ProductsFinder : public ShopUseCase {
public:
    engine::Task<std::shared_ptr<ShopCategories>> Execute();
};

class ProductPreviewer : public ShopUseCase {
public:
    engine::Task<std::shared_ptr<ShowCase>> Execute(ShopProductPtr product);
};

class ProductPurchaser : public ShopUseCase {
public:
    engine::Task<std::shared_ptr<ShowCase>> Execute(std::shared_ptr<PurchaseReceipt> receipt);
};

// Deals are read through DealsFinder; this service has no operation of its own.
class GetDealsService : public Service {};

}  // namespace zk::Zentrik
