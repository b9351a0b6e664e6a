#pragma once
// The lobby's level-reward track: the service that loads it (after each profile load and each claim) and claims
// a level, the panel of one widget per level beside the level slider, and the widget. A claim is paid once by the
// backend and revealed by the reward tracks' rule (first box opened, else the first skin, else every item). A
// widget's claim button goes dead on the click, so a double click claims once; the reload sets it again.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SpritesContainer.hpp"
#include "shop/RewardTracks.hpp"

namespace zk::Zentrik {

class LevelRewardController : public Controller {
public:
    static inline engine::Event<std::int32_t> OnClaim;

    std::int32_t m_Level = 0;
    engine::Ref<SpritesContainer> m_SpritesContainer;
    engine::Ref<engine::Image> m_PrizeImage;
    engine::Ref<engine::Text> m_RewardName;
    engine::Ref<engine::Button> m_ClaimButton;
    engine::Ref<engine::GameObject> m_ClaimedImage;

    using Controller::Initialize;
    void Initialize(const std::shared_ptr<LevelReward>& reward);
    // The claim button: dead at once, then OnClaim with the level.
    void OnClaimClick();
    [[nodiscard]] std::int32_t Level() const { return m_Level; }
    [[nodiscard]] const std::shared_ptr<LevelReward>& Reward() const { return m_Reward; }
    // "S{0}" with the series read as a whole number ("01" gives S1).
    [[nodiscard]] static std::string FormattedSerie(const std::string& serie);

private:
    std::shared_ptr<LevelReward> m_Reward;
};

class LevelRewardCollectionController : public Controller {
public:
    std::vector<engine::Ref<LevelRewardController>> m_RewardControllers;
    engine::Ref<engine::Slider> m_Slider;
    engine::Ref<engine::ScrollRect> m_ScrollRect;

    using Controller::Initialize;
    // One widget per reward, by its level; a reward without a widget is left out with one line.
    void Initialize(const std::shared_ptr<LevelRewardCollection>& collection);
    void ScrollTo(float index, float total);
    [[nodiscard]] int SelectedIndex() const { return m_SelectedIndex; }

protected:
    // When enabled: scrolls to the last reached reward two frame ends later.
    void OnEnable() override;

private:
    static engine::Routine ScrollLater(engine::Ref<LevelRewardCollectionController> self);
    int m_SelectedIndex = 0;
    int m_TotalRewards = 0;
};

class LevelRewardService : public Service {
public:
    // A load finished and the panel shows it.
    static inline engine::Event<const std::shared_ptr<LevelRewardCollection>&> OnLevelRewardsReceived;
    // A level's reward was claimed.
    static inline engine::Event<> OnRewardClaimed;

    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<LevelRewardCollectionController> m_Controller;

    // Loads and shows the track (not awaited).
    void Execute();
    void Claim(std::int32_t level);
    void OnClaim(std::int32_t level) { Claim(level); }

protected:
    // When created: follows the widgets' claims.
    void Awake() override;
    // When destroyed: stops following them.
    void OnDestroy() override;

private:
    static engine::FireAndForget Load(engine::Ref<LevelRewardService> self);
    static engine::FireAndForget RunClaim(engine::Ref<LevelRewardService> self, std::int32_t level);
    engine::EventToken m_ClaimToken{};
};

}  // namespace zk::Zentrik
