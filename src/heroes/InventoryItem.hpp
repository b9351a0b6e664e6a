#pragma once
// The one record for every countable thing the player owns or wins that is not a hero (currencies, points,
// boxes, tickets, skins), and the inventory. What an item is follows from its item id alone, by fixed id
// sets, plus the attributes' type for weapon skins.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/Params.hpp"
#include "heroes/InventoryHttpResponse.hpp"

namespace zk::Zentrik {

// A query read the attributes of an item made without them (an item 12 built without attributes).
class MissingItemAttributes : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class InventoryItem;
using InventoryItemPtr = std::shared_ptr<InventoryItem>;

class InventoryItem : public Params {
public:
    // Every field.
    InventoryItem(std::int32_t itemId, std::string itemName, float amount, std::int32_t index, bool isCrypto,
                  std::shared_ptr<Zentrik::Attributes> attributes);
    // Attributes: a new empty record (every field absent).
    InventoryItem(std::int32_t itemId, std::string itemName, float amount, std::int32_t index, bool isCrypto);
    // No name, index 0, no attributes at all (the in-memory demonstration shop).
    InventoryItem(std::int32_t itemId, float amount, bool isCrypto);

    // An element of "/inventory": the catalogue's label for the id ("????" when it has none), the amount as a
    // float, empty attributes (the element's name and attributes are not used). Throws ItemNamesNotLive
    // without a live catalogue.
    static InventoryItemPtr FromInventoryElement(const InventoryItemHttpResponse& element);
    // An item granted by an answer (a claim, a purchase): the catalogue's label for the id ("????" when it has
    // none), the amount as a float, index, crypto flag and attributes as sent. Throws ItemNamesNotLive without
    // a live catalogue.
    static InventoryItemPtr FromGrantedItem(const InventoryItemHttpResponse& element);
    // An item of a reward track's step: as FromGrantedItem, but index -1 and not crypto whatever the element says.
    static InventoryItemPtr FromTrackItem(const InventoryItemHttpResponse& element);

    // The id sets behind the queries below, for records that carry an item id alone.
    static bool IsSkinId(std::int32_t itemId);
    static bool IsHeroId(std::int32_t itemId);

    [[nodiscard]] std::int32_t ItemId() const { return m_ItemId; }
    // Localisation key of the item's name.
    [[nodiscard]] const std::string& ItemName() const { return m_ItemName; }
    [[nodiscard]] float ItemAmount() const { return m_ItemAmount; }
    // The item's position in the backend's inventory: the handle for consuming it.
    [[nodiscard]] std::int32_t ItemIndex() const { return m_ItemIndex; }
    [[nodiscard]] bool IsCrypto() const { return m_IsCrypto; }
    // None for an item made without attributes.
    [[nodiscard]] const std::shared_ptr<Zentrik::Attributes>& Attributes() const { return m_Attributes; }

    // Item 12.
    [[nodiscard]] bool IsSkin() const;
    // Item 12 with the attributes' type "50". Throws MissingItemAttributes for an item 12 without
    // attributes; other ids answer false without reading them.
    [[nodiscard]] bool IsWeaponSkin() const;
    // 38-43 and 46-51.
    [[nodiscard]] bool IsHero() const;
    // 39, 41, 43, 49, 50, 51 (every weapon is also a hero).
    [[nodiscard]] bool IsWeapon() const;
    // 7-10, 18-20, 29-37, 45, 52, 54, 57.
    [[nodiscard]] bool IsBox() const;

    // Adds to the amount (equal items are merged this way).
    void IncreaseAmount(float amount) { m_ItemAmount += amount; }

private:
    std::int32_t m_ItemId;
    std::string m_ItemName;
    float m_ItemAmount;
    std::int32_t m_ItemIndex;
    bool m_IsCrypto;
    std::shared_ptr<Zentrik::Attributes> m_Attributes;
};

class Inventory : public Params {
public:
    explicit Inventory(std::vector<InventoryItemPtr> items) : m_Items(std::move(items)) {}

    // In the order received.
    [[nodiscard]] const std::vector<InventoryItemPtr>& Items() const { return m_Items; }

    static std::shared_ptr<Inventory> Empty() { return std::make_shared<Inventory>(std::vector<InventoryItemPtr>{}); }

private:
    std::vector<InventoryItemPtr> m_Items;
};

}  // namespace zk::Zentrik
