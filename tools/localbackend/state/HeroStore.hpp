#pragma once
// The heroes each account owns and its selected loadout, as the client reads them. Thread-safe; lookups
// hand out copies.
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "heroes/HeroHttpResponse.hpp"
#include "localbackend/state/WireRecords.hpp"

namespace localbackend {

class HeroStore {
public:
    // The starter heroes (fresh ids, owned by userId) and a loadout of them, replacing what the user had.
    void GiveStarterSet(const std::string& userId);

    // nullopt for a user the store does not know.
    std::optional<std::vector<zk::Zentrik::HeroHttpResponse>> All(const std::string& userId) const;
    // nullopt when the user has no loadout (or is unknown).
    std::optional<SelectedHeroesData> Selected(const std::string& userId) const;
    bool Remove(const std::string& userId);

private:
    struct Owned {
        std::vector<zk::Zentrik::HeroHttpResponse> heroes;
        // Hero ids of the character, primary, secondary and complement slots.
        std::optional<std::array<std::string, 4>> loadout;
    };

    mutable std::mutex m_Mutex;
    std::map<std::string, Owned> m_ByUserId;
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
