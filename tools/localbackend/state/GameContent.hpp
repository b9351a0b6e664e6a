#pragma once
// The stateful mode's fixed game content: the reward tracks (levels, trophy road, game-mode unlocks), the quest
// list, the leagues, the roulette's wheel, what each box can give, and the shop's deals and products. What a
// player did with them (claims, progress, purchases) is in the state database; these tables never change.
// Item ids and names follow the client's item catalogue: 1 gems, 2 kv, 7-10, 18-20, 29-37, 45, 52, 54, 57 boxes,
// 12 a skin (attributes serie, type "00" character or "50" weapon, asset), 38-43 and 46-51 heroes (attributes
// type and asset), 28 energy tickets.
#include <cstdint>
#include <string>
#include <vector>

#include "heroes/InventoryHttpResponse.hpp"

namespace localbackend::content {

using zk::Zentrik::InventoryItemHttpResponse;

inline constexpr std::int32_t kGems = 1;
inline constexpr std::int32_t kKv = 2;
inline constexpr std::int32_t kSkin = 12;
inline constexpr std::int32_t kStarterBox = 52;

bool IsHeroItem(std::int32_t id);
bool IsBoxItem(std::int32_t id);

// An item as the answers carry it; a skin or a hero item takes its attributes.
InventoryItemHttpResponse Item(std::int32_t id, std::int32_t amount, const char* name);
InventoryItemHttpResponse Skin(const char* type, const char* asset, const char* name);
InventoryItemHttpResponse HeroItem(std::int32_t id, const char* type, const char* asset, const char* name);

struct LevelReward {
    std::int32_t level;
    InventoryItemHttpResponse reward;
};
const std::vector<LevelReward>& LevelRewards();

struct TrophyRoadStep {
    std::string id;
    std::int32_t trophiesNeeded;
    InventoryItemHttpResponse reward;
};
const std::vector<TrophyRoadStep>& TrophyRoad();

struct UnlockModeReward {
    std::int32_t modeId;
    std::int32_t trophies;
    InventoryItemHttpResponse reward;
};
const std::vector<UnlockModeReward>& UnlockModeRewards();

struct Quest {
    std::string id;
    std::string category;
    std::string description;
    std::string type;
    std::int32_t maxProgress;
    std::int32_t startProgress;  // a new account's progress (the daily sign-in is complete at once)
    std::vector<InventoryItemHttpResponse> rewards;
};
struct QuestCategory {
    std::string name;
    bool isCrypto;
};
const std::vector<QuestCategory>& QuestCategories();
const std::vector<Quest>& Quests();
const Quest* QuestOfId(const std::string& id);

struct LeagueReward {
    std::int32_t id;  // item id
    std::int32_t amount;
};
struct League {
    std::string id;
    std::int32_t category;  // 0 BRONZE .. 3 DIAMOND
    std::int32_t type;      // 0 NORMAL (gems), 1 CRYPTO (whole zeko tokens: 10^18 balance units each)
    std::int32_t cost;
    std::int32_t minLevel;
    std::vector<LeagueReward> rewards;  // by position, 0 first
};
const std::vector<League>& Leagues();
const League* LeagueOfId(const std::string& id);

struct WheelSlot {
    std::string id;
    std::int32_t probability;  // a weight out of the wheel's total
    std::string rank;          // "ultra", "hot" or "normal"
    InventoryItemHttpResponse reward;
};
const std::vector<WheelSlot>& Wheel();

// One possible outcome of a box, picked by weight.
struct BoxOutcome {
    std::int32_t weight;
    std::vector<InventoryItemHttpResponse> items;  // hero items make heroes
};
// The outcomes of a box item, or none for an id that is not a box the backend opens.
const std::vector<BoxOutcome>* BoxTable(std::int32_t boxId);

struct Deal {
    std::string offerId;
    std::int32_t prizeId;
    std::int32_t quantity;
    std::int32_t realPrice;
    std::int32_t offerPrice;
    std::int32_t offerDate;  // 0 DAILY, 1 WEEKLY, 2 MONTHLY
    std::int32_t offerType;  // 0 CHEST, 1 HERO, 2 CONSUMABLE
    bool crypto;
};
const std::vector<Deal>& Deals();

struct Product {
    std::string categoryId;
    std::string id;
    std::string name;
    std::string description;
    std::string image;
    std::int32_t price;
    std::int32_t currency;  // 0 FIAT (a store's receipt: never sold by the server), 1 GEMS, 2 ZEKO, 3 KV
    std::int32_t discount;  // subtracted from the price
    std::int32_t discountEndsIn;
    std::int32_t stock;  // -1: unlimited
    InventoryItemHttpResponse item;
};
struct ProductCategory {
    std::string id;
    std::string name;
    bool special;
};
const std::vector<ProductCategory>& ProductCategories();
const std::vector<Product>& Products();
const Product* ProductOfId(const std::string& id);

}  // namespace localbackend::content
