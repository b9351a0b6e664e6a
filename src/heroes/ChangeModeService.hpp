#pragma once
// The game-mode picker: ChangeModeService builds the category buttons (once per category id, reused by later
// builds), opens a category's mode buttons with their unlock rules and unlock rewards, follows the player's
// team (modes that cannot be played in a team are hidden while in one) and claims a mode's unlock reward;
// GameModeController is a mode button, which stores the choice for the match start and the play button.
//
// Going back shows the category buttons of the last build only (a category the rules now skip stays hidden), and
// showing the modes again after a team never shows a mode the designers hid. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/WebsocketCallbacks.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "heroes/GameModeData.hpp"
#include "shop/RewardTracks.hpp"

namespace zk {

class CategoryModeController;  // a category button of the picker
class GameModeController;      // a mode button of the picker
class GameModesDataContainer;
class Team;

class ChangeModeService : public TeamCallbacks {
public:
    // A mode or a search-all choice has been stored.
    static inline engine::Event<> OnModeSelected;
    // The category list was built, or a reward was claimed: the categories and their buttons.
    static inline engine::Event<const std::vector<CategoryModeDataPtr>&,
                                const std::vector<engine::Ref<CategoryModeController>>&>
        OnGameModesBuilded;
    // The mode buttons of a category were built.
    static inline engine::Event<const std::vector<engine::Ref<GameModeController>>&> OnCategoryGameModesBuilded;
    // An unlock-mode reward was claimed.
    static inline engine::Event<> OnModePrizeClaimed;
    engine::Event<> OnNewModePrizeClaimed;

    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<GameModesDataContainer> m_GameModesDataContainer;
    engine::Ref<engine::GameObject> m_CategoryContainer;
    engine::Ref<engine::GameObject> m_CategoryTemplate;
    engine::Ref<engine::GameObject> m_GameModeContainer;
    engine::Ref<engine::GameObject> m_GameModeTemplate;
    // Seconds between a claim and the rebuild of the open category.
    float m_ReloadSeconds = 2.0f;
    // Scene wiring of each new mode button (its information control).
    std::function<void(GameModeController&)> m_OnModeButtonMade;

    // Builds the category list for the team (none: outside a team).
    void SetTeam(const std::shared_ptr<Team>& team);
    void OnCategoryClick(const CategoryModeDataPtr& category);
    void BackToCategories();
    void OnSearchAllSelected();
    void OnClaim(const std::shared_ptr<Zentrik::UnlockModeReward>& reward);
    void EnableWithTeams();
    void DisableWithTeams();
    void OnEnterTeam(const std::string& userId, const std::string& teamId) override;
    void OnExitTeam(const std::string& userId) override;

    [[nodiscard]] const std::vector<engine::Ref<CategoryModeController>>& CategoryButtons() const {
        return m_CategoryModeControllerPool;
    }
    [[nodiscard]] const std::vector<engine::Ref<GameModeController>>& ModeButtons() const {
        return m_GameModeControllers;
    }
    [[nodiscard]] const std::vector<engine::Ref<engine::GameObject>>& ModeObjects() const { return m_GameModesPool; }

protected:
    // When created: follows the claim widgets and the search-all buttons.
    void Awake() override;
    // When destroyed: stops following them.
    void OnDestroy() override;

private:
    static engine::FireAndForget OpenCategory(engine::Ref<ChangeModeService> self, CategoryModeDataPtr category);
    static engine::FireAndForget Claim(engine::Ref<ChangeModeService> self,
                                       std::shared_ptr<Zentrik::UnlockModeReward> reward);
    GameModeController* MakeModeButton(const GameModeDataPtr& mode, const CategoryModeDataPtr& category,
                                       const std::shared_ptr<Zentrik::UnlockModeReward>& reward);

    std::vector<CategoryModeDataPtr> m_CategoryModeData;
    std::vector<engine::Ref<engine::GameObject>> m_CategoryPool;
    std::unordered_map<std::int32_t, engine::Ref<engine::GameObject>> m_Instantiated;
    std::vector<engine::Ref<CategoryModeController>> m_CategoryModeControllerPool;
    std::vector<engine::Ref<engine::GameObject>> m_GameModesPool;
    std::vector<engine::Ref<GameModeController>> m_GameModeControllers;
    CategoryModeDataPtr m_CurrentCategoryModeData;
    bool m_OnTeam = false;
    std::uint64_t m_Press = 0;
    engine::EventToken m_ClaimToken{};
    engine::EventToken m_SearchAllToken{};
};

}  // namespace zk
