#include "localbackend/state/HeroStore.hpp"

#include "localbackend/state/SecureRandom.hpp"

namespace localbackend {

using zk::Zentrik::HeroHttpResponse;

// Names as the item-name catalogue gives them for the assets; asset 7 is one of the complements.
const std::vector<StarterHero> kStarterHeroes = {
    {"00", "0", "VOLTA"}, {"00", "1", "KRAKEN"}, {"50", "2", "NOVA"},
    {"50", "3", "RUSTY"}, {"50", "4", "EMBER"},  {"50", "7", "AEGIS"},
};
const std::array<std::size_t, 4> kStarterLoadout = {0, 2, 3, 5};

namespace {

HeroHttpResponse MakeHero(const StarterHero& starter, const std::string& userId) {
    HeroHttpResponse hero;
    hero.id = "hero-" + RandomHex(8);  // not a number: starters are not NFT heroes
    hero.name = starter.name;
    hero.version = "1";
    hero.userId = userId;
    hero.genetic = zk::Zentrik::GeneticHttpResponse{"1000", starter.type, starter.asset, "0", "false"};
    zk::Zentrik::StatsHttpResponse stats;
    stats.stat1 = zk::Zentrik::StatHttpResponse1{"power", 50};
    stats.stat2 = zk::Zentrik::StatHttpResponse2{"speed", 50};
    stats.stat3 = zk::Zentrik::StatHttpResponse3{"range", 50};
    stats.stat4 = zk::Zentrik::StatHttpResponse4{"health", 50};
    hero.stats = stats;
    // The default art: a skin object without serie or asset.
    zk::Zentrik::SkinHttpResponse skin;
    skin.type = starter.type;  // "00" a character skin, "50" a weapon skin
    skin.userId = userId;
    hero.skin = skin;
    return hero;
}

const HeroHttpResponse* FindHero(const std::vector<HeroHttpResponse>& heroes, const std::string& id) {
    for (const HeroHttpResponse& hero : heroes)
        if (hero.id == id) return &hero;
    return nullptr;
}

}  // namespace

void HeroStore::GiveStarterSet(const std::string& userId) {
    Owned owned;
    for (const StarterHero& starter : kStarterHeroes) owned.heroes.push_back(MakeHero(starter, userId));
    std::array<std::string, 4> loadout;
    for (std::size_t slot = 0; slot < loadout.size(); ++slot) loadout[slot] = owned.heroes[kStarterLoadout[slot]].id;
    owned.loadout = loadout;
    std::lock_guard lock(m_Mutex);
    m_ByUserId[userId] = std::move(owned);
}

std::optional<std::vector<HeroHttpResponse>> HeroStore::All(const std::string& userId) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return std::nullopt;
    return it->second.heroes;
}

std::optional<SelectedHeroesData> HeroStore::Selected(const std::string& userId) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end() || !it->second.loadout) return std::nullopt;
    const Owned& owned = it->second;
    std::array<const HeroHttpResponse*, 4> slots{};
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        slots[slot] = FindHero(owned.heroes, (*owned.loadout)[slot]);
        if (!slots[slot]) return std::nullopt;
    }
    return SelectedHeroesData{*slots[0], *slots[1], *slots[2], *slots[3]};
}

bool HeroStore::Remove(const std::string& userId) {
    std::lock_guard lock(m_Mutex);
    return m_ByUserId.erase(userId) > 0;
}

}  // namespace localbackend
