#pragma once
// The lobby's game-mode catalogue: the designer-set categories in display order (src/content/GameModes.cpp).
#include <vector>

#include "framework/Core.hpp"
#include "heroes/GameModeData.hpp"

namespace zk {

class GameModesDataContainer : public Core {
public:
    std::vector<CategoryModeDataPtr> m_CategoryModeData;
};

}  // namespace zk
