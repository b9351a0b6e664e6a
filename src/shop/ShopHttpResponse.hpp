#pragma once
// The shop's answers: the deals ("/shop/offer"), the catalogue ("/shop/products") and what a purchase or a
// preview gives ("/shop/purchase", "/shop/preview"). Members are the JSON names. The lists and records a mapping
// reads are optional, so that an answer missing one fails instead of giving a partial catalogue or showcase.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/APIResponse.hpp"
#include "engine/json/JsonRecord.hpp"
#include "heroes/HeroHttpResponse.hpp"
#include "heroes/InventoryHttpResponse.hpp"

namespace zk::Zentrik {

struct Offer {
    std::string offerId;  // not read
    std::int32_t prizeId = 0;
    std::int32_t quantity = 0;
    std::int32_t realPrice = 0;
    std::int32_t offerPrice = 0;
    std::int32_t offerDate = 0;  // a DealDate
    std::int32_t offerType = 0;  // a DealType
    std::int32_t offerIndex = 0;
    bool isClaimed = false;
    std::int32_t endsAt = 0;
    bool crypto = false;
};
ZK_JSON_RECORD(Offer, offerId, prizeId, quantity, realPrice, offerPrice, offerDate, offerType, offerIndex, isClaimed,
               endsAt, crypto);

struct OffersResponseData {
    std::optional<std::vector<Offer>> offers;
};
ZK_JSON_RECORD(OffersResponseData, offers);

// GET "/shop/offer": only `data`.
struct OffersResponse {
    std::optional<OffersResponseData> data;
};
ZK_JSON_RECORD(OffersResponse, data);

struct ShopProductStockHttpResponse {
    std::int32_t available = 0;
    std::int32_t total = 0;
    bool infinite = false;
};
ZK_JSON_RECORD(ShopProductStockHttpResponse, available, total, infinite);

struct ShopProductDiscountHttpResponse {
    std::int32_t amount = 0;
    std::int32_t endsIn = 0;  // Unix seconds; 0: no end
};
ZK_JSON_RECORD(ShopProductDiscountHttpResponse, amount, endsIn);

struct ShopProductHttpResponse {
    std::string id;
    std::string name;
    std::string description;
    std::string image;  // a decimal sprite id
    std::int32_t price = 0;
    std::string provider;
    std::optional<ShopProductStockHttpResponse> stock;
    std::optional<ShopProductDiscountHttpResponse> discount;
    std::int32_t currency = 0;  // a ShopProductCurrency
    std::optional<InventoryItemHttpResponse> item;
};
ZK_JSON_RECORD(ShopProductHttpResponse, id, name, description, image, price, provider, stock, discount, currency, item);

struct ShopCategoryHttpResponse {
    std::string id;
    std::string name;
    bool special = false;
    std::optional<std::vector<ShopProductHttpResponse>> products;
};
ZK_JSON_RECORD(ShopCategoryHttpResponse, id, name, special, products);

struct ShopCategoryHttpDataResponse {
    std::optional<std::vector<ShopCategoryHttpResponse>> categories;
};
ZK_JSON_RECORD(ShopCategoryHttpDataResponse, categories);

// GET "/shop/products".
struct ShopCategoryHttpRootResponse : APIResponse {
    std::optional<ShopCategoryHttpDataResponse> data;
};
ZK_JSON_RECORD(ShopCategoryHttpRootResponse, statusCode, success, message, data);

// A record without fields: a purchase item's attributes are not read.
struct ShopProductPurchaseAttributesHttpResponse {};
ZK_JSON_RECORD(ShopProductPurchaseAttributesHttpResponse);

struct ShopProductPurchaseItemHttpResponse {
    std::int32_t id = 0;
    std::int32_t amount = 0;
    bool isCrypto = false;
    std::int32_t index = 0;
    ShopProductPurchaseAttributesHttpResponse attributes;
};
ZK_JSON_RECORD(ShopProductPurchaseItemHttpResponse, id, amount, isCrypto, index, attributes);

struct ShopProductPurchaseDataHttpResponse {
    std::optional<std::vector<ShopProductPurchaseItemHttpResponse>> items;
    std::optional<std::vector<SkinHttpResponse>> skins;
    std::optional<std::vector<HeroHttpResponse>> heros;
};
ZK_JSON_RECORD(ShopProductPurchaseDataHttpResponse, items, skins, heros);

// POST "/shop/purchase" and "/shop/preview".
struct ShopProductPurchaseHttpResponse : APIResponse {
    std::optional<ShopProductPurchaseDataHttpResponse> data;
};
ZK_JSON_RECORD(ShopProductPurchaseHttpResponse, statusCode, success, message, data);

}  // namespace zk::Zentrik
