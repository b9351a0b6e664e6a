/*
 * Reduces a hero's skins to one per series and pages through that shorter list. The list is
 * rebuilt on each call, and the source never changes after construction, so Has and Get agree.
 */
#include "heroes/HeroSkinCollection.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zk::Zentrik {

std::vector<std::shared_ptr<HeroSkin>> HeroSkinCollection::NoDuplicates() const {
    std::vector<std::shared_ptr<HeroSkin>> firsts;
    for (const auto& skin : m_Collection) {
        if (!skin) continue;
        // Two absent series compare equal, but "0" and "00" differ as texts and both stay.
        const bool seen =
            std::any_of(firsts.begin(), firsts.end(), [&](const auto& kept) { return kept->Serie() == skin->Serie(); });
        if (!seen) firsts.push_back(skin);
    }
    return firsts;
}

std::shared_ptr<HeroSkin> HeroSkinCollection::Get(int index) const {
    auto firsts = NoDuplicates();
    if (index < 0 || static_cast<std::size_t>(index) >= firsts.size())
        throw std::out_of_range("[heroes] no skin at index " + std::to_string(index));
    return firsts[static_cast<std::size_t>(index)];
}

bool HeroSkinCollection::Has(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < NoDuplicates().size();
}

}  // namespace zk::Zentrik
