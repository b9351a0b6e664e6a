/*
 * Keeps each player's heroes and four-slot loadout in two SQLite tables: an owner row that names
 * the loadout's hero ids, and one row per hero with the whole record as JSON text. GiveStarterSet
 * writes the owner row, so it has to run before Add, Select and the single-hero changes, which
 * refuse a user without one. Those single-hero changes share Update, which reads the record, lets
 * a lambda alter it and writes it back in one transaction. Reads parse the stored text anew, so
 * callers get copies and editing one leaves the store as it was.
 */
#include "localbackend/state/HeroStore.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/json/JsonRecord.hpp"
#include "localbackend/state/SecureRandom.hpp"

namespace localbackend {

using zk::Zentrik::HeroHttpResponse;

// Names as the item-name catalogue gives them for the assets; asset 7 is one of the complements.
const std::vector<StarterHero> kStarterHeroes = {
    {"00", "0", "VOLTA"}, {"00", "1", "KRAKEN"}, {"50", "2", "NOVA"},
    {"50", "3", "RUSTY"}, {"50", "4", "EMBER"},  {"50", "7", "AEGIS"},
};
// Indexes into kStarterHeroes in slot order: 0, 2, 3 and 5 pick VOLTA, NOVA, RUSTY and AEGIS.
// GiveStarterSet stores them without asking Fits, so reordering the heroes above means rechecking
// these.
const std::array<std::size_t, 4> kStarterLoadout = {0, 2, 3, 5};

namespace {

// Types below this are characters: "00" parses to 0 and is one, "50" is not.
constexpr int kFirstWeaponType = 50;
// Looked up only for heroes that are not characters; a character with asset 7 is still a
// character.
constexpr std::array<int, 5> kComplementAssets = {7, 11, 13, 18, 21};

// Reads the whole text as a number or gives nullopt: "07" is 7, while "", "7a", " 7" and a value
// too large for int are refused.
std::optional<int> Decimal(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character that is no digit, so the end check is what
    // refuses "7a".
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

HeroHttpResponse MakeHero(const std::string& type, const std::string& asset, const std::string& name,
                          const std::string& userId) {
    HeroHttpResponse hero;
    // The loadout and every later change find the hero by this id, so it is made once here and
    // stored with the record.
    hero.id = "hero-" + RandomHex(8);  // not a number: these are not NFT heroes
    hero.name = name;
    hero.version = "1";
    hero.userId = userId;
    hero.genetic = zk::Zentrik::GeneticHttpResponse{"1000", type, asset, "0", "false"};
    hero.stats = HeroStore::StarterStats();
    zk::Zentrik::SkinHttpResponse skin;
    // SkinType reads the hero's genetic type, so this has to come after hero.genetic is set.
    skin.type = HeroStore::SkinType(hero);
    skin.userId = userId;
    hero.skin = skin;  // the default art: a skin object without serie or asset
    return hero;
}

// A type that is not a number counts as no character, which leaves such a hero to the weapon and
// complement slots.
bool IsCharacter(const HeroHttpResponse& hero) {
    std::optional<int> type = Decimal(hero.genetic.type);
    return type && *type < kFirstWeaponType;
}

// An unreadable asset makes a hero that is no character an ordinary weapon.
bool IsComplement(const HeroHttpResponse& hero) {
    std::optional<int> asset = Decimal(hero.genetic.asset);
    return !IsCharacter(hero) && asset &&
           std::find(kComplementAssets.begin(), kComplementAssets.end(), *asset) != kComplementAssets.end();
}

// The slot rules the client's loadout applies: a character, two weapons, a complement.
bool Fits(std::size_t slot, const HeroHttpResponse& hero) {
    // With type "50", asset "7" fits slot 3 alone and asset "2" fits slots 1 and 2; type "00" fits
    // slot 0 whatever its asset.
    if (slot == 0) return IsCharacter(hero);
    if (IsCharacter(hero)) return false;
    return slot == 3 ? IsComplement(hero) : !IsComplement(hero);
}

}  // namespace

std::string HeroStore::SkinType(const HeroHttpResponse& hero) { return IsCharacter(hero) ? "00" : "50"; }

zk::Zentrik::StatsHttpResponse HeroStore::StarterStats() {
    zk::Zentrik::StatsHttpResponse stats;
    stats.stat1 = zk::Zentrik::StatHttpResponse1{"power", 50};
    stats.stat2 = zk::Zentrik::StatHttpResponse2{"speed", 50};
    stats.stat3 = zk::Zentrik::StatHttpResponse3{"range", 50};
    stats.stat4 = zk::Zentrik::StatHttpResponse4{"health", 50};
    return stats;
}

// Builds the hero without storing it; it joins a player's heroes once it is passed to Add.
HeroHttpResponse HeroStore::NewHero(const std::string& type, const std::string& asset, const std::string& name,
                                    const std::string& userId) {
    return MakeHero(type, asset, name, userId);
}

HeroStore::HeroStore(std::shared_ptr<Database> db) : m_Db(std::move(db)) {
    // An owner row makes a user known to the store; its four slots are the loadout (NULL: none).
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS hero_owners (user_id TEXT PRIMARY KEY NOT NULL, character_id TEXT,"
        " primary_id TEXT, secondary_id TEXT, complement_id TEXT)");
    // The key is the pair, so a hero id is looked up within its user and another player's hero is
    // never found by it.
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS heroes (user_id TEXT NOT NULL, hero_id TEXT NOT NULL, data TEXT NOT NULL,"
        " PRIMARY KEY (user_id, hero_id))");
}

bool HeroStore::Knows(const std::string& userId) const {
    return m_Db->QueryInt("SELECT 1 FROM hero_owners WHERE user_id = ?1", userId).has_value();
}

// An id the user already holds is overwritten, and the replaced row gets a new rowid, which moves
// the hero to the end of All's order.
void HeroStore::Insert(const std::string& userId, const HeroHttpResponse& hero) {
    m_Db->Exec("INSERT OR REPLACE INTO heroes (user_id, hero_id, data) VALUES (?1, ?2, ?3)", userId, hero.id,
               engine::json::WriteRecordText(hero));
}

// Unknown user and unknown hero are told apart before the change runs. The change edits a parsed
// copy, so any result but Done leaves the stored row untouched.
template <typename Change>
HeroChange HeroStore::Update(const std::string& userId, const std::string& heroId, Change change) {
    return m_Db->Transact([&] {
        if (!Knows(userId)) return HeroChange::UnknownUser;
        std::optional<HeroHttpResponse> hero = Hero(userId, heroId);
        if (!hero) return HeroChange::UnknownHero;
        HeroChange result = change(*hero);
        // UPDATE rather than Insert keeps the rowid, so a changed hero keeps its place in All.
        if (result == HeroChange::Done)
            m_Db->Exec("UPDATE heroes SET data = ?3 WHERE user_id = ?1 AND hero_id = ?2", userId, heroId,
                       engine::json::WriteRecordText(*hero));
        return result;
    });
}

// Gives the starter heroes and loadout, and makes the user known. Called again for the same user,
// it replaces all their heroes instead of adding to them.
void HeroStore::GiveStarterSet(const std::string& userId) {
    std::vector<HeroHttpResponse> heroes;
    heroes.reserve(kStarterHeroes.size());
    for (const StarterHero& starter : kStarterHeroes)
        heroes.push_back(MakeHero(starter.type, starter.asset, starter.name, userId));
    // One transaction, so the loadout never names heroes that were not stored.
    m_Db->Transact([&] {
        m_Db->Exec("DELETE FROM heroes WHERE user_id = ?1", userId);
        for (const HeroHttpResponse& hero : heroes) Insert(userId, hero);
        m_Db->Exec(
            "INSERT OR REPLACE INTO hero_owners (user_id, character_id, primary_id, secondary_id, complement_id)"
            " VALUES (?1, ?2, ?3, ?4, ?5)",
            userId, heroes[kStarterLoadout[0]].id, heroes[kStarterLoadout[1]].id, heroes[kStarterLoadout[2]].id,
            heroes[kStarterLoadout[3]].id);
    });
}

std::optional<HeroHttpResponse> HeroStore::AddHero(const std::string& userId, const std::string& type,
                                                   const std::string& asset, const std::string& name) {
    HeroHttpResponse hero = MakeHero(type, asset, name, userId);
    if (!Add(userId, hero)) return std::nullopt;
    return hero;
}

bool HeroStore::Add(const std::string& userId, HeroHttpResponse hero) {
    return m_Db->Transact([&] {
        if (!Knows(userId)) return false;
        Insert(userId, hero);
        return true;
    });
}

// A known user without heroes gets an empty list; nullopt means an unknown user.
std::optional<std::vector<HeroHttpResponse>> HeroStore::All(const std::string& userId) const {
    return m_Db->Transact([&]() -> std::optional<std::vector<HeroHttpResponse>> {
        if (!Knows(userId)) return std::nullopt;
        std::vector<HeroHttpResponse> heroes;
        // Rowid order is the order of insertion, so the starter heroes come first, as listed in
        // kStarterHeroes.
        m_Db->Query("SELECT data FROM heroes WHERE user_id = ?1 ORDER BY rowid",
                    [&heroes](const ResultRow& row) { heroes.push_back(engine::json::ReadRecord<HeroHttpResponse>(row.Text(0))); },
                    userId);
        return heroes;
    });
}

std::optional<HeroHttpResponse> HeroStore::Hero(const std::string& userId, const std::string& heroId) const {
    std::optional<std::string> data =
        m_Db->QueryText("SELECT data FROM heroes WHERE user_id = ?1 AND hero_id = ?2", userId, heroId);
    if (!data) return std::nullopt;
    return engine::json::ReadRecord<HeroHttpResponse>(*data);
}

// Gives the loadout as full heroes, or nullopt when the user is unknown, has no loadout, or a slot
// names a hero that is no longer stored.
std::optional<SelectedHeroesData> HeroStore::Selected(const std::string& userId) const {
    return m_Db->Transact([&]() -> std::optional<SelectedHeroesData> {
        std::optional<std::array<std::string, 4>> loadout;
        // Testing character_id alone is enough, since the loadout's writers set all four columns
        // together.
        m_Db->Query(
            "SELECT character_id, primary_id, secondary_id, complement_id FROM hero_owners WHERE user_id = ?1"
            " AND character_id IS NOT NULL",
            [&loadout](const ResultRow& row) { loadout = {row.Text(0), row.Text(1), row.Text(2), row.Text(3)}; }, userId);
        if (!loadout) return std::nullopt;
        std::array<HeroHttpResponse, 4> slots;
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            std::optional<HeroHttpResponse> hero = Hero(userId, (*loadout)[slot]);
            if (!hero) return std::nullopt;
            slots[slot] = std::move(*hero);
        }
        return SelectedHeroesData{slots[0], slots[1], slots[2], slots[3]};
    });
}

// Checks all four slots before writing, so a refusal keeps the old loadout. The first failing slot
// decides the answer: a weapon in slot 0 gives WrongKind even if slot 1 names an unknown hero.
HeroChange HeroStore::Select(const std::string& userId, const std::array<std::string, 4>& heroIds) {
    return m_Db->Transact([&] {
        if (!Knows(userId)) return HeroChange::UnknownUser;
        for (std::size_t slot = 0; slot < heroIds.size(); ++slot) {
            std::optional<HeroHttpResponse> hero = Hero(userId, heroIds[slot]);
            if (!hero) return HeroChange::UnknownHero;
            if (!Fits(slot, *hero)) return HeroChange::WrongKind;
        }
        m_Db->Exec(
            "UPDATE hero_owners SET character_id = ?2, primary_id = ?3, secondary_id = ?4, complement_id = ?5"
            " WHERE user_id = ?1",
            userId, heroIds[0], heroIds[1], heroIds[2], heroIds[3]);
        return HeroChange::Done;
    });
}

HeroChange HeroStore::SetSkin(const std::string& userId, const std::string& heroId,
                              std::optional<zk::Zentrik::SkinHttpResponse> skin) {
    return Update(userId, heroId, [&skin, &userId](HeroHttpResponse& hero) {
        // No skin means the default art: a skin with just type and user, as MakeHero gives. It is
        // built here because its type depends on the stored hero.
        if (!skin) {
            skin.emplace();
            skin->type = SkinType(hero);
            skin->userId = userId;
        }
        hero.skin = std::move(*skin);
        return HeroChange::Done;
    });
}

HeroChange HeroStore::See(const std::string& userId, const std::string& heroId) {
    return Update(userId, heroId, [](HeroHttpResponse& hero) {
        hero.unseen = false;
        return HeroChange::Done;
    });
}

// Fills the energy and clears canCharge in the same write, so a second charge is refused until the
// flag is set again.
HeroChange HeroStore::Charge(const std::string& userId, const std::string& heroId) {
    return Update(userId, heroId, [](HeroHttpResponse& hero) {
        if (!hero.canCharge) return HeroChange::CannotCharge;
        hero.energy = hero.maxEnergy;
        hero.canCharge = false;
        return HeroChange::Done;
    });
}

bool HeroStore::Remove(const std::string& userId) {
    return m_Db->Transact([&] {
        m_Db->Exec("DELETE FROM heroes WHERE user_id = ?1", userId);
        // The owner row decides the result: a known user without heroes still gives true, an
        // unknown one false.
        return m_Db->Exec("DELETE FROM hero_owners WHERE user_id = ?1", userId) > 0;
    });
}

}  // namespace localbackend
