/*
 * Holds the game's fixed tables and the helpers that build the items in them. A table is a
 * function-local static: it is built on the first call, with the initialisation made thread-safe
 * by the language, and later calls return a reference to the same vector. Pointers from the id
 * lookups and from BoxTable therefore stay valid while the program runs. The order of rows matters
 * where weights are walked, and the ids are the keys under which the state database remembers
 * claims, progress and stock.
 */
#include "localbackend/state/GameContent.hpp"

#include <algorithm>
#include <array>

namespace localbackend::content {

namespace {

// Scans from the front and returns the first entry whose member equals the key, or null when none
// does. The pointer goes into the table itself, so the table must outlive it and must not grow;
// the static tables here meet both conditions.
template <typename T, typename Key, typename Member>
const T* Find(const std::vector<T>& table, const Key& key, Member member) {
    auto it = std::find_if(table.begin(), table.end(), [&](const T& entry) { return entry.*member == key; });
    return it == table.end() ? nullptr : &*it;
}

// A discount that ends in 2030, so that the catalogue's order by end time is stable.
constexpr std::int32_t kDiscountEnd = 1900000000;

}  // namespace

// The two ranges leave out 44 and 45. GameState::Grant uses this test to turn a prize into a hero
// instead of an inventory item, so a hero id missing here would be stored as a plain item.
bool IsHeroItem(std::int32_t id) { return (id >= 38 && id <= 43) || (id >= 46 && id <= 51); }

// Accepts more ids than BoxTable can open: 10, for example, is a box here but has no outcomes
// there.
bool IsBoxItem(std::int32_t id) {
    static constexpr std::array<std::int32_t, 20> kBoxes = {7,  8,  9,  10, 18, 19, 20, 29, 30, 31,
                                                            32, 33, 34, 35, 36, 37, 45, 52, 54, 57};
    return std::find(kBoxes.begin(), kBoxes.end(), id) != kBoxes.end();
}

InventoryItemHttpResponse Item(std::int32_t id, std::int32_t amount, const char* name) {
    InventoryItemHttpResponse item;
    item.id = id;
    item.amount = amount;
    item.name = name;
    return item;
}

// The amount is fixed at 1 and the serie at "00"; type and asset together decide which heroes can
// wear the skin.
InventoryItemHttpResponse Skin(const char* type, const char* asset, const char* name) {
    InventoryItemHttpResponse item = Item(kSkin, 1, name);
    item.attributes.type = type;
    item.attributes.serie = "00";
    item.attributes.asset = asset;
    return item;
}

InventoryItemHttpResponse HeroItem(std::int32_t id, const char* type, const char* asset, const char* name) {
    InventoryItemHttpResponse item = Item(id, 1, name);
    item.attributes.type = type;
    item.attributes.asset = asset;
    return item;
}

const std::vector<LevelReward>& LevelRewards() {
    static const std::vector<LevelReward> table = {
        {1, Item(kGems, 50, "gem")},           {2, Item(7, 1, "box_hero")},
        {3, Item(28, 2, "energy_ticket")},     {4, Skin("00", "3", "RUSTY CHROME")},
        {5, Item(kGems, 100, "gem")},          {6, Item(8, 1, "box_super_hero")},
        {7, Item(kKv, 5, "kv")},               {8, Skin("50", "4", "LAVA EMBER")},
        {9, Item(kGems, 200, "gem")},          {10, Item(9, 1, "box_ultra_hero")},
    };
    return table;
}

// Steps are stored as claimed under their id, so changing an id would make an already claimed step
// claimable again.
const std::vector<TrophyRoadStep>& TrophyRoad() {
    static const std::vector<TrophyRoadStep> table = {
        {"road-0", 0, Item(kGems, 20, "gem")},
        {"road-1", 100, Item(7, 1, "box_hero")},
        {"road-2", 200, Item(28, 3, "energy_ticket")},
        {"road-3", 300, HeroItem(47, "50", "5", "HALCYON")},
        {"road-4", 500, Skin("00", "5", "HALCYON DUSK")},
        {"road-5", 800, Item(9, 1, "box_ultra_hero")},
    };
    return table;
}

const std::vector<UnlockModeReward>& UnlockModeRewards() {
    static const std::vector<UnlockModeReward> table = {
        {3, 300, Item(kGems, 100, "gem")},
        {4, 500, Item(8, 1, "box_super_hero")},
        {6, 800, Skin("50", "7", "IRON AEGIS")},
    };
    return table;
}

const std::vector<QuestCategory>& QuestCategories() {
    static const std::vector<QuestCategory> table = {{"daily", false}, {"weekly", false}, {"crypto", true}};
    return table;
}

// The two numbers are the progress needed and the progress a new account starts with.
// "daily-login" has 1 and 1, so it counts as completed before anything is stored for the player.
const std::vector<Quest>& Quests() {
    static const std::vector<Quest> table = {
        {"daily-login", "daily", "Sign in today", "login", 1, 1, {Item(kGems, 10, "gem")}},
        {"daily-kills", "daily", "Get 10 kills", "kills", 10, 0, {Item(kGems, 25, "gem"), Item(28, 1, "energy_ticket")}},
        {"daily-matches", "daily", "Play 3 matches", "matches", 3, 0, {Item(7, 1, "box_hero")}},
        {"weekly-wins", "weekly", "Win 10 matches", "wins", 10, 0, {Item(8, 1, "box_super_hero")}},
        {"weekly-kills", "weekly", "Get 100 kills", "kills", 100, 0, {Item(kGems, 250, "gem")}},
        {"crypto-matches", "crypto", "Play 5 crypto matches", "matches", 5, 0, {Item(kKv, 10, "kv")}},
    };
    return table;
}

const Quest* QuestOfId(const std::string& id) { return Find(Quests(), id, &Quest::id); }

// Rewards are listed by final position, so four entries mean that positions 0 to 3 win something.
// The id must stay a decimal number, because entering a league converts it to an integer for the
// profile.
const std::vector<League>& Leagues() {
    static const std::vector<League> table = {
        {"0", 0, 0, 50, 1, {{kGems, 1000}, {kGems, 500}, {kGems, 250}, {kGems, 100}}},
        {"1", 1, 0, 250, 5, {{kGems, 2000}, {kGems, 1000}, {kGems, 500}, {kGems, 250}}},
        {"2", 2, 0, 500, 10, {{kGems, 4000}, {kGems, 2000}, {kGems, 1000}, {kGems, 500}}},
        {"3", 3, 0, 1000, 20, {{kGems, 8000}, {kGems, 4000}, {kGems, 2000}, {kGems, 1000}}},
        {"4", 0, 1, 500, 1, {{kKv, 50}, {kKv, 25}, {kKv, 10}, {kKv, 5}}},
        {"5", 1, 1, 1000, 5, {{kKv, 100}, {kKv, 50}, {kKv, 25}, {kKv, 10}}},
        {"6", 2, 1, 1500, 10, {{kKv, 200}, {kKv, 100}, {kKv, 50}, {kKv, 25}}},
        {"7", 3, 1, 2000, 20, {{kKv, 400}, {kKv, 200}, {kKv, 100}, {kKv, 50}}},
    };
    return table;
}

const League* LeagueOfId(const std::string& id) { return Find(Leagues(), id, &League::id); }

// The weights add up to 100, so each can be read as a percentage: the two "ultra" slots take 2 + 3
// = 5 of 100 rolls. The draw sums the weights itself, so a changed table needs no other edit, but
// the total must stay above zero.
const std::vector<WheelSlot>& Wheel() {
    static const std::vector<WheelSlot> table = {
        {"ultra-hero", 2, "ultra", HeroItem(48, "50", "9", "ORBIT")},
        {"ultra-box", 3, "ultra", Item(9, 1, "box_ultra_hero")},
        {"hot-gems", 10, "hot", Item(kGems, 200, "gem")},
        {"hot-skin", 5, "hot", Skin("00", "2", "NOVA NEON")},
        {"hot-box", 10, "hot", Item(8, 1, "box_super_hero")},
        {"normal-gems", 30, "normal", Item(kGems, 30, "gem")},
        {"normal-tickets", 25, "normal", Item(28, 2, "energy_ticket")},
        {"normal-kv", 15, "normal", Item(kKv, 2, "kv")},
    };
    return table;
}

// A box yields one whole outcome, with all of its items. Weights are relative to the sum of their
// own table: for box 7, rolls 0 to 49 give the first outcome, 50 to 79 the second and 80 to 99 the
// third. The starter table needs just one entry of weight 1.
const std::vector<BoxOutcome>* BoxTable(std::int32_t boxId) {
    static const std::vector<BoxOutcome> hero = {
        {50, {Item(kGems, 50, "gem"), Item(28, 1, "energy_ticket")}},
        {30, {HeroItem(42, "00", "8", "MANTIS")}},
        {20, {Skin("00", "4", "EMBER FROST"), Item(kGems, 20, "gem")}},
    };
    static const std::vector<BoxOutcome> superHero = {
        {60, {Item(kGems, 150, "gem"), Item(28, 2, "energy_ticket")}},
        {40, {HeroItem(40, "50", "10", "SABLE"), Item(kGems, 50, "gem")}},
    };
    static const std::vector<BoxOutcome> ultraHero = {
        {50, {HeroItem(47, "00", "6", "GRIT"), Item(kGems, 200, "gem")}},
        {50, {HeroItem(51, "50", "11", "TALON"), Skin("50", "5", "DAWN HALCYON")}},
    };
    static const std::vector<BoxOutcome> kv = {
        {70, {Item(kKv, 5, "kv")}},
        {30, {Item(kKv, 15, "kv"), Item(kGems, 20, "gem")}},
    };
    // A new player's box: always the same, so that the first lobby shows it.
    static const std::vector<BoxOutcome> starter = {
        {1, {Item(kGems, 100, "gem"), HeroItem(43, "50", "12", "QUILL"), Skin("00", "7", "AEGIS GILDED")}},
    };
    // An id without a table gives null, which OpenBox refuses before it takes anything from the
    // inventory.
    switch (boxId) {
        case 7:
            return &hero;
        case 8:
            return &superHero;
        case 9:
            return &ultraHero;
        case 19:
            return &kv;
        case kStarterBox:
            return &starter;
        default:
            return nullptr;
    }
}

const std::vector<Deal>& Deals() {
    static const std::vector<Deal> table = {
        {"deal-daily", 7, 1, 120, 80, 0, 0, false},
        {"deal-weekly", 41, 1, 900, 600, 1, 1, false},
        {"deal-monthly", 28, 10, 300, 150, 2, 2, true},
    };
    return table;
}

const std::vector<ProductCategory>& ProductCategories() {
    static const std::vector<ProductCategory> table = {
        {"gems", "shop_gems", false}, {"boxes", "shop_boxes", false}, {"special", "shop_special", true}};
    return table;
}

// After the texts come price, currency, discount, discount end and stock. "box-super" lists 300
// with a discount of 50, so a purchase takes 250 gems; "skin-nova" has a stock of 10, while -1
// means that stock is never counted.
const std::vector<Product>& Products() {
    static const std::vector<Product> table = {
        {"gems", "gems-500", "500 GEMS", "A pouch of gems", "1", 499, 0, 0, 0, -1, Item(kGems, 500, "gem")},
        {"gems", "gems-free", "FREE GEMS", "A gift", "2", 0, 1, 0, 0, -1, Item(kGems, 20, "gem")},
        {"boxes", "box-hero", "HERO BOX", "A box of heroes", "3", 100, 1, 0, 0, -1, Item(7, 1, "box_hero")},
        {"boxes", "box-super", "SUPER HERO BOX", "A better box", "4", 300, 1, 50, kDiscountEnd, -1,
         Item(8, 1, "box_super_hero")},
        {"special", "skin-nova", "NOVA NEON", "A character skin", "5", 250, 1, 0, 0, 10, Skin("00", "2", "NOVA NEON")},
        {"special", "hero-bastion", "BASTION", "A complement hero", "6", 2000, 2, 0, 0, 5,
         HeroItem(49, "50", "13", "BASTION")},
        {"special", "box-kv", "KV BOX", "Paid in kv", "7", 40, 3, 0, 0, -1, Item(19, 1, "box_kv")},
    };
    return table;
}

const Product* ProductOfId(const std::string& id) { return Find(Products(), id, &Product::id); }

}  // namespace localbackend::content
