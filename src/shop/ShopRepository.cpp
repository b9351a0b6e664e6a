/*
 * Turns the shop's calls into backend requests and the answers into the shop's own objects. A use
 * case's Execute hands its call to the repository through ForwardTo; the API repository sends the
 * request, awaits the answer, rejects a null one and gives the rest to a static mapping function.
 * The mappings keep no state and stop at the first missing list or record, so one incomplete
 * product fails the whole catalogue. The in-memory repository answers with finished tasks instead,
 * except for its preview, which throws. ProductsFinder alone adds a step, wrapping the category
 * list in a ShopCategories.
 */
#include "shop/ShopRepository.hpp"

#include <algorithm>
#include <stdexcept>

#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "heroes/ItemNames.hpp"

namespace zk::Zentrik {

namespace {

// Names of the two references, passed with them to RequireReference and ForwardTo; keep them in
// step with the fields if those are renamed.
constexpr const char* kRequest = "APIShopRepository._request";
constexpr const char* kRepository = "ShopUseCase.m_ShopRepository";

// Returns a reference into the optional itself, not a copy, so the response must outlive every use
// of the result. Only absence is an error: a list that is present but empty passes and gives an
// empty result.
template <typename T>
const T& Required(const std::optional<T>& value, const std::string& what) {
    if (!value) throw MalformedAnswer("[shop] " + what + " is missing");
    return *value;
}

// Wraps a value in an already completed task, so the in-memory methods can be plain functions
// without co_await. T is deduced from the argument, which must therefore have exactly the type the
// method's task carries.
template <typename T>
engine::Task<T> Ready(T value) {
    return engine::Task<T>::FromResult(std::move(value));
}

// Item, stock and discount are checked in this order before anything is built, and the error names
// the product by its id. A product without a discount must still carry the record, since the
// sorting in ProductsFromResponse reads its end.
ShopProductPtr ProductFromResponse(const ShopProductHttpResponse& product) {
    const std::string what = "product \"" + product.id + "\"";
    const InventoryItemHttpResponse& item = Required(product.item, "the item of " + what);
    const ShopProductStockHttpResponse& stock = Required(product.stock, "the stock of " + what);
    const ShopProductDiscountHttpResponse& discount = Required(product.discount, "the discount of " + what);
    return std::make_shared<ShopProduct>(
        product.id, product.name, product.description, product.image, product.price, product.provider,
        InventoryItem::FromGrantedItem(item), std::make_shared<ShopProductDiscount>(discount.amount, discount.endsIn),
        std::make_shared<ShopProductStock>(stock.available, stock.total, stock.infinite),
        static_cast<ShopProductCurrency>(product.currency));
}

// ProductsFinder's continuation: the catalogue over the repository's list.
engine::Task<std::shared_ptr<ShopCategories>> Catalogue(engine::Task<std::vector<std::shared_ptr<ShopCategory>>> list) {
    // The task is a by-value parameter, so it lives in this coroutine's own frame and needs
    // nothing from the use case that started it. If the list failed, the await rethrows and no
    // catalogue is built.
    std::vector<std::shared_ptr<ShopCategory>> categories = co_await list;
    co_return std::make_shared<ShopCategories>(std::move(categories));
}

}  // namespace

// The product id goes in twice, at the top level and inside the receipt group. User "7" buying
// "321" gives productId=321, receipt[provider]=Server, receipt[productId]=321, receipt[userId]=7.
engine::WebForm ServerPurchaseReceipt::ToForm() const {
    engine::WebForm form;
    form.AddField("productId", m_ProductId);
    form.AddField("receipt[provider]", Provider());
    form.AddField("receipt[productId]", m_ProductId);
    form.AddField("receipt[userId]", m_UserId);
    return form;
}

std::shared_ptr<ShopDealCollection> APIShopRepository::DealsFromResponse(const OffersResponse& response) {
    const OffersResponseData& data = Required(response.data, "data of GET /shop/offer");
    std::vector<std::shared_ptr<ShopDeal>> deals;
    // The label is looked up from the prize id, as an offer brings no name of its own. The casts
    // keep the backend's numbers: offerDate 1 becomes WEEKLY and offerType 2 becomes CONSUMABLE,
    // so the enum values must not be renumbered.
    for (const Offer& offer : Required(data.offers, "data.offers of GET /shop/offer"))
        deals.push_back(std::make_shared<ShopDeal>(ItemNames::GetFromSingleton(offer.prizeId).I18Label(), offer.endsAt,
                                                   offer.isClaimed, offer.offerPrice, offer.realPrice, offer.prizeId,
                                                   static_cast<DealDate>(offer.offerDate),
                                                   static_cast<DealType>(offer.offerType), offer.quantity, offer.crypto,
                                                   offer.offerIndex));
    return std::make_shared<ShopDealCollection>(std::move(deals));
}

std::vector<std::shared_ptr<ShopCategory>> APIShopRepository::ProductsFromResponse(
    const ShopCategoryHttpRootResponse& response) {
    const ShopCategoryHttpDataResponse& data = Required(response.data, "data of GET /shop/products");
    std::vector<std::shared_ptr<ShopCategory>> categories;
    for (const ShopCategoryHttpResponse& category : Required(data.categories, "data.categories of GET /shop/products")) {
        std::vector<ShopProductPtr> products;
        for (const ShopProductHttpResponse& product :
             Required(category.products, "the products of category \"" + category.id + "\""))
            products.push_back(ProductFromResponse(product));
        // No timed discount (0) first, then the soonest ending; equal ends keep the answer's order.
        std::stable_sort(products.begin(), products.end(), [](const ShopProductPtr& a, const ShopProductPtr& b) {
            // Discount() can be dereferenced because ProductFromResponse gives every product one.
            // Ends of 500, 0, 200, 0 come out as 0, 0, 200, 500, the two zeros in the order they
            // arrived.
            return a->Discount()->EndsIn() < b->Discount()->EndsIn();
        });
        // Categories keep the answer's order; only the products inside them are sorted. The list
        // is moved, so sorting has to come first. A category with an empty product list is kept.
        categories.push_back(
            std::make_shared<ShopCategory>(category.id, category.name, category.special, std::move(products)));
    }
    return categories;
}

// Shared by purchase and preview; request only serves to name the call in error texts. Skins and
// heroes must be present in both cases, even if empty.
std::shared_ptr<ShowCase> APIShopRepository::ShowCaseFromResponse(const ShopProductPurchaseHttpResponse& response,
                                                                  bool withItems, const std::string& request) {
    const ShopProductPurchaseDataHttpResponse& data = Required(response.data, "data of " + request);
    std::vector<InventoryItemPtr> items;
    // With withItems false, data.items is not even checked, so a preview answer may leave it out
    // without failing.
    if (withItems) {
        for (const ShopProductPurchaseItemHttpResponse& item : Required(data.items, "data.items of " + request))
            items.push_back(
                std::make_shared<InventoryItem>(item.id, "", static_cast<float>(item.amount), item.index, item.isCrypto));
    }
    std::vector<std::shared_ptr<HeroSkin>> skins;
    for (const SkinHttpResponse& skin : Required(data.skins, "data.skins of " + request))
        skins.push_back(std::make_shared<HeroSkin>(skin.id, skin.serie, skin.type, skin.asset, skin.userId));
    std::vector<HeroPtr> heroes;
    for (const HeroHttpResponse& hero : Required(data.heros, "data.heros of " + request))
        heroes.push_back(Hero::FromResponse(hero));
    return std::make_shared<ShowCase>(std::make_shared<RewardCollection>(std::move(items)),
                                      std::make_shared<HeroCollection>(std::move(heroes)),
                                      std::make_shared<SkinCollection>(std::move(skins)));
}

// Nothing of the component is used past the first await: it may be destroyed while the request runs.
engine::Task<std::shared_ptr<ShopDealCollection>> APIShopRepository::GetDeals() {
    engine::Task<std::shared_ptr<OffersResponse>> answer =
        RequireReference(_request, kRequest).Get<OffersResponse>("/shop/offer");
    std::shared_ptr<OffersResponse> response = co_await answer;
    // A null answer is caught here before it is dereferenced; an answer that exists but lacks data
    // is reported by the mapping instead.
    if (!response) throw MalformedAnswer("[shop] GET /shop/offer: the answer is empty");
    co_return DealsFromResponse(*response);
}

engine::Task<std::vector<std::shared_ptr<ShopCategory>>> APIShopRepository::GetProducts() {
    engine::Task<std::shared_ptr<ShopCategoryHttpRootResponse>> answer =
        RequireReference(_request, kRequest).Get<ShopCategoryHttpRootResponse>("/shop/products");
    std::shared_ptr<ShopCategoryHttpRootResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[shop] GET /shop/products: the answer is empty");
    co_return ProductsFromResponse(*response);
}

engine::Task<std::shared_ptr<ShowCase>> APIShopRepository::Purchase(std::shared_ptr<PurchaseReceipt> m_Receipt) {
    // This is a coroutine, so the exception reaches the caller through the task and not from the
    // call itself.
    if (!m_Receipt) throw std::invalid_argument("[shop] Purchase was given no receipt");
    // ToForm is virtual, so the receipt decides which fields are sent. The form is complete before
    // the await, and the receipt is not read again afterwards.
    engine::Task<std::shared_ptr<ShopProductPurchaseHttpResponse>> answer =
        RequireReference(_request, kRequest).Post<ShopProductPurchaseHttpResponse>("/shop/purchase", m_Receipt->ToForm());
    std::shared_ptr<ShopProductPurchaseHttpResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[shop] POST /shop/purchase: the answer is empty");
    // The mapping runs after the backend has answered, so a MalformedAnswer from here does not
    // tell whether the purchase took place.
    co_return ShowCaseFromResponse(*response, true, "POST /shop/purchase");
}

engine::Task<std::shared_ptr<ShowCase>> APIShopRepository::Preview(ShopProductPtr m_ShopProduct) {
    if (!m_ShopProduct) throw std::invalid_argument("[shop] Preview was given no product");
    engine::WebForm form;
    // The id is all that is sent of the product; its price, currency and stock play no part in the
    // request.
    form.AddField("productId", m_ShopProduct->Id());
    engine::Task<std::shared_ptr<ShopProductPurchaseHttpResponse>> answer =
        RequireReference(_request, kRequest).Post<ShopProductPurchaseHttpResponse>("/shop/preview", std::move(form));
    std::shared_ptr<ShopProductPurchaseHttpResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[shop] POST /shop/preview: the answer is empty");
    co_return ShowCaseFromResponse(*response, false, "POST /shop/preview");
}

// ---- The demonstration repository.

engine::Task<std::shared_ptr<ShopDealCollection>> MemoryShopRepository::GetDeals() {
    return Ready(std::make_shared<ShopDealCollection>(std::vector<std::shared_ptr<ShopDeal>>{}));
}

engine::Task<std::vector<std::shared_ptr<ShopCategory>>> MemoryShopRepository::GetProducts() {
    // Builds one sample product with an empty image and provider, a zeroed item and its own
    // discount record. A discount of 0 with an end of 0 stands for none.
    auto product = [](const char* id, const char* name, const char* description, std::int32_t price,
                      ShopProductCurrency currency, std::int32_t discount, std::int32_t endsIn,
                      std::shared_ptr<ShopProductStock> stock) {
        return std::make_shared<ShopProduct>(id, name, description, "", price, "",
                                             std::make_shared<InventoryItem>(0, 0.0f, false),
                                             std::make_shared<ShopProductDiscount>(discount, endsIn), std::move(stock),
                                             currency);
    };
    // The infinite flag carries the meaning here; the two counts are just 0. Each call makes a
    // separate stock object.
    auto unlimited = [] { return std::make_shared<ShopProductStock>(0, 0, true); };
    // The last two entries share the id "123" and differ in currency, discount and stock, so an id
    // does not identify a single entry in this list. Nothing sorts it, but its ends of 0, 0 and
    // 100000 already follow the order the API repository would give.
    std::vector<ShopProductPtr> products = {
        product("321", "LGENEDARY GEM PACK", "5000 GEMS", 100, ShopProductCurrency::FIAT, 0, 0, unlimited()),
        product("123", "ASSAULT RIFLE", "MYTHIC", 5000, ShopProductCurrency::GEMS, 0, 0, unlimited()),
        product("123", "ASSAULT RIFLE", "MYTHIC", 5000, ShopProductCurrency::KV, 1000, 100000,
                std::make_shared<ShopProductStock>(50, 100, false)),
    };
    std::vector<std::shared_ptr<ShopCategory>> categories = {
        std::make_shared<ShopCategory>("0", "DEALS", false, std::move(products))};
    return Ready(std::move(categories));
}

engine::Task<std::shared_ptr<ShowCase>> MemoryShopRepository::Purchase(std::shared_ptr<PurchaseReceipt>) {
    // The three collections are empty but not null. The receipt is ignored, so a null one succeeds
    // here while the API repository refuses it.
    return Ready(std::make_shared<ShowCase>(std::make_shared<RewardCollection>(std::vector<InventoryItemPtr>{}),
                                            std::make_shared<HeroCollection>(std::vector<HeroPtr>{}),
                                            std::make_shared<SkinCollection>(std::vector<std::shared_ptr<HeroSkin>>{})));
}

engine::Task<std::shared_ptr<ShowCase>> MemoryShopRepository::Preview(ShopProductPtr) {
    throw std::logic_error("[shop] a product preview is not implemented in memory");
}

// ---- Use cases.

engine::Task<std::shared_ptr<ShopDealCollection>> DealsFinder::Execute() {
    return ForwardTo(m_ShopRepository, kRepository, [](ShopRepository& repository) { return repository.GetDeals(); });
}

engine::Task<std::shared_ptr<ShopCategories>> ProductsFinder::Execute() {
    // GetProducts yields a bare list of categories; Catalogue awaits it and supplies the
    // ShopCategories this use case promises.
    return ForwardTo(m_ShopRepository, kRepository,
                     [](ShopRepository& repository) { return Catalogue(repository.GetProducts()); });
}

engine::Task<std::shared_ptr<ShowCase>> ProductPreviewer::Execute(ShopProductPtr product) {
    // The lambda captures the parameter by reference and moves from it, so it has to run before
    // Execute returns, and only once: a second run would pass a null product.
    return ForwardTo(m_ShopRepository, kRepository,
                     [&product](ShopRepository& repository) { return repository.Preview(std::move(product)); });
}

engine::Task<std::shared_ptr<ShowCase>> ProductPurchaser::Execute(std::shared_ptr<PurchaseReceipt> receipt) {
    // The receipt is captured by reference and moved out as in ProductPreviewer, with the same
    // limits. Ownership passes to the repository's call, so the receipt must not be used here
    // afterwards.
    return ForwardTo(m_ShopRepository, kRepository,
                     [&receipt](ShopRepository& repository) { return repository.Purchase(std::move(receipt)); });
}

}  // namespace zk::Zentrik
