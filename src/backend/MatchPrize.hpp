#pragma once
// One prize of a match answer (item id and amount); also built in memory for prize lists.
#include <cstdint>

#include "engine/json/JsonRecord.hpp"

namespace zk {

struct MatchPrize {
    std::int32_t id = 0;  // the item id
    float amount = 0.0f;

    MatchPrize() = default;
    MatchPrize(std::int32_t itemId, float itemAmount) : id(itemId), amount(itemAmount) {}
};
ZK_JSON_RECORD(MatchPrize, id, amount);

}  // namespace zk
