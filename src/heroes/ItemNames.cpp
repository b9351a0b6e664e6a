/*
 * Answers name lookups from the fixed tables behind ItemNameCatalogue, though only while a
 * catalogue component is live. Each public lookup calls RequireInstance first, then searches one
 * table; a miss gives the placeholder instead of an error. The instance serves purely as that
 * gate, since no data is read from it.
 */
#include "heroes/ItemNames.hpp"

#include "engine/GameObject.hpp"
#include "framework/SingleInstance.hpp"

namespace zk::Zentrik {

engine::Ref<ItemNames> ItemNames::instance;

namespace {

// A linear scan, because a series is a vector in no promised order; when an index occurs twice,
// the first entry wins.
ItemName FindByIndex(const std::map<std::string, std::vector<ItemName>, std::less<>>& table,
                     std::optional<std::string_view> serie, std::int32_t assetIndex) {
    if (!serie) return ItemName::Placeholder();
    auto series = table.find(*serie);
    if (series == table.end()) return ItemName::Placeholder();
    for (const ItemName& entry : series->second)
        if (entry.ItemId() == assetIndex) return entry;
    return ItemName::Placeholder();
}

}  // namespace

void ItemNames::Awake() { KeepFirstInstance(instance, *this); }

void ItemNames::RequireInstance() {
    if (!instance) throw ItemNamesNotLive();
}

ItemName ItemNames::GetFromSingleton(std::int32_t itemId) {
    RequireInstance();
    const auto& items = ItemNameCatalogue().m_ItemNames;
    auto found = items.find(itemId);
    return found == items.end() ? ItemName::Placeholder() : found->second;
}

ItemName ItemNames::GetHeroNameFromSingleton(std::int32_t assetIndex) {
    RequireInstance();
    const auto& heroes = ItemNameCatalogue().m_HeroNames;
    auto found = heroes.find(assetIndex);
    return found == heroes.end() ? ItemName::Placeholder() : found->second;
}

ItemName ItemNames::GetSkinNameFromSingleton(std::optional<std::string_view> serie, std::int32_t assetIndex) {
    RequireInstance();
    return FindByIndex(ItemNameCatalogue().m_CharacterSkinNames, serie, assetIndex);
}

ItemName ItemNames::GetSkinNameFromSingleton(std::optional<std::string_view> serie, std::string_view type,
                                             std::int32_t assetIndex) {
    RequireInstance();
    const ItemNameTables& tables = ItemNameCatalogue();
    // With type "00", serie "A" and index 3 search the character table; with "01", the same pair
    // searches the weapon table.
    return FindByIndex(type == "00" ? tables.m_CharacterSkinNames : tables.m_WeaponSkinNames, serie, assetIndex);
}

}  // namespace zk::Zentrik
