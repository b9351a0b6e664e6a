#pragma once
// The ranked screen: the player picks a category and a kind; RankedService shows the current league of that
// pair (cost, requirement, time left, prize table, participants) through its RankedController widgets, and the
// player enters it while it runs or claims his reward once it ended.
//
//   category switcher / kind switch -> RankedChangerHandlerService::OnChange -> RankedService::OnChange
//
// The loading indicator shows while a league loads; a load that fails hides it and tells the player. An entry is
// refused before any request when the level or the balance (gems, or whole zeko tokens) is short; a refused or
// failed entry or claim is told. After an entry or a claim the own participation (and the leagues' claimed
// flags) are read again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/LocalizationController.hpp"
#include "profile/Ranked.hpp"

namespace zk {

class RankedController : public Controller {
public:
    using Controller::Initialize;
    virtual void OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>& participators,
                          const RankedParticipatorPtr& me) = 0;
};

class RankedButtonsController : public Controller {
public:
    engine::Ref<engine::GameObject> m_EnterRankedButton;
    engine::Ref<engine::GameObject> m_ClaimRankedButton;
    using Controller::Initialize;
    // The own RankedParticipator (anything else counts as none).
    void Initialize(const ParamsPtr& params) override;
    [[nodiscard]] static bool CanClaim(const Ranked& ranked, const RankedParticipator* me);
};

class RankedService : public Service {
public:
    // The league the screen shows; every action works on it. Lives for the process.
    static inline RankedPtr SelectedRanked;

    engine::Ref<DependencyInjector> m_DependencyInjector;
    std::vector<engine::Ref<RankedController>> m_RankedController;
    engine::Ref<engine::GameObject> m_Loading;
    // May be absent: shown when no current league matches the chosen pair.
    engine::Ref<engine::GameObject> m_NoRanked;
    engine::Ref<RankedButtonsController> m_RankedButtonsController;

    void OnChange(RankedCategory category, RankedType type);
    // Loads the pair's league; a failure hides the indicator and is told.
    engine::Task<void> Change(RankedCategory category, RankedType type);
    engine::Task<void> Reload();
    // Reads the own participation and the leagues again, then reloads the shown league.
    engine::Task<void> Refresh();
    engine::Task<void> Load(RankedPtr ranked);
    engine::Task<RankedParticipatorPtr> GetMeAsParticipator();
    engine::Task<RankedPtr> RankedOfCategoryAndType(RankedCategory category, RankedType type);
    // Completed league loads, for tests.
    [[nodiscard]] int Loads() const { return m_Loads; }

protected:
    // When created: hears the pickers' relay.
    void Awake() override;
    // When destroyed: stops hearing it.
    void OnDestroy() override;

private:
    std::optional<std::vector<RankedPtr>> m_CurrentRankeds;
    RankedParticipatorPtr m_CurrentMeAsParticipator;
    engine::EventToken m_ChangeToken{};
    int m_Loads = 0;
};

class RankedChangerHandlerService : public Service {
public:
    static inline engine::Event<RankedCategory, RankedType> OnChange;
    RankedCategory m_CurrentCategory = RankedCategory::BRONZE;
    RankedType m_CurrentType = RankedType::NORMAL;

protected:
    // When created: the designer-set pair.
    void Awake() override;
    // Before the first update: hears the two pickers.
    void Start() override;
    // When destroyed: stops hearing them.
    void OnDestroy() override;

private:
    engine::EventToken m_CategoryToken{};
    engine::EventToken m_TypeToken{};
    bool m_Listening = false;
};

class RankedCategorySwitcherController : public Controller {
public:
    static inline engine::Event<RankedCategory> OnCategoryChanged;
    // One label per category, in category order.
    std::vector<engine::Ref<engine::GameObject>> m_Categories;
    int m_Index = 0;
    engine::Ref<engine::GameObject> m_CurrentCategory;

    void Next();
    void Previous();
    [[nodiscard]] int Index() const { return m_Index; }

protected:
    // When created: shows label m_Index and announces it.
    void Awake() override;

private:
    void Show(int index);
};

class RankedTypeSwitchController : public Controller {
public:
    static inline engine::Event<RankedType> OnRankedTypeSelected;
    engine::Ref<engine::GameObject> m_NormalRankedButton;
    engine::Ref<engine::GameObject> m_CryptoRankedButton;
    std::string m_SelectedButton;
    std::string m_UnselectedButton;
    RankedType m_CurrentMode = RankedType::NORMAL;

    void Change(RankedType type);
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;

private:
    void SwitchButtons();
};

class EnterRankedService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<RankedService> m_RankedService;

    // The enter confirmation.
    void Enter();
    engine::Task<void> EnterRanked();
};

class ClaimRankedService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<RankedService> m_RankedService;

    // The claim button.
    void Claim();
    engine::Task<void> ClaimRanked(RankedPtr ranked);
};

class GetRankedService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Task<RankedParticipatorPtr> GetMeAsParticipator();
    engine::Task<RankedPtr> RankedOfId(std::string id);

private:
    std::vector<RankedPtr> m_CurrentRankeds;
    RankedParticipatorPtr m_CurrentMeAsParticipator;
};

// ---- The widgets a loaded league redraws.

class RankedCategoryIconController : public RankedController {
public:
    std::vector<engine::Ref<engine::GameObject>> m_Icons;
    engine::Ref<engine::GameObject> m_CurrentIcon;
    void OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>& participators,
                  const RankedParticipatorPtr& me) override;
};

class RankedCostController : public RankedController {
public:
    engine::Ref<engine::Text> m_Cost;
    engine::Ref<engine::Image> m_CostIcon;
    std::string m_CostNormalIcon;
    std::string m_CostCryptoIcon;
    void OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>& participators,
                  const RankedParticipatorPtr& me) override;
};

class RankedEndsInController : public RankedController {
public:
    engine::Ref<engine::Text> m_EndsInt;
    void OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>& participators,
                  const RankedParticipatorPtr& me) override;
};

// Interactable exactly when the stored profile may enter (Ranked::CanEnter).
class RankedEnterButtonController : public RankedController {
public:
    engine::Ref<engine::Button> m_Button;
    void OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>& participators,
                  const RankedParticipatorPtr& me) override;
};

class RankedEnterPopupController : public RankedController {
public:
    engine::Ref<engine::Text> m_Cost;
    engine::Ref<LocalizationController> m_Description;
    engine::Ref<engine::Image> m_CostIcon;
    std::string m_NormalIcon;
    std::string m_CryptoIcon;
    void SetDescription(const RankedPtr& ranked);
    void OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>& participators,
                  const RankedParticipatorPtr& me) override;
};

class RankedParticipatorItemController : public Controller {
public:
    engine::Ref<engine::Text> m_Nickname;
    engine::Ref<engine::Text> m_Position;
    engine::Ref<engine::Text> m_Score;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

// The participants by ascending position, one copy of the template row each.
class RankedParticipatorsController : public RankedController {
public:
    engine::Ref<engine::GameObject> m_ParticipatorItem;
    std::vector<engine::Ref<engine::GameObject>> m_Pool;
    void OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>& participators,
                  const RankedParticipatorPtr& me) override;
};

// The own row.
class RankedMeController : public RankedController {
public:
    engine::Ref<RankedParticipatorItemController> m_Item;
    void OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>& participators,
                  const RankedParticipatorPtr& me) override;
};

class RankedRequirementsController : public RankedController {
public:
    engine::Ref<engine::Text> m_Requirement;
    void OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>& participators,
                  const RankedParticipatorPtr& me) override;
};

class RankedRewardController : public RankedController {
public:
    engine::Ref<engine::Text> m_Reward;
    engine::Ref<engine::Image> m_RewardIcon;
    std::string m_RewardNormalIcon;
    std::string m_RewardCryptoIcon;
    void OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>& participators,
                  const RankedParticipatorPtr& me) override;
};

class RankedRewardItemController : public Controller {
public:
    engine::Ref<engine::Text> m_Position;
    engine::Ref<engine::Text> m_Amount;
    engine::Ref<engine::Image> m_RewardIcon;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

class RankedRewardPopupController : public RankedController {
public:
    engine::Ref<engine::GameObject> m_RankedRewardItem;
    std::vector<engine::Ref<engine::GameObject>> m_Pool;
    void OnLoaded(const RankedPtr& ranked, std::vector<RankedParticipatorPtr>& participators,
                  const RankedParticipatorPtr& me) override;
};

}  // namespace zk
