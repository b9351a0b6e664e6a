// The item-name catalogue's entries: localisation keys of the items, display names of the hero models
// and of the skins of series "00". Built once per process, before the first lookup.
#include <initializer_list>
#include <utility>

#include "heroes/ItemNames.hpp"

namespace zk::Zentrik {

namespace {

std::map<std::int32_t, ItemName> Table(std::initializer_list<std::pair<std::int32_t, const char*>> entries) {
    std::map<std::int32_t, ItemName> table;
    for (const auto& [id, label] : entries) table.insert_or_assign(id, ItemName(id, label));
    return table;
}

std::vector<ItemName> Series(std::initializer_list<std::pair<std::int32_t, const char*>> entries) {
    std::vector<ItemName> list;
    for (const auto& [index, name] : entries) list.emplace_back(index, name);
    return list;
}

ItemNameTables Build() {
    ItemNameTables tables;
    // Ids without an entry (3, the skin id 12, the hero ids 38-51, the boxes 32 and 33) show "????".
    tables.m_ItemNames = Table({
        {1, "gem"},
        {2, "kv"},
        {4, "trophies"},
        {5, "battle_pass_point"},
        {6, "experience"},
        {7, "box_hero"},
        {8, "box_super_hero"},
        {9, "box_ultra_hero"},
        {10, "lucky_box"},
        {18, "box_zeko"},
        {19, "box_kv"},
        {20, "box_gem"},
        {21, "ticket_nft_common"},
        {22, "ticket_nft_lowrare"},
        {23, "ticket_nft_rare"},
        {24, "ticket_nft_epic"},
        {25, "ticket_nft_legendary"},
        {26, "ticket_nft_mythic"},
        {28, "energy_ticket"},
        {29, "box_zeko_mini"},
        {30, "box_kv_mini"},
        {31, "box_gem_mini"},
        {34, "box_zeko_super"},
        {35, "box_gem_super"},
        {36, "box_character"},
        {37, "box_weapon"},
        {45, "box_dailly"},
        {52, "starter_box"},
        {54, "tester_box"},
        {57, "lucky_box"},
    });
    tables.m_HeroNames = Table({
        {0, "VOLTA"}, {1, "KRAKEN"},  {2, "NOVA"},    {3, "RUSTY"},  {4, "EMBER"},   {5, "HALCYON"}, {6, "GRIT"},
        {7, "AEGIS"}, {8, "MANTIS"},  {9, "ORBIT"},   {10, "SABLE"}, {11, "TALON"},  {12, "QUILL"},  {13, "BASTION"},
        {14, "PIKE"}, {15, "ZEPHYR"}, {16, "CINDER"}, {17, "MOTH"},  {18, "WARDEN"}, {19, "JOLT"},   {20, "RELIC"},
    });
    tables.m_CharacterSkinNames.emplace("00", Series({
                                                  {2, "NOVA NEON"},
                                                  {3, "RUSTY CHROME"},
                                                  {4, "EMBER FROST"},
                                                  {5, "HALCYON DUSK"},
                                                  {7, "AEGIS GILDED"},
                                                  {12, "QUILL NOIR"},
                                                  {16, "CINDER VOID"},
                                                  {20, "RELIC JADE"},
                                              }));
    tables.m_WeaponSkinNames.emplace("00", Series({
                                               {0, "CAMO VOLTA"},
                                               {1, "TIDE KRAKEN"},
                                               {2, "STAR NOVA"},
                                               {4, "LAVA EMBER"},
                                               {5, "DAWN HALCYON"},
                                               {7, "IRON AEGIS"},
                                               {8, "MOSS MANTIS"},
                                               {9, "COMET ORBIT"},
                                               {10, "SMOKE SABLE"},
                                               {11, "HAWK TALON"},
                                               {13, "STONE BASTION"},
                                               {16, "ASH CINDER"},
                                               {19, "SPARK JOLT"},
                                               {20, "RUIN RELIC"},
                                           }));
    return tables;
}

}  // namespace

const ItemNameTables& ItemNameCatalogue() {
    static const ItemNameTables tables = Build();
    return tables;
}

}  // namespace zk::Zentrik
