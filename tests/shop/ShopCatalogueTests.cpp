// The shop's catalogue records: discount times and texts, stock, the derived product lists, lookups, the
// preview rule and the deals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "heroes/InventoryItem.hpp"
#include "shop/ShopCatalogue.hpp"
#include "shop/ShopDeal.hpp"

namespace {

using namespace zk::Zentrik;

// Checks the shop's records on their own, with no scene or backend. Products are built by a
// helper, grouped into categories or given a discount, and the derived answers are read back:
// price to pay, time left, stock, preview, product lists and lookup by id. Time is passed in as
// this fixed moment instead of being read from a clock, so the formatted texts come out the same
// on every run. The deals are tested last, for their order and their fields.
constexpr std::int64_t kNow = 1700000000;

// Goes through the constructor that takes no stock, so these products count as unlimited. A null
// discount is allowed and reads as an amount of 0.
std::shared_ptr<ShopProduct> Product(std::string id, std::int32_t price, std::int32_t itemId = 1,
                                     std::shared_ptr<ShopProductDiscount> discount = nullptr,
                                     ShopProductCurrency currency = ShopProductCurrency::GEMS) {
    return std::make_shared<ShopProduct>(std::move(id), "Name", "Description", "17", price, "provider",
                                         std::make_shared<InventoryItem>(itemId, "", 1.0f, 0, false),
                                         std::move(discount), currency);
}

struct TimeCase {
    // Negative when the discount has already ended.
    std::int64_t secondsLeft;
    const char* text;
};

TEST(ShopProductDiscountTest, TheTimeLeftIsFormattedFromItsComponents) {
    // Minutes are dropped once there is a full day, so 2 days and 4 hours read "02 d 04h", and
    // seconds are cut off, so 59 reads "00h 00m". A past end keeps the sign on each part: -11100
    // seconds is -3 hours and -5 minutes. At exactly -2 days hours and minutes are both 0, and
    // negative days are not shown.
    const TimeCase cases[] = {
        {3 * 3600 + 5 * 60, "03h 05m"},
        {2 * 86400 + 4 * 3600, "02 d 04h"},
        {86400, "01 d 00h"},
        {59, "00h 00m"},
        {0, "00h 00m"},
        {23 * 3600 + 59 * 60 + 59, "23h 59m"},
        {-(3 * 3600 + 5 * 60), "-03h -05m"},
        {-2 * 86400, "00h 00m"},
        {12 * 86400 + 3600, "12 d 01h"},
    };
    for (const TimeCase& c : cases) {
        // The end time is a 32-bit value. The largest offset here, 1040400 seconds, keeps the sum
        // well below the limit of 2147483647.
        ShopProductDiscount discount(10, static_cast<std::int32_t>(kNow + c.secondsLeft));
        EXPECT_EQ(discount.EndsAtTimeDifference(kNow), c.secondsLeft);
        EXPECT_EQ(discount.EndsInFormatted(kNow), c.text) << c.secondsLeft;
    }
}

// Amount and end time are independent: an end time with amount 0 is a flash that leaves the price
// at 100, while amount 30 without an end time lowers 100 to 70 and is no flash.
TEST(ShopProductDiscountTest, ADiscountNeedsAnAmountAndAFlashOnlyAnEndTime) {
    auto future = static_cast<std::int32_t>(kNow + 600);
    auto flashOnly = Product("a", 100, 1, std::make_shared<ShopProductDiscount>(0, future));
    EXPECT_FALSE(flashOnly->HasDiscount());
    EXPECT_TRUE(flashOnly->Discount()->IsFlash());
    EXPECT_EQ(flashOnly->PriceToPay(), 100);
    auto discounted = Product("b", 100, 1, std::make_shared<ShopProductDiscount>(30, 0));
    EXPECT_TRUE(discounted->HasDiscount());
    EXPECT_FALSE(discounted->Discount()->IsFlash());
    EXPECT_EQ(discounted->PriceToPay(), 70);
    // No discount given reads as none.
    EXPECT_EQ(Product("c", 5)->Discount()->Amount(), 0);
}

TEST(ShopProductTest, StockCurrencyAndPreview) {
    EXPECT_FALSE(Product("a", 1)->OutStock());  // built without a stock: never out of stock
    EXPECT_TRUE(Product("a", 1)->Stock()->Infinite());
    auto item = std::make_shared<InventoryItem>(7, "", 1.0f, 0, false);
    // Uses the constructor with an explicit stock: none left of 10 and not infinite, which is what
    // makes the product run out.
    ShopProduct limited("l", "", "", "", 5, "", item, nullptr, std::make_shared<ShopProductStock>(0, 10, false),
                        ShopProductCurrency::KV);
    EXPECT_TRUE(limited.OutStock());
    EXPECT_EQ(limited.Stock()->ToString(), "0/10");
    EXPECT_TRUE(limited.IsCryptoCurrency());
    EXPECT_TRUE(Product("z", 1, 1, nullptr, ShopProductCurrency::ZEKO)->IsCryptoCurrency());
    EXPECT_FALSE(Product("g", 1, 1, nullptr, ShopProductCurrency::GEMS)->IsCryptoCurrency());
    EXPECT_FALSE(Product("f", 1, 1, nullptr, ShopProductCurrency::FIAT)->IsCryptoCurrency());

    // The preview depends on the item id: 12, 38 and 39 have one, box 7 does not.
    EXPECT_TRUE(Product("skin", 1, 12)->HasPreview());
    EXPECT_TRUE(Product("hero", 1, 38)->HasPreview());
    EXPECT_TRUE(Product("weapon", 1, 39)->HasPreview());
    EXPECT_FALSE(Product("box", 1, 7)->HasPreview());
    // A skin made without attributes still previews (the skin test needs none).
    ShopProduct bare("s", "", "", "", 1, "", std::make_shared<InventoryItem>(12, 1.0f, false), nullptr,
                     ShopProductCurrency::GEMS);
    EXPECT_TRUE(bare.HasPreview());
}

TEST(ShopCategoriesTest, ListsEveryProductInOrderAndTheFreeOnes) {
    // Placed in both categories below to show that the derived lists keep repeats and do not merge
    // them.
    auto freeBox = Product("free", 0, 7, std::make_shared<ShopProductDiscount>(5, 0));  // free despite a discount
    auto gems = Product("gems", 100);
    auto skin = Product("skin", 300, 12);
    ShopCategories catalogue(
        {std::make_shared<ShopCategory>("c1", "daily", true, std::vector<ShopProductPtr>{freeBox, gems}),
         std::make_shared<ShopCategory>("c2", "skins", false, std::vector<ShopProductPtr>{skin, freeBox})});
    // The elements are compared as pointers, so these must be the very same products. The
    // parentheses around the vector keep the macro from splitting it at its commas.
    EXPECT_EQ(catalogue.Products(), (std::vector<ShopProductPtr>{freeBox, gems, skin, freeBox}));
    EXPECT_EQ(catalogue.FreeProducts(), (std::vector<ShopProductPtr>{freeBox, freeBox}));
    EXPECT_EQ(catalogue.Categories().size(), 2u);
    EXPECT_TRUE(catalogue.Categories()[0]->Special());
    EXPECT_EQ(catalogue.GetShopProduct("skin"), skin);
    // The lookup respects case, and an id that is not found gives null instead of throwing.
    EXPECT_EQ(catalogue.GetShopProduct("SKIN"), nullptr);
    EXPECT_EQ(catalogue.GetShopProduct("none"), nullptr);

    ShopCategories empty({});
    EXPECT_TRUE(empty.Products().empty());
    EXPECT_TRUE(empty.FreeProducts().empty());
}

// Both products share an id and differ in price, 10 and 20; comparing pointers shows that the
// first category wins.
TEST(ShopCategoriesTest, AnIdInTwoCategoriesFindsTheEarlierCategorysProduct) {
    auto first = Product("same", 10);
    auto second = Product("same", 20);
    ShopCategories catalogue({std::make_shared<ShopCategory>("a", "a", false, std::vector<ShopProductPtr>{first}),
                              std::make_shared<ShopCategory>("b", "b", false, std::vector<ShopProductPtr>{second})});
    EXPECT_EQ(catalogue.GetShopProduct("same"), first);
}

TEST(ShopDealsTest, UnclaimedKeepsTheOrderOfTheDealsNotTaken) {
    // The numbers all differ from one another, so a getter that returned the wrong field would be
    // noticed below.
    auto deal = [](const char* name, bool claimed) {
        return std::make_shared<ShopDeal>(name, 100, claimed, 50, 80, 7, DealDate::WEEKLY, DealType::CHEST, 2, false,
                                          3);
    };
    ShopDealCollection deals({deal("a", false), deal("b", true), deal("c", false)});
    std::vector<std::shared_ptr<ShopDeal>> open = deals.Unclaimed();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0]->Name(), "a");
    EXPECT_EQ(open[1]->Name(), "c");
    // Unclaimed() gives a separate list: the collection still holds all three deals, the claimed
    // one included.
    EXPECT_EQ(deals.ShopDeals().size(), 3u);
    const ShopDeal& first = *deals.ShopDeals()[0];
    EXPECT_EQ(first.EndsAt(), 100);
    EXPECT_EQ(first.DealPrice(), 50);
    EXPECT_EQ(first.RealPrice(), 80);
    EXPECT_EQ(first.PrizeId(), 7);
    EXPECT_EQ(first.GetDealDate(), DealDate::WEEKLY);
    EXPECT_EQ(first.GetDealType(), DealType::CHEST);
    EXPECT_EQ(first.Amount(), 2);
    EXPECT_EQ(first.DealIndex(), 3);
    // Called on the class, not on a deal, so the answer is the same for every deal.
    EXPECT_FALSE(ShopDeal::IsSkin());
}

}  // namespace
