#pragma once
// What opening a box gave: heroes and items. Not read from JSON; built by box opening.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "framework/Params.hpp"
#include "heroes/Hero.hpp"
#include "heroes/InventoryItem.hpp"

namespace zk::Zentrik {

// The list under the shared-data key "pooled_prizes" (SharedData<PooledPrizes>): the won items the prize
// collectors fly to their counters; each writer replaces it.
using PooledPrizes = std::vector<InventoryItemPtr>;

class BoxRewards : public Params {
public:
    // A missing list reads as an empty one.
    BoxRewards(std::optional<std::vector<HeroPtr>> heros, std::optional<std::vector<InventoryItemPtr>> rewards)
        : Heros(std::move(heros).value_or(std::vector<HeroPtr>{})),
          Rewards(std::move(rewards).value_or(std::vector<InventoryItemPtr>{})) {}

    std::vector<HeroPtr> Heros;
    std::vector<InventoryItemPtr> Rewards;
};

}  // namespace zk::Zentrik
