#pragma once
// The game-mode picker's service. Here are its class-wide notices, which the lobby's alerts and the onboarding
// hear; the picker comes with the game-mode screens.
#include <vector>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "framework/Controller.hpp"
#include "heroes/GameModeData.hpp"

namespace zk {

class CategoryModeController;  // a category button of the picker
class GameModeController;      // a mode button of the picker

class ChangeModeService : public Service {
public:
    // A mode or a search-all choice has been stored.
    static inline engine::Event<> OnModeSelected;
    // The category list was built, or a reward was claimed: the categories and their buttons.
    static inline engine::Event<const std::vector<CategoryModeDataPtr>&, const std::vector<engine::Ref<CategoryModeController>>&>
        OnGameModesBuilded;
    // The mode buttons of a category were built.
    static inline engine::Event<const std::vector<engine::Ref<GameModeController>>&> OnCategoryGameModesBuilded;
    // An unlock-mode reward was claimed.
    static inline engine::Event<> OnModePrizeClaimed;
};

}  // namespace zk
