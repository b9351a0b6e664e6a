#pragma once
// The lobby's trophy road: the service that loads the steps after each profile load and each claim and claims
// a step, the row of step widgets with its slider, and the widget. A claim is paid once by the backend; heroes
// go to the showcase stage, else the items by the reward tracks' rule. The claim button goes dead on the click.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SpritesContainer.hpp"
#include "profile/Profile.hpp"
#include "shop/RewardTracks.hpp"

namespace zk::Zentrik {

struct RarityItemIdColor {
    engine::Color m_Color{};
    std::vector<std::int32_t> m_Id;
};

class TrophyRoadRewardController : public Controller {
public:
    static inline engine::Event<const std::shared_ptr<TrophyRoadReward>&> OnClaim;

    engine::Ref<SpritesContainer> m_SpritesContainer;
    engine::Ref<engine::Image> m_PrizeImage;
    engine::Ref<engine::Text> m_RewardName;
    engine::Ref<engine::Text> m_TrophiesNeeded;
    engine::Ref<engine::Button> m_ClaimButton;
    engine::Ref<engine::Image> m_ClaimButtonImage;
    engine::Ref<engine::GameObject> m_Animator;
    engine::Ref<engine::GameObject> m_ClaimedTick;
    engine::Ref<engine::GameObject> m_ShadowDeco;
    engine::Ref<engine::GameObject> m_RotateDeco;
    std::vector<RarityItemIdColor> m_RarityItemIdColors;

    using Controller::Initialize;
    // [TrophyRoadReward, Profile].
    void Initialize(const std::vector<ParamsPtr>& params) override;
    // The claim button: the disabled look at once, then OnClaim with the step.
    void Claim();
    [[nodiscard]] static bool IsBig(const TrophyRoadReward& reward);
    [[nodiscard]] static std::string ItemIdRarityNameNormalize(std::int32_t itemId);
    [[nodiscard]] const std::shared_ptr<TrophyRoadReward>& Reward() const { return m_Reward; }
    // The name text of the step's prize.
    [[nodiscard]] std::string NameOf(const TrophyRoadReward& reward) const;

private:
    void DisabledLook();
    std::shared_ptr<TrophyRoadReward> m_Reward;
};

class TrophyRoadRewardListController : public Controller {
public:
    engine::Ref<engine::Transform> m_RewardParentTransform;
    engine::Ref<engine::GameObject> m_Template;
    engine::Ref<engine::Slider> m_Slider;
    float m_Width = 200.0f;
    float m_SpaceBetweenRewards = 40.0f;
    engine::Ref<engine::Text> m_TrophiesCounter;
    engine::Ref<engine::ScrollRect> m_ScrollRect;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    // Sorts the steps by trophies (in place) and gives the slider's position for the profile's cups.
    [[nodiscard]] static float CurrentSliderValue(TrophyRoadRewardCollection& collection, const Profile& profile);
    [[nodiscard]] static float Remap(float value, float fromLow, float fromHigh, float toLow, float toHigh);
    void ScrollTo(float index, float total);
    [[nodiscard]] const std::vector<engine::Ref<TrophyRoadRewardController>>& Pool() const { return m_Pool; }
    [[nodiscard]] int SelectedIndex() const { return m_SelectedIndex; }

protected:
    // When enabled: scrolls to the last reached step two frame ends later.
    void OnEnable() override;

private:
    static engine::Routine ScrollLater(engine::Ref<TrophyRoadRewardListController> self);
    std::vector<engine::Ref<TrophyRoadRewardController>> m_Pool;
    int m_TotalRewards = 0;
    int m_SelectedIndex = 0;
};

class TrophyRoadService : public Service {
public:
    // A load finished: the steps (sorted by trophies by the row that shows them).
    static inline engine::Event<const std::shared_ptr<TrophyRoadRewardCollection>&> OnTrophyRoadRewardsReceived;
    // A step was claimed.
    static inline engine::Event<> OnTrophyRoadRewardClaimed;

    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<TrophyRoadRewardListController> m_TrophyRoadRewardListController;

    void Load();
    void OnProfileLoaded(const ProfilePtr& /*profile*/) { Load(); }
    void OnClaim(const std::shared_ptr<TrophyRoadReward>& reward);

protected:
    // When created: follows the profile loads and the widgets' claims.
    void Awake() override;
    // When destroyed: stops following them.
    void OnDestroy() override;

private:
    static engine::FireAndForget RunLoad(engine::Ref<TrophyRoadService> self);
    static engine::FireAndForget RunClaim(engine::Ref<TrophyRoadService> self,
                                          std::shared_ptr<TrophyRoadReward> reward);
    engine::EventToken m_ProfileToken{};
    engine::EventToken m_ClaimToken{};
};

}  // namespace zk::Zentrik
