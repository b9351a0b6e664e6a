#pragma once
// The heroes each account owns and its selected loadout, as the client reads them, with what the hero
// endpoints change: the loadout, a hero's skin, the seen mark and the energy recharge. Kept in the state
// database (each hero as its wire record). Thread-safe; lookups hand out copies.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "heroes/HeroHttpResponse.hpp"
#include "localbackend/state/Database.hpp"
#include "localbackend/state/WireRecords.hpp"

namespace localbackend {

enum class HeroChange {
    Done,
    UnknownUser,
    UnknownHero,  // the user owns no hero of that id
    WrongKind,    // a hero that does not fit its loadout slot
    UnknownSkin,  // a skin the user does not own for that hero
    CannotCharge,
};

class HeroStore {
public:
    explicit HeroStore(std::shared_ptr<Database> db = Database::InMemory());

    // The starter heroes (fresh ids, owned by userId) and a loadout of them, replacing what the user had.
    void GiveStarterSet(const std::string& userId);
    // A new hero of that genetic type and asset (its skin the default art), owned by the user; nullopt for an
    // unknown user.
    std::optional<zk::Zentrik::HeroHttpResponse> AddHero(const std::string& userId, const std::string& type,
                                                         const std::string& asset, const std::string& name);
    // A hero as given (tests: an NFT hero, one that can charge); false for an unknown user.
    bool Add(const std::string& userId, zk::Zentrik::HeroHttpResponse hero);

    // nullopt for a user the store does not know.
    std::optional<std::vector<zk::Zentrik::HeroHttpResponse>> All(const std::string& userId) const;
    std::optional<zk::Zentrik::HeroHttpResponse> Hero(const std::string& userId, const std::string& heroId) const;
    // nullopt when the user has no loadout (or is unknown).
    std::optional<SelectedHeroesData> Selected(const std::string& userId) const;

    // The character, primary, secondary and complement, each an owned hero that fits its slot.
    HeroChange Select(const std::string& userId, const std::array<std::string, 4>& heroIds);
    // The hero's skin; none puts back the default art of its kind.
    HeroChange SetSkin(const std::string& userId, const std::string& heroId,
                       std::optional<zk::Zentrik::SkinHttpResponse> skin);
    HeroChange See(const std::string& userId, const std::string& heroId);
    // Fills the energy when the hero may charge now, which it then may not until it is spent again.
    HeroChange Charge(const std::string& userId, const std::string& heroId);
    bool Remove(const std::string& userId);

    // A new hero record of that genetic type and asset (default art, a fresh id), stored nowhere: what AddHero
    // stores, and a product preview's display hero.
    static zk::Zentrik::HeroHttpResponse NewHero(const std::string& type, const std::string& asset,
                                                 const std::string& name, const std::string& userId);
    // The hero's kind as the skins name it: "00" a character (genetic type below 50), "50" anything else.
    static std::string SkinType(const zk::Zentrik::HeroHttpResponse& hero);
    // Every new hero's stats: power, speed, range and health at 50.
    static zk::Zentrik::StatsHttpResponse StarterStats();

private:
    bool Knows(const std::string& userId) const;
    void Insert(const std::string& userId, const zk::Zentrik::HeroHttpResponse& hero);
    // Runs change(hero) in one transaction on the user's hero of that id and stores it when Done.
    template <typename Change>
    HeroChange Update(const std::string& userId, const std::string& heroId, Change change);

    std::shared_ptr<Database> m_Db;
};

// The starter set: two characters, three weapons and a complement, the first of each kind in the loadout.
struct StarterHero {
    const char* type;   // genetic type: "00" a character, "50" a weapon or complement
    const char* asset;  // genetic asset: the model (and name) index
    const char* name;
};
extern const std::vector<StarterHero> kStarterHeroes;
// Indices into kStarterHeroes of the loadout's character, primary, secondary and complement.
extern const std::array<std::size_t, 4> kStarterLoadout;

}  // namespace localbackend
