#pragma once
// The shop's catalogue: products grouped in categories, each priced in one of four currencies, with a
// discount (possibly none), a stock (possibly unlimited) and the inventory item it grants. Plain records,
// built by the shop repository from the backend's answers; nothing here talks to the backend.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Params.hpp"
#include "heroes/InventoryItem.hpp"

namespace zk::Zentrik {

// GEMS is paid from the wallet's gem balance; ZEKO and KV, the crypto currencies, from its token balances.
enum class ShopProductCurrency : std::int32_t { FIAT = 0, GEMS = 1, ZEKO = 2, KV = 3 };

class ShopProductDiscount : public Params {
public:
    ShopProductDiscount(std::int32_t amount, std::int32_t endsIn) : m_Amount(amount), m_EndsIn(endsIn) {}

    // Subtracted from the list price; a discount exists only when it is greater than 0.
    [[nodiscard]] std::int32_t Amount() const { return m_Amount; }
    // When the discount ends, as Unix time in seconds (an absolute time despite the name); 0: no end given.
    [[nodiscard]] std::int32_t EndsIn() const { return m_EndsIn; }

    // Seconds from now until the end (negative once passed).
    [[nodiscard]] std::int64_t EndsAtTimeDifference() const;
    [[nodiscard]] std::int64_t EndsAtTimeDifference(std::int64_t nowUnixSeconds) const;
    // The difference as "HHh MMm" when under a day, else "DD d HHh"; each component two digits at least,
    // a negative one keeps its minus sign ("-03h -05m").
    [[nodiscard]] std::string EndsInFormatted() const;
    [[nodiscard]] std::string EndsInFormatted(std::int64_t nowUnixSeconds) const;
    // An end time is set (whatever the amount).
    [[nodiscard]] bool IsFlash() const { return m_EndsIn > 0; }

private:
    std::int32_t m_Amount;
    std::int32_t m_EndsIn;
};

class ShopProductStock : public Params {
public:
    ShopProductStock(std::int32_t available, std::int32_t total, bool infinite)
        : m_Available(available), m_Total(total), m_Infinite(infinite) {}

    [[nodiscard]] std::int32_t Available() const { return m_Available; }
    [[nodiscard]] std::int32_t Total() const { return m_Total; }
    [[nodiscard]] bool Infinite() const { return m_Infinite; }
    // "available/total".
    [[nodiscard]] std::string ToString() const;

private:
    std::int32_t m_Available;
    std::int32_t m_Total;
    bool m_Infinite;
};

class ShopProduct;
using ShopProductPtr = std::shared_ptr<ShopProduct>;

class ShopProduct : public Params {
public:
    // Every field; a missing discount reads as none (0, 0), a missing stock as unlimited.
    ShopProduct(std::string id, std::string name, std::string description, std::string image, std::int32_t price,
                std::string provider, InventoryItemPtr item, std::shared_ptr<ShopProductDiscount> discount,
                std::shared_ptr<ShopProductStock> stock, ShopProductCurrency currency);
    // The stock is unlimited (available 0, total 0, infinite).
    ShopProduct(std::string id, std::string name, std::string description, std::string image, std::int32_t price,
                std::string provider, InventoryItemPtr item, std::shared_ptr<ShopProductDiscount> discount,
                ShopProductCurrency currency);

    // The key of preview and purchase requests.
    [[nodiscard]] const std::string& Id() const { return m_Id; }
    // Shown as is, not localised.
    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] const std::string& Description() const { return m_Description; }
    // A decimal sprite id.
    [[nodiscard]] const std::string& Image() const { return m_Image; }
    // The list price in units of Currency(); 0 is free.
    [[nodiscard]] std::int32_t Price() const { return m_Price; }
    // Carried, never interpreted.
    [[nodiscard]] const std::string& Provider() const { return m_Provider; }
    // What the product grants.
    [[nodiscard]] const InventoryItemPtr& Item() const { return m_Item; }
    [[nodiscard]] const std::shared_ptr<ShopProductDiscount>& Discount() const { return m_Discount; }
    [[nodiscard]] const std::shared_ptr<ShopProductStock>& Stock() const { return m_Stock; }
    [[nodiscard]] ShopProductCurrency Currency() const { return m_Currency; }

    // The discount's amount is greater than 0.
    [[nodiscard]] bool HasDiscount() const { return m_Discount->Amount() > 0; }
    // Limited and none left.
    [[nodiscard]] bool OutStock() const { return !m_Stock->Infinite() && m_Stock->Available() == 0; }
    // Priced in ZEKO or KV.
    [[nodiscard]] bool IsCryptoCurrency() const {
        return m_Currency == ShopProductCurrency::ZEKO || m_Currency == ShopProductCurrency::KV;
    }
    // The granted item is a skin, a hero or a weapon.
    [[nodiscard]] bool HasPreview() const;
    // The list price minus the discount when there is one.
    [[nodiscard]] std::int32_t PriceToPay() const { return HasDiscount() ? m_Price - m_Discount->Amount() : m_Price; }

private:
    std::string m_Id;
    std::string m_Name;
    std::string m_Description;
    std::string m_Image;
    std::int32_t m_Price;
    std::string m_Provider;
    InventoryItemPtr m_Item;
    std::shared_ptr<ShopProductDiscount> m_Discount;
    std::shared_ptr<ShopProductStock> m_Stock;
    ShopProductCurrency m_Currency;
};

class ShopCategory : public Params {
public:
    ShopCategory(std::string id, std::string name, bool special, std::vector<ShopProductPtr> products)
        : m_Id(std::move(id)), m_Name(std::move(name)), m_Special(special), m_Products(std::move(products)) {}

    [[nodiscard]] const std::string& Id() const { return m_Id; }
    // A localisation key on the category tab, plain text on the category header.
    [[nodiscard]] const std::string& Name() const { return m_Name; }
    // A highlighted category with its own tab look.
    [[nodiscard]] bool Special() const { return m_Special; }
    // In display order.
    [[nodiscard]] const std::vector<ShopProductPtr>& Products() const { return m_Products; }

private:
    std::string m_Id;
    std::string m_Name;
    bool m_Special;
    std::vector<ShopProductPtr> m_Products;
};

// The whole catalogue. The product lists are built once, in the constructor; a changed catalogue is a new
// ShopCategories.
class ShopCategories : public Params {
public:
    explicit ShopCategories(std::vector<std::shared_ptr<ShopCategory>> categories);

    // In the order the backend sent them.
    [[nodiscard]] const std::vector<std::shared_ptr<ShopCategory>>& Categories() const { return m_Categories; }
    // Every product of every category, categories in order, each category's products in order; a product
    // listed in two categories is there twice.
    [[nodiscard]] const std::vector<ShopProductPtr>& Products() const { return m_Products; }
    // The products of Products() whose list price is 0, in the same order.
    [[nodiscard]] const std::vector<ShopProductPtr>& FreeProducts() const { return m_FreeProducts; }
    // The first product (in Products() order) whose id is exactly productId, or nullptr.
    [[nodiscard]] ShopProductPtr GetShopProduct(const std::string& productId) const;

private:
    std::vector<std::shared_ptr<ShopCategory>> m_Categories;
    std::vector<ShopProductPtr> m_FreeProducts;
    std::vector<ShopProductPtr> m_Products;
};

// Marker of what a product grants; no flow of the shop reads it.
class ShopProductAttributes {
public:
    virtual ~ShopProductAttributes() = default;
};
class BoxShopProductAttributes : public ShopProductAttributes {};
class CharacterShopProductAttributes : public ShopProductAttributes {
public:
    [[nodiscard]] static std::string GetAsset() { return "11"; }
};
class WeaponShopProductAttributes : public ShopProductAttributes {
public:
    [[nodiscard]] static std::string GetAsset() { return "12"; }
};
class EmptyShopProductAttributes : public ShopProductAttributes {};

}  // namespace zk::Zentrik
