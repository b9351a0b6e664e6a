/*
 * Declares the services and widgets behind that dialog and the references that join them. Data
 * goes down by Initialize: from GetQuestsService to the list, to the category rows and on to the
 * quest rows with their reward widget. Mode changes and loaded quests travel by static events
 * instead, so sender and listener need no reference to each other, but a listener must unsubscribe
 * before it is destroyed.
 */
#pragma once
// The lobby's quest dialog: the current quests in two tabs (normal and crypto), each tab its categories with their
// remaining time and, per quest, description, progress, icon, first reward and state; a completed quest is claimed
// from its row (ClaimQuestService). GetQuestsService loads the quests and rebuilds the list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/media/Animator.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SpritesContainer.hpp"
#include "profile/ClaimQuestService.hpp"
#include "profile/Quest.hpp"
#include "profile/QuestIconContainer.hpp"

namespace zk {

// Declared ahead because GetQuestsService holds a Ref to the list, which is defined further down.
class QuestCollectionController;

// Loads on Awake and again after each claim announced by ClaimQuestService, which can also await
// Execute directly.
class GetQuestsService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<QuestCollectionController> m_QuestCollectionController;

    // The quests were read (the lobby's alert badges hear it).
    static inline engine::Event<const std::shared_ptr<QuestCollection>&> OnQuestsReceived;

    engine::Task<void> Execute();
    // Starts the reload without waiting, since an event handler has nobody to hand the task to.
    void OnQuestClaimed() { engine::Forget(Execute()); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Static, so the coroutine reaches the service through `self` and not through a `this` that
    // may be gone.
    static engine::Task<void> Load(engine::Ref<GetQuestsService> self);
};

// Holds the chosen tab and announces it. The list keeps its own copy of the mode, which follows
// through the event; both start as NORMAL.
class QuestModeSwitchController : public Controller {
public:
    engine::Ref<engine::Image> m_NormalQuestButton;
    engine::Ref<engine::Image> m_CryptoQuestButton;
    std::string m_SelectedButton = "tab_active";
    std::string m_UnselectedButton = "tab_inactive";
    QuestMode m_CurrentMode = QuestMode::NORMAL;

    static inline engine::Event<QuestMode> OnQuestModeSelected;

    using Controller::Initialize;
    // Announces the current mode again, which makes a listening list rebuild even though the tab
    // is unchanged.
    void Initialize(const ParamsPtr& /*params*/) override { Change(m_CurrentMode); }
    void Change(QuestMode mode);
    void ChangeNormal() { Change(QuestMode::NORMAL); }
    void ChangeCrypto() { Change(QuestMode::CRYPTO); }
    void SwitchButtons();
};

// Shows the reward part of one quest row. It takes the whole Quest, not just the reward, because
// the mark depends on the quest's state.
class QuestItemRewardController : public Controller {
public:
    engine::Ref<engine::Text> m_RewardAmount;
    engine::Ref<engine::Image> m_RewardImage;
    // The mark over the reward, enabled for a completed or claimed quest; m_QuestClaimed is its
    // sprite in the claimed case.
    engine::Ref<engine::Image> m_QuestCompleted;
    std::string m_QuestClaimed = "quest_claimed";
    engine::Ref<SpritesContainer> m_SpritesContainer;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

// One quest row. Widgets left unset are skipped, so a template may leave parts out.
class QuestItemController : public Controller {
public:
    engine::Ref<engine::Text> m_QuestDescription;
    engine::Ref<engine::Text> m_ProgressCounter;
    engine::Ref<engine::Slider> m_ProgressSlider;
    engine::Ref<engine::Image> m_ProgressSliderFill;
    engine::Ref<engine::Image> m_QuestIcon;
    engine::Ref<engine::GameObject> m_QuestCompletedAlert;
    engine::Ref<engine::GameObject> m_QuestClaimedAlert;
    engine::Ref<QuestItemRewardController> m_RewardController;
    engine::Ref<QuestIconContainer> m_QuestIconContainer;
    // Sprite ids of the slider's fill, one for each state of the quest.
    std::string m_ProgressInProgress = "progress_in_progress";
    std::string m_ProgressCompleted = "progress_completed";
    std::string m_ProgressClaimed = "progress_claimed";
    engine::Ref<engine::Button> m_QuestItemButton;
    engine::Ref<ClaimQuestService> m_ClaimQuestService;
    // The quest last shown, which is the one Claim sends; null until Initialize has received a
    // quest.
    QuestPtr m_Quest;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    // Bound to the row's claim button.
    void Claim();
};

// One category row, which makes a quest row from m_QuestItem for each quest in the category.
class QuestCategoryController : public Controller {
public:
    engine::Ref<engine::Text> m_EndsAt;
    engine::Ref<engine::Text> m_CategoryName;
    engine::Ref<engine::GameObject> m_QuestItem;  // the quest row template
    engine::Ref<engine::GameObject> m_Info;
    // Handed to every row made (a copy keeps no reference outside itself).
    engine::Ref<ClaimQuestService> m_ClaimQuestService;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

class QuestCollectionController : public Controller {
public:
    engine::Ref<engine::GameObject> m_QuestCategory;  // the category row template
    // The category rows made by the last build. The list owns them: they are destroyed before the
    // next build and in OnDestroy.
    std::vector<engine::Ref<engine::GameObject>> m_Pool;
    // Kept between builds, so changing the tab needs no new request. Null until the first load has
    // arrived.
    std::shared_ptr<QuestCollection> m_Collection;
    QuestMode m_CurrentQuestMode = QuestMode::NORMAL;
    engine::Ref<ClaimQuestService> m_ClaimQuestService;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    void BuildOfMode(QuestMode mode);
    void OnQuestModeSelected(QuestMode mode) { BuildOfMode(mode); }
    static void DestroyPool(const engine::Ref<engine::GameObject>& object);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Rebuild();
};

// The button that leads to the quests, with a badge counting completed ones; at 0 the badge is
// hidden.
class QuestButtonController : public Controller {
public:
    engine::Ref<engine::Image> m_ButtonImage;
    std::string m_ButtonActivedSprite = "button_active";
    std::string m_ButtonUnactivedSprite = "button_inactive";
    engine::Ref<engine::GameObject> m_CircleAlert;
    engine::Ref<engine::Text> m_CircleAlertCounter;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

// Closes in two steps: Close raises the animator flag, OnClose lowers it and deactivates the
// dialog.
class QuestDialogController : public Controller {
public:
    engine::Ref<engine::Animator> m_Animator;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& /*params*/) override {}
    void Close();
    void OnClose();
};

}  // namespace zk
