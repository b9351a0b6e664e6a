#pragma once
// The ranked league categories, as a character's match record carries them and a badge shows them.
#include <cstdint>

namespace zk {

enum class RankedCategory : std::int32_t { DEFAULT = -1, BRONZE = 0, SILVER = 1, GOLD = 2, DIAMOND = 3 };

}  // namespace zk
