#include "localbackend/state/HeroStore.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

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

constexpr int kFirstWeaponType = 50;
constexpr std::array<int, 5> kComplementAssets = {7, 11, 13, 18, 21};

std::optional<int> Decimal(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

HeroHttpResponse MakeHero(const std::string& type, const std::string& asset, const std::string& name,
                          const std::string& userId) {
    HeroHttpResponse hero;
    hero.id = "hero-" + RandomHex(8);  // not a number: these are not NFT heroes
    hero.name = name;
    hero.version = "1";
    hero.userId = userId;
    hero.genetic = zk::Zentrik::GeneticHttpResponse{"1000", type, asset, "0", "false"};
    zk::Zentrik::StatsHttpResponse stats;
    stats.stat1 = zk::Zentrik::StatHttpResponse1{"power", 50};
    stats.stat2 = zk::Zentrik::StatHttpResponse2{"speed", 50};
    stats.stat3 = zk::Zentrik::StatHttpResponse3{"range", 50};
    stats.stat4 = zk::Zentrik::StatHttpResponse4{"health", 50};
    hero.stats = stats;
    zk::Zentrik::SkinHttpResponse skin;
    skin.type = HeroStore::SkinType(hero);
    skin.userId = userId;
    hero.skin = skin;  // the default art: a skin object without serie or asset
    return hero;
}

bool IsCharacter(const HeroHttpResponse& hero) {
    std::optional<int> type = hero.genetic ? Decimal(hero.genetic->type) : std::nullopt;
    return type && *type < kFirstWeaponType;
}

bool IsComplement(const HeroHttpResponse& hero) {
    std::optional<int> asset = hero.genetic ? Decimal(hero.genetic->asset) : std::nullopt;
    return !IsCharacter(hero) && asset &&
           std::find(kComplementAssets.begin(), kComplementAssets.end(), *asset) != kComplementAssets.end();
}

// The slot rules the client's loadout applies: a character, two weapons, a complement.
bool Fits(std::size_t slot, const HeroHttpResponse& hero) {
    if (slot == 0) return IsCharacter(hero);
    if (IsCharacter(hero)) return false;
    return slot == 3 ? IsComplement(hero) : !IsComplement(hero);
}

// The hero of that id in the list (const or not), or none.
template <typename Heroes>
auto FindHero(Heroes& heroes, const std::string& id) -> decltype(&heroes.front()) {
    auto it = std::find_if(heroes.begin(), heroes.end(), [&id](const HeroHttpResponse& hero) { return hero.id == id; });
    return it == heroes.end() ? nullptr : &*it;
}

}  // namespace

std::string HeroStore::SkinType(const HeroHttpResponse& hero) { return IsCharacter(hero) ? "00" : "50"; }

template <typename Change>
HeroChange HeroStore::Update(const std::string& userId, const std::string& heroId, Change change) {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return HeroChange::UnknownUser;
    HeroHttpResponse* hero = FindHero(it->second.heroes, heroId);
    if (!hero) return HeroChange::UnknownHero;
    return change(*hero);
}

void HeroStore::GiveStarterSet(const std::string& userId) {
    Owned owned;
    for (const StarterHero& starter : kStarterHeroes)
        owned.heroes.push_back(MakeHero(starter.type, starter.asset, starter.name, userId));
    std::array<std::string, 4> loadout;
    for (std::size_t slot = 0; slot < loadout.size(); ++slot) loadout[slot] = owned.heroes[kStarterLoadout[slot]].id;
    owned.loadout = loadout;
    std::lock_guard lock(m_Mutex);
    m_ByUserId[userId] = std::move(owned);
}

std::optional<HeroHttpResponse> HeroStore::AddHero(const std::string& userId, const std::string& type,
                                                   const std::string& asset, const std::string& name) {
    HeroHttpResponse hero = MakeHero(type, asset, name, userId);
    if (!Add(userId, hero)) return std::nullopt;
    return hero;
}

bool HeroStore::Add(const std::string& userId, HeroHttpResponse hero) {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return false;
    it->second.heroes.push_back(std::move(hero));
    return true;
}

std::optional<std::vector<HeroHttpResponse>> HeroStore::All(const std::string& userId) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return std::nullopt;
    return it->second.heroes;
}

std::optional<HeroHttpResponse> HeroStore::Hero(const std::string& userId, const std::string& heroId) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return std::nullopt;
    const HeroHttpResponse* hero = FindHero(it->second.heroes, heroId);
    if (!hero) return std::nullopt;
    return *hero;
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

HeroChange HeroStore::Select(const std::string& userId, const std::array<std::string, 4>& heroIds) {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return HeroChange::UnknownUser;
    for (std::size_t slot = 0; slot < heroIds.size(); ++slot) {
        const HeroHttpResponse* hero = FindHero(std::as_const(it->second.heroes), heroIds[slot]);
        if (!hero) return HeroChange::UnknownHero;
        if (!Fits(slot, *hero)) return HeroChange::WrongKind;
    }
    it->second.loadout = heroIds;
    return HeroChange::Done;
}

HeroChange HeroStore::SetSkin(const std::string& userId, const std::string& heroId,
                              std::optional<zk::Zentrik::SkinHttpResponse> skin) {
    return Update(userId, heroId, [&skin, &userId](HeroHttpResponse& hero) {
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

HeroChange HeroStore::Charge(const std::string& userId, const std::string& heroId) {
    return Update(userId, heroId, [](HeroHttpResponse& hero) {
        if (!hero.canCharge) return HeroChange::CannotCharge;
        hero.energy = hero.maxEnergy;
        hero.canCharge = false;
        return HeroChange::Done;
    });
}

bool HeroStore::Remove(const std::string& userId) {
    std::lock_guard lock(m_Mutex);
    return m_ByUserId.erase(userId) > 0;
}

}  // namespace localbackend
