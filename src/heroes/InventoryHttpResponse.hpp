#pragma once
// The item records of the backend's answers: the shared item element and its attributes, and the answer of
// "/inventory". Every answer that carries items (rewards, battle pass, shop, prizes) uses
// InventoryItemHttpResponse and Attributes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/APIResponse.hpp"
#include "engine/json/JsonRecord.hpp"
#include "framework/Params.hpp"

namespace zk::Zentrik {

// One entry of a bundle product's contents.
struct AttributesItemResponse : public Params {
    std::int32_t id = 0;
    std::int32_t amount = 0;
    std::string image;
};
ZK_JSON_RECORD(AttributesItemResponse, id, amount, image);

// The extra description of an item. For a skin (item 12) `type` is "00" (character) or "50" (weapon) and
// `serie` and `asset` name it; for a hero reward `type` and `asset` name the hero; `items` lists a bundle.
// The texts keep absent apart from empty: an item read from "/inventory" has every one absent.
struct Attributes {
    std::optional<std::string> asset;
    std::optional<std::string> type;
    std::optional<std::string> serie;
    std::optional<std::string> rarity;  // carried, not read
    std::vector<AttributesItemResponse> items;
};
ZK_JSON_RECORD(Attributes, asset, type, serie, rarity, items);

// One item of an answer.
struct InventoryItemHttpResponse {
    std::int32_t id = 0;
    std::int32_t amount = 0;
    bool isCrypto = false;
    std::int32_t index = 0;
    Attributes attributes;
    std::string name;  // not read: labels come from the item-name catalogue
};
ZK_JSON_RECORD(InventoryItemHttpResponse, id, amount, isCrypto, index, attributes, name);

// The inventory; `items` absent (or null) reads as an empty list.
struct InventoryHttpResponse {
    std::string userId;
    std::int32_t index = 0;
    std::vector<InventoryItemHttpResponse> items;
};
ZK_JSON_RECORD(InventoryHttpResponse, userId, index, items);

struct InventoryHttpResponseData {
    InventoryHttpResponse inventory;
};
ZK_JSON_RECORD(InventoryHttpResponseData, inventory);

// GET "/inventory".
struct InventoryResponse : APIResponse {
    InventoryHttpResponseData data;
};
ZK_JSON_RECORD(InventoryResponse, statusCode, success, message, data);

}  // namespace zk::Zentrik
