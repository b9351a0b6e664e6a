#pragma once
// The skins the player owns for one hero, in the order received; screens page through one skin per series.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "framework/Params.hpp"
#include "heroes/Hero.hpp"

namespace zk::Zentrik {

class HeroSkinCollection : public Params {
public:
    explicit HeroSkinCollection(std::vector<std::shared_ptr<HeroSkin>> collection)
        : m_Collection(std::move(collection)) {}

    // The raw list.
    [[nodiscard]] const std::vector<std::shared_ptr<HeroSkin>>& Collection() const { return m_Collection; }
    // The first skin of each series (the exact serie text; no serie is a series of its own), series in
    // order of first appearance.
    [[nodiscard]] std::vector<std::shared_ptr<HeroSkin>> NoDuplicates() const;
    // The skin at `index` of the de-duplicated list; throws std::out_of_range outside it (test Has first).
    [[nodiscard]] std::shared_ptr<HeroSkin> Get(int index) const;
    // 0 <= index < the de-duplicated count.
    [[nodiscard]] bool Has(int index) const;
    // The raw list is empty.
    [[nodiscard]] bool IsEmpty() const { return m_Collection.empty(); }

private:
    std::vector<std::shared_ptr<HeroSkin>> m_Collection;
};

}  // namespace zk::Zentrik
