#pragma once
// The heroes the player owns, in the order received, with the filters the hero screens need; shared
// process-wide under "heroes".
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Params.hpp"
#include "heroes/Hero.hpp"
#include "heroes/HeroesArmy.hpp"

namespace zk::Zentrik {

// Rarity bands in the order each first occurs, each with its heroes in list order.
using RarityGroups = std::vector<std::pair<std::int32_t, std::vector<HeroPtr>>>;

class HeroesCollection : public Params {
public:
    explicit HeroesCollection(std::vector<HeroPtr> heroes) : m_Heroes(std::move(heroes)) {}

    [[nodiscard]] const std::vector<HeroPtr>& Heroes() const { return m_Heroes; }
    // The list itself, for the session-wide lookups that reorder it in place.
    [[nodiscard]] std::vector<HeroPtr>& Heroes() { return m_Heroes; }

    // A new collection of the heroes that fit the slot, in list order.
    [[nodiscard]] std::shared_ptr<HeroesCollection> FilterByArmySlot(HeroArmySlot slot) const;
    // The fit rule: CHARACTER takes characters; PRIMARY and SECONDARY heroes that are neither characters
    // nor complements; COMPLEMENT complements that are not characters; any other slot (or no hero) nothing.
    // A hero whose codes are malformed fits no slot (an error line names it).
    static bool Filter(HeroArmySlot slot, const HeroPtr& hero);
    // The heroes whose unseen flag is set, in list order.
    [[nodiscard]] std::vector<HeroPtr> UnseenHeroes() const;
    // The heroes grouped by RarityId; bands in order of first occurrence. A hero with a malformed rarity is
    // left out with an error line.
    [[nodiscard]] RarityGroups Grouped() const;
    // The first hero whose id equals `id` exactly, or none.
    [[nodiscard]] HeroPtr ById(const std::string& id) const;

private:
    std::vector<HeroPtr> m_Heroes;
};

}  // namespace zk::Zentrik
