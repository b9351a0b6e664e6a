/*
 * Keeps a list of heroes and derives views from it: those fitting an army slot, the unseen ones,
 * groups by rarity, or one hero by id. The views copy pointers, so they share the hero objects
 * with the list. Entries that are none are skipped throughout, and a malformed record costs only
 * that hero its place in the slot filter or the grouping.
 */
#include "heroes/HeroesCollection.hpp"

#include <algorithm>
#include <iterator>

#include "engine/Log.hpp"

namespace zk::Zentrik {

std::shared_ptr<HeroesCollection> HeroesCollection::FilterByArmySlot(HeroArmySlot slot) const {
    std::vector<HeroPtr> fitting;
    for (const HeroPtr& hero : m_Heroes)
        if (Filter(slot, hero)) fitting.push_back(hero);
    return std::make_shared<HeroesCollection>(std::move(fitting));
}

bool HeroesCollection::Filter(HeroArmySlot slot, const HeroPtr& hero) {
    if (!hero) return false;
    try {
        switch (slot) {
            case HeroArmySlot::CHARACTER:
                return hero->IsCharacter();
            case HeroArmySlot::PRIMARY:
            case HeroArmySlot::SECONDARY:
                return !hero->IsCharacter() && !hero->IsComplement();
            case HeroArmySlot::COMPLEMENT:
                return !hero->IsCharacter() && hero->IsComplement();
        }
    } catch (const MalformedHeroRecord& malformed) {
        // One bad record must not take the whole hero screen down: it fits no slot.
        engine::Log::Error(std::string(malformed.what()) + "; hero \"" + hero->Id() + "\" fits no slot");
    }
    // Reached after a malformed record was logged, or for a slot value that matches no case.
    return false;
}

std::vector<HeroPtr> HeroesCollection::UnseenHeroes() const {
    std::vector<HeroPtr> unseen;
    for (const HeroPtr& hero : m_Heroes)
        if (hero && hero->Unseen()) unseen.push_back(hero);
    return unseen;
}

RarityGroups HeroesCollection::Grouped() const {
    RarityGroups groups;
    for (const HeroPtr& hero : m_Heroes) {
        if (!hero) continue;
        std::int32_t band = 0;
        try {
            band = hero->RarityId();
        } catch (const MalformedHeroRecord& malformed) {
            engine::Log::Error(std::string(malformed.what()) + "; hero \"" + hero->Id() + "\" left out of the grid");
            continue;
        }
        // A linear search keeps the bands in order of first occurrence, where a sorted map would
        // reorder them. Heroes with rarities 3, 1, 3 give band 3 with the first and third hero,
        // then band 1 with the second.
        auto group = std::find_if(groups.begin(), groups.end(), [band](const auto& g) { return g.first == band; });
        if (group == groups.end()) {
            groups.emplace_back(band, std::vector<HeroPtr>{});
            // Adding a band may reallocate the vector and invalidate the iterator, so it is taken
            // again from the new end.
            group = std::prev(groups.end());
        }
        group->second.push_back(hero);
    }
    return groups;
}

HeroPtr HeroesCollection::ById(const std::string& id) const {
    for (const HeroPtr& hero : m_Heroes)
        if (hero && hero->Id() == id) return hero;
    return nullptr;
}

}  // namespace zk::Zentrik
