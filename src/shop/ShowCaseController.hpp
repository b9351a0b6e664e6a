#pragma once
// The showcase's sequence: a ShowCase's item cards, then its heroes on the stage, then OnShowCaseEnded, which
// the purchases and the battle-pass claims wait for. A skip shows the summary of everything won and ends the
// showcase as its last step would (the hero stage first, when the skip came during the item step).
#include <memory>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/render/Camera.hpp"
#include "framework/Controller.hpp"
#include "shop/HeroShowcaseController.hpp"
#include "shop/RewardCollections.hpp"
#include "shop/showcase/RewardShowcase.hpp"

namespace zk::Zentrik {

class ShowCaseController : public Controller {
public:
    // Once per showcase, when its last step has ended, a skip included (never for an empty showcase).
    static inline engine::Event<> OnShowCaseEnded;

    // Designer-set.
    engine::Ref<RewardShowcaseController> m_RewardShowcaseController;
    engine::Ref<HeroShowcaseController> m_HeroShowcaseController;
    engine::Ref<RewardShowcaseRemainingController> m_RewardShowcaseRemainingController;
    engine::Ref<ResumeShowcaseListController> m_ResumeShowcaseListController;
    engine::Ref<engine::Camera> m_ShowcaseCamera;

    std::shared_ptr<ShowCase> m_ShowCase;
    bool m_HasRewards = false;

    using Controller::Initialize;
    // A ShowCase: starts it (an empty one shows nothing and raises nothing); anything else is an error line.
    void Initialize(const ParamsPtr& params) override;
    // The screen's next button.
    void Next();
    // The screen's skip button.
    void Resume();
    [[nodiscard]] bool HasRewards() const { return m_HasRewards; }
    // A showcase is being played (started and not yet ended).
    [[nodiscard]] bool Playing() const { return m_Playing; }

protected:
    // When created: listens to both steps' ends.
    void Awake() override;
    // When destroyed: stops listening.
    void OnDestroy() override;

private:
    void OnRewardsEnded();
    void Finish();
    bool m_Playing = false;
    engine::EventToken m_RewardToken = 0;
    engine::EventToken m_HeroToken = 0;
};

// The preview form of the sequence, for product previews: the same steps without the summary, next or skip;
// it follows the steps' class-wide ends and raises its own end notice.
class ShowCaseControllerPreview : public Controller {
public:
    static inline engine::Event<> OnShowCaseEnded;

    engine::Ref<RewardShowcaseController> m_RewardShowcaseController;
    engine::Ref<HeroShowcaseController> m_HeroShowcaseController;
    engine::Ref<RewardShowcaseRemainingController> m_RewardShowcaseRemainingController;
    engine::Ref<engine::Camera> m_ShowcaseCamera;
    std::shared_ptr<ShowCase> m_ShowCase;

    // A ShowCase, as ShowCaseController.
    void Initialize(const ParamsPtr& params) override;
    // The first element is the ShowCase; the rest (the previewed product) is not read.
    void Initialize(const std::vector<ParamsPtr>& params) override;

protected:
    // When created: listens to both steps' class-wide ends.
    void Awake() override;
    // When destroyed: stops listening.
    void OnDestroy() override;

private:
    void OnRewardsEnded();
    void Finish();
    bool m_Playing = false;
    engine::EventToken m_RewardToken = 0;
    engine::EventToken m_HeroToken = 0;
};

}  // namespace zk::Zentrik
