/*
 * Builds the shop's product records and derives the discount countdown, the stock text and flat
 * product lists over all categories. The constructors do the preparing: ShopProduct fills in a
 * missing discount or stock, ShopCategories flattens its categories, and the getters rely on that.
 * The time methods come in pairs, where one reads the system clock and passes it to the one that
 * computes.
 */
#include "shop/ShopCatalogue.hpp"

#include <chrono>
#include <cstdlib>

namespace zk::Zentrik {

namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

std::int64_t NowUnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// At least two digits; a negative value keeps its sign in front ("-03").
std::string TwoDigits(std::int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    return (value < 0 ? "-" : "") + (digits.size() < 2 ? "0" + digits : digits);
}

}  // namespace

std::int64_t ShopProductDiscount::EndsAtTimeDifference() const { return EndsAtTimeDifference(NowUnixSeconds()); }

std::int64_t ShopProductDiscount::EndsAtTimeDifference(std::int64_t nowUnixSeconds) const {
    // An end of 0 is not treated apart: at now = 1000 it gives -1000, and IsFlash() is what tells
    // that case.
    return std::int64_t{m_EndsIn} - nowUnixSeconds;
}

std::string ShopProductDiscount::EndsInFormatted() const { return EndsInFormatted(NowUnixSeconds()); }

std::string ShopProductDiscount::EndsInFormatted(std::int64_t nowUnixSeconds) const {
    // The components of a time span: whole days, then hours (0-23) and minutes (0-59), truncated toward zero.
    const std::int64_t span = EndsAtTimeDifference(nowUnixSeconds);
    // A span of 93784 s gives days 1, hours 26 % 24 = 2 and minutes 1563 % 60 = 3, and reads "01 d
    // 02h" with the minutes dropped; 3599 s reads "00h 59m".
    const std::int64_t days = span / kDay;
    const std::int64_t hours = (span / kHour) % 24;
    const std::int64_t minutes = (span / kMinute) % 60;
    if (days <= 0) return TwoDigits(hours) + "h " + TwoDigits(minutes) + "m";
    return TwoDigits(days) + " d " + TwoDigits(hours) + "h";
}

std::string ShopProductStock::ToString() const { return std::to_string(m_Available) + "/" + std::to_string(m_Total); }

// HasDiscount, OutStock and PriceToPay dereference the discount and stock unchecked, so neither
// may stay null. The default stock has to be infinite, since a limited one with 0 available counts
// as out of stock. A null item is kept as null.
ShopProduct::ShopProduct(std::string id, std::string name, std::string description, std::string image,
                         std::int32_t price, std::string provider, InventoryItemPtr item,
                         std::shared_ptr<ShopProductDiscount> discount, std::shared_ptr<ShopProductStock> stock,
                         ShopProductCurrency currency)
    : m_Id(std::move(id)),
      m_Name(std::move(name)),
      m_Description(std::move(description)),
      m_Image(std::move(image)),
      m_Price(price),
      m_Provider(std::move(provider)),
      m_Item(std::move(item)),
      m_Discount(discount ? std::move(discount) : std::make_shared<ShopProductDiscount>(0, 0)),
      m_Stock(stock ? std::move(stock) : std::make_shared<ShopProductStock>(0, 0, true)),
      m_Currency(currency) {}

ShopProduct::ShopProduct(std::string id, std::string name, std::string description, std::string image,
                         std::int32_t price, std::string provider, InventoryItemPtr item,
                         std::shared_ptr<ShopProductDiscount> discount, ShopProductCurrency currency)
    : ShopProduct(std::move(id), std::move(name), std::move(description), std::move(image), price, std::move(provider),
                  std::move(item), std::move(discount), std::make_shared<ShopProductStock>(0, 0, true), currency) {}

bool ShopProduct::HasPreview() const {
    // IsSkin first: a weapon skin is a skin, and IsWeaponSkin would read attributes an item may lack.
    return m_Item && (m_Item->IsSkin() || m_Item->IsHero() || m_Item->IsWeapon());
}

ShopCategories::ShopCategories(std::vector<std::shared_ptr<ShopCategory>> categories)
    : m_Categories(std::move(categories)) {
    // Reads m_Categories because the parameter has already been moved from.
    for (const auto& category : m_Categories) {
        if (!category) continue;
        m_Products.insert(m_Products.end(), category->Products().begin(), category->Products().end());
    }
    // Goes by the list price, not PriceToPay(): a product at 50 with a discount of 50 costs 0 but
    // is not listed here. Null products were copied along, hence the test.
    for (const ShopProductPtr& product : m_Products) {
        if (product && product->Price() == 0) m_FreeProducts.push_back(product);
    }
}

ShopProductPtr ShopCategories::GetShopProduct(const std::string& productId) const {
    // A linear scan on each call; when two products share an id, the later one cannot be reached
    // this way.
    for (const ShopProductPtr& product : m_Products) {
        if (product && product->Id() == productId) return product;
    }
    return nullptr;
}

}  // namespace zk::Zentrik
