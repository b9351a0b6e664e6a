/*
 * Builds inventory items from backend elements and classifies them by item id. The factories look
 * up the label in the live ItemNames catalogue and differ in which index, crypto flag and
 * attributes they keep. The kind queries search fixed id tables; only the weapon skin test also
 * reads the attributes.
 */
#include "heroes/InventoryItem.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "heroes/ItemNames.hpp"

namespace zk::Zentrik {

namespace {

constexpr std::int32_t kSkinId = 12;
constexpr std::array<std::int32_t, 12> kHeroIds = {38, 39, 40, 41, 42, 43, 46, 47, 48, 49, 50, 51};
// Each id here is also in kHeroIds, so a new weapon id must go into both tables to keep every
// weapon a hero. Item 41 answers true to both queries, item 40 only to IsHero.
constexpr std::array<std::int32_t, 6> kWeaponIds = {39, 41, 43, 49, 50, 51};
// The declared size must equal the number of ids: spare places would be filled with zeros, and id
// 0 would then count as a box.
constexpr std::array<std::int32_t, 20> kBoxIds = {7,  8,  9,  10, 18, 19, 20, 29, 30, 31,
                                                  32, 33, 34, 35, 36, 37, 45, 52, 54, 57};

template <std::size_t N>
bool In(const std::array<std::int32_t, N>& ids, std::int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

InventoryItem::InventoryItem(std::int32_t itemId, std::string itemName, float amount, std::int32_t index, bool isCrypto,
                             std::shared_ptr<Zentrik::Attributes> attributes)
    : m_ItemId(itemId),
      m_ItemName(std::move(itemName)),
      m_ItemAmount(amount),
      m_ItemIndex(index),
      m_IsCrypto(isCrypto),
      m_Attributes(std::move(attributes)) {}

// Supplies a fresh attributes record rather than none, so IsWeaponSkin on an item 12 made this way
// answers false instead of throwing.
InventoryItem::InventoryItem(std::int32_t itemId, std::string itemName, float amount, std::int32_t index, bool isCrypto)
    : InventoryItem(itemId, std::move(itemName), amount, index, isCrypto, std::make_shared<Zentrik::Attributes>()) {}

InventoryItem::InventoryItem(std::int32_t itemId, float amount, bool isCrypto)
    : InventoryItem(itemId, "", amount, 0, isCrypto, nullptr) {}

InventoryItemPtr InventoryItem::FromInventoryElement(const InventoryItemHttpResponse& element) {
    // A float holds whole numbers exactly up to 16777216; an amount of 16777217 would become
    // 16777216.
    return std::make_shared<InventoryItem>(element.id, ItemNames::GetFromSingleton(element.id).I18Label(),
                                           static_cast<float>(element.amount), element.index, element.isCrypto);
}

InventoryItemPtr InventoryItem::FromGrantedItem(const InventoryItemHttpResponse& element) {
    // The attributes are copied into a record of the item's own, so the item does not depend on
    // the answer it came from.
    return std::make_shared<InventoryItem>(element.id, ItemNames::GetFromSingleton(element.id).I18Label(),
                                           static_cast<float>(element.amount), element.index, element.isCrypto,
                                           std::make_shared<Zentrik::Attributes>(element.attributes));
}

InventoryItemPtr InventoryItem::FromTrackItem(const InventoryItemHttpResponse& element) {
    return std::make_shared<InventoryItem>(element.id, ItemNames::GetFromSingleton(element.id).I18Label(),
                                           static_cast<float>(element.amount), -1, false,
                                           std::make_shared<Zentrik::Attributes>(element.attributes));
}

bool InventoryItem::IsSkinId(std::int32_t itemId) { return itemId == kSkinId; }

bool InventoryItem::IsHeroId(std::int32_t itemId) { return In(kHeroIds, itemId); }

bool InventoryItem::IsSkin() const { return IsSkinId(m_ItemId); }

bool InventoryItem::IsWeaponSkin() const {
    // The id is tested first, so items of other kinds may lack attributes without causing a throw.
    if (m_ItemId != kSkinId) return false;
    if (!m_Attributes)
        throw MissingItemAttributes("[inventory] item 12 (index " + std::to_string(m_ItemIndex) +
                                    ") has no attributes to tell a weapon skin by");
    // The type is optional, and an absent one compares unequal to any text: "50" gives true, while
    // "00" or no type gives false.
    return m_Attributes->type == "50";
}

bool InventoryItem::IsHero() const { return IsHeroId(m_ItemId); }

bool InventoryItem::IsWeapon() const { return In(kWeaponIds, m_ItemId); }

bool InventoryItem::IsBox() const { return In(kBoxIds, m_ItemId); }

}  // namespace zk::Zentrik
