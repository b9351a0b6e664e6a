#pragma once
// The catalogue of display labels: item ids to localisation keys of the "UI" table, hero model indexes
// and skins to display names. The tables are fixed game content (src/content/ItemNamesCatalogue.cpp);
// lookups reach them through the single live catalogue component, kept across scene changes.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Object.hpp"
#include "framework/Core.hpp"

namespace zk::Zentrik {

class ItemName {
public:
    ItemName(std::int32_t itemId, std::string i18Label) : m_ItemId(itemId), m_i18Label(std::move(i18Label)) {}

    [[nodiscard]] std::int32_t ItemId() const { return m_ItemId; }
    [[nodiscard]] const std::string& I18Label() const { return m_i18Label; }

    // The entry every lookup gives for what the catalogue lacks.
    static ItemName Placeholder() { return ItemName(-1, "????"); }

private:
    std::int32_t m_ItemId;
    std::string m_i18Label;
};

// The four tables, built once per process by the content and never changed.
struct ItemNameTables {
    std::map<std::int32_t, ItemName> m_ItemNames;                                    // item id -> localisation key
    std::map<std::int32_t, ItemName> m_HeroNames;                                    // hero asset index -> display name
    std::map<std::string, std::vector<ItemName>, std::less<>> m_CharacterSkinNames;  // series -> by asset index
    std::map<std::string, std::vector<ItemName>, std::less<>> m_WeaponSkinNames;
};

// The designers' tables; defined in src/content/ItemNamesCatalogue.cpp.
const ItemNameTables& ItemNameCatalogue();

// A lookup was made while no catalogue component is live.
class ItemNamesNotLive : public std::logic_error {
public:
    ItemNamesNotLive() : std::logic_error("[item-names] no ItemNames instance is live") {}
};

class ItemNames : public Core {
public:
    // The single live catalogue; empty before the first one is created.
    static engine::Ref<ItemNames> instance;

    // Each lookup throws ItemNamesNotLive while no instance is live; what the tables lack gives
    // ItemName(-1, "????").
    static ItemName GetFromSingleton(std::int32_t itemId);
    static ItemName GetHeroNameFromSingleton(std::int32_t assetIndex);
    // Character-skin names of the series. No series, or one the tables lack, gives the placeholder too.
    static ItemName GetSkinNameFromSingleton(std::optional<std::string_view> serie, std::int32_t assetIndex);
    // Type "00" searches the character-skin names, any other type the weapon-skin names.
    static ItemName GetSkinNameFromSingleton(std::optional<std::string_view> serie, std::string_view type,
                                             std::int32_t assetIndex);

protected:
    // When the object is first active: the first catalogue becomes the instance and survives scene
    // changes; a later copy destroys its own object.
    void Awake() override;

private:
    static void RequireInstance();
};

}  // namespace zk::Zentrik
