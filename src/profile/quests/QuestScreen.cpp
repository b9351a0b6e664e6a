/*
 * Loads the quests, builds their rows and claims the one the player picks. GetQuestsService
 * fetches a QuestCollection, gives it to the list and announces it; the list builds category rows,
 * which build quest rows, passing the claim service down on the way. A row's Claim runs
 * ClaimQuestService, which announces the claim, waits for a reload and then reveals the reward.
 * The tabs reach the list through the static event OnQuestModeSelected. Coroutines that outlive a
 * request hold a Ref to their service and test it after waiting.
 */
#include "profile/quests/QuestScreen.hpp"

#include <cctype>
#include <exception>
#include <utility>

#include "backend/RepositorySupport.hpp"
#include "engine/Log.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/RoutineUtility.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/OpenBoxService.hpp"
#include "lobby/shell/TextFormat.hpp"
#include "profile/QuestRepository.hpp"
#include "profile/UncompletedQuest.hpp"
#include "shop/RewardCollections.hpp"
#include "shop/ShowCaseService.hpp"

namespace zk {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Works byte by byte, so in the default C locale only ASCII letters change. The cast to unsigned
// char is needed because std::toupper is undefined for negative values other than EOF.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string StoredUserId() { return SharedData<std::string>::Instance().GetStored(SharedDataKeys::UserId); }

}  // namespace

// ---- GetQuestsService.

void GetQuestsService::Awake() {
    ClaimQuestService::OnQuestClaimed.Add(this, &GetQuestsService::OnQuestClaimed);
    engine::Forget(Execute());
}

// The event is static and outlives this service, so the subscription must be taken back here.
void GetQuestsService::OnDestroy() {
    ClaimQuestService::OnQuestClaimed.Remove(this, &GetQuestsService::OnQuestClaimed);
}

// Load is static and gets a Ref instead of `this`, so that it can tell after the await whether the
// service still exists.
engine::Task<void> GetQuestsService::Execute() { return Load(engine::Ref<GetQuestsService>(this)); }

engine::Task<void> GetQuestsService::Load(engine::Ref<GetQuestsService> self) {
    QuestFinder& finder =
        RequireReference(self->m_DependencyInjector, "GetQuestsService.m_DependencyInjector").Require<QuestFinder>();
    engine::Task<std::shared_ptr<QuestCollection>> found = finder.Execute();
    std::shared_ptr<QuestCollection> quests = co_await found;
    // The service went away during the request: neither the list nor the listeners get these
    // quests.
    if (!self) co_return;
    if (QuestCollectionController* list = self->m_QuestCollectionController.Get()) list->Initialize(quests);
    OnQuestsReceived.Invoke(quests);
}

// ---- ClaimQuestService.

engine::Task<void> ClaimQuestService::Execute(QuestPtr quest) {
    return Claim(engine::Ref<ClaimQuestService>(this), std::move(quest));
}

// Claims the quest, reloads the list and then reveals what was won. Outcomes are only recorded
// inside the try block and told to the player after it: an uncompleted quest ends the task
// normally, while another failure is also passed on to whoever awaits the task.
engine::Task<void> ClaimQuestService::Claim(engine::Ref<ClaimQuestService> self, QuestPtr quest) {
    std::exception_ptr failure;
    bool uncompleted = false;
    try {
        // A missing or uncompleted quest is refused here without a request and takes the same path
        // as an UncompletedQuest thrown by the claimer.
        if (!quest || !quest->Completed()) throw UncompletedQuest();
        QuestClaimer& claimer = RequireReference(self->m_DependencyInjector, "ClaimQuestService.m_DependencyInjector")
                                    .Require<QuestClaimer>();
        engine::Task<std::vector<Zentrik::InventoryItemPtr>> claimed = claimer.Execute(quest);
        std::vector<Zentrik::InventoryItemPtr> rewards = co_await claimed;
        // The event is static, so it is raised before `self` is tested: listeners learn of the
        // claim even if this service has gone meanwhile.
        OnQuestClaimed.Invoke();
        auto collection = std::make_shared<Zentrik::RewardCollection>(std::move(rewards));
        auto showCase = std::make_shared<Zentrik::ShowCase>(
            collection, std::make_shared<Zentrik::HeroCollection>(std::vector<Zentrik::HeroPtr>{}),
            std::make_shared<Zentrik::SkinCollection>(std::vector<std::shared_ptr<Zentrik::HeroSkin>>{}));
        if (!self) co_return;
        GetQuestsService& loader = RequireReference(self->m_GetQuestsService, "ClaimQuestService.m_GetQuestsService");
        // This reload is awaited, so the list has been handed the new quests before the reward is
        // revealed.
        engine::Task<void> reload = loader.Execute();
        co_await reload;
        const std::vector<Zentrik::InventoryItemPtr> boxes = collection->Boxes();
        // Rewards without a box go to the showcase. If there are boxes, the first one is opened
        // through OpenBoxService and the showcase is not run.
        if (boxes.empty()) {
            Zentrik::ShowCaseService& showcase =
                RequireReference(Zentrik::ShowCaseService::Instance, "ShowCaseService::Instance");
            showcase.Execute(showCase);
        } else {
            OpenBoxService& opener = RequireReference(OpenBoxService::Instance, "OpenBoxService::Instance");
            engine::Task<void> opening = opener.Execute(boxes.front()->ItemId());
            co_await opening;
        }
    } catch (const UncompletedQuest&) {
        uncompleted = true;
    } catch (...) {
        // This also catches failures of the reload or the reveal, when the claim itself has
        // already gone through.
        failure = std::current_exception();
    }
    if (uncompleted) {
        NotificationBridge::Instance().Send(kIncompleteTitle, kIncompleteMessage);
        co_return;
    }
    if (!failure) co_return;
    NotificationBridge::Instance().Send(kUnknownTitle, kUnknownMessage);
    std::rethrow_exception(failure);
}

// ---- The tabs.

void QuestModeSwitchController::Change(QuestMode mode) {
    m_CurrentMode = mode;
    OnQuestModeSelected.Invoke(mode);
    SwitchButtons();
}

void QuestModeSwitchController::SwitchButtons() {
    const bool normal = m_CurrentMode == QuestMode::NORMAL;
    engine::Image* selected = normal ? m_NormalQuestButton.Get() : m_CryptoQuestButton.Get();
    engine::Image* other = normal ? m_CryptoQuestButton.Get() : m_NormalQuestButton.Get();
    if (selected) {
        selected->SetSpriteId(m_SelectedButton);
        selected->GetGameObject().GetTransform().SetSiblingIndex(0);
    }
    if (other) {
        other->SetSpriteId(m_UnselectedButton);
        other->GetGameObject().GetTransform().SetSiblingIndex(1);
    }
}

// ---- The list.

void QuestCollectionController::Awake() {
    // Clear drops the earlier subscribers, whoever they are, so another listener of this event has
    // to subscribe after this Awake.
    QuestModeSwitchController::OnQuestModeSelected.Clear();
    QuestModeSwitchController::OnQuestModeSelected.Add(this, &QuestCollectionController::OnQuestModeSelected);
}

void QuestCollectionController::OnDestroy() {
    QuestModeSwitchController::OnQuestModeSelected.Remove(this, &QuestCollectionController::OnQuestModeSelected);
    for (const engine::Ref<engine::GameObject>& row : m_Pool) DestroyPool(row);
    m_Pool.clear();
}

// Params of another type, or null, leave the last collection in place and the list is rebuilt from
// that.
void QuestCollectionController::Initialize(const ParamsPtr& params) {
    if (auto collection = std::dynamic_pointer_cast<QuestCollection>(params)) m_Collection = std::move(collection);
    BuildOfMode(m_CurrentQuestMode);
}

void QuestCollectionController::DestroyPool(const engine::Ref<engine::GameObject>& object) {
    if (object) engine::Destroy(object.Get());
}

// The mode is stored before building, so a later Initialize keeps the chosen tab even if this
// build fails. Standard exceptions end here as a server event and do not reach the tab button or
// the loader.
void QuestCollectionController::BuildOfMode(QuestMode mode) {
    m_CurrentQuestMode = mode;
    try {
        Rebuild();
    } catch (const std::exception& failure) {
        ServerEventDispatcher::Send(
            "exception_on_quest_collection_controller",
            std::string("Message: ") + failure.what() + ", Stack: " + engine::Log::CaptureStackTrace(), StoredUserId());
    }
}

void QuestCollectionController::Rebuild() {
    // The old rows go before the checks, so a failed build leaves an empty list and not rows of
    // the former tab.
    for (const engine::Ref<engine::GameObject>& row : m_Pool) DestroyPool(row);
    m_Pool.clear();
    if (!m_Collection) {
        ServerEventDispatcher::Send("quest_collection_null", "Quest collection is null", StoredUserId());
        throw std::invalid_argument("[quests] no quest collection to show");
    }
    if (!m_QuestCategory) throw UnsetReference("[quests] the category row template is not set");
    const std::vector<QuestCategoryPtr> categories =
        m_CurrentQuestMode == QuestMode::CRYPTO ? m_Collection->CryptoCategories() : m_Collection->NormalCategories();
    for (const QuestCategoryPtr& category : categories) {
        engine::GameObject* row = engine::Instantiate(*m_QuestCategory);
        if (!row) continue;
        row->SetName(category->Name());
        // Pooled before the widget is looked up, so a row without a QuestCategoryController is
        // removed by the next build too.
        m_Pool.emplace_back(row);
        if (auto* widget = row->GetComponent<QuestCategoryController>()) {
            // Must be set before Initialize, which copies the reference into the quest rows it
            // makes.
            widget->m_ClaimQuestService = m_ClaimQuestService;
            widget->Initialize(category);
        }
    }
}

// Adds quest rows and removes none, so it is meant to run once per category row; Rebuild makes new
// category rows each time.
void QuestCategoryController::Initialize(const ParamsPtr& params) {
    auto category = std::dynamic_pointer_cast<QuestCategory>(params);
    if (!category) return;
    if (m_EndsAt) m_EndsAt->SetText(category->EndsAtFormatted());
    if (m_CategoryName) m_CategoryName->SetText(Upper(category->Name()));
    for (const QuestPtr& quest : category->Quests()) {
        // Without a template no quest rows are made, but the category still appears with its name
        // and remaining time.
        if (!m_QuestItem) break;
        engine::GameObject* row = engine::Instantiate(*m_QuestItem);
        auto* widget = row ? row->GetComponent<QuestItemController>() : nullptr;
        if (!widget) continue;
        row->SetName(quest->Id());
        widget->m_ClaimQuestService = m_ClaimQuestService;
        widget->Initialize(quest);
    }
    SetShown(m_Info, true);
    Activate();
}

void QuestItemController::Initialize(const ParamsPtr& params) {
    auto quest = std::dynamic_pointer_cast<Quest>(params);
    if (!quest) return;
    // Kept for Claim, which runs later from the button.
    m_Quest = quest;
    if (m_QuestDescription) m_QuestDescription->SetText(Upper(quest->Description()));
    if (m_ProgressSlider) {
        m_ProgressSlider->SetMaxValue(static_cast<float>(quest->MaxProgress()));
        m_ProgressSlider->SetValue(static_cast<float>(quest->Progress()));
    }
    if (m_ProgressCounter)
        m_ProgressCounter->SetText(std::to_string(quest->Progress()) + " / " + std::to_string(quest->MaxProgress()));
    if (m_QuestIconContainer) {
        const QuestIconSetting& icon =
            m_QuestIconContainer->GetIconSetting(QuestIconContainer::NormalizeType(quest->SettingsType()));
        if (m_QuestIcon && icon.m_QuestIcon) m_QuestIcon->SetSpriteId(icon.m_QuestIcon->id);
    }
    // Completed is tested first, so it decides the fill if a quest reports both states.
    if (m_ProgressSliderFill)
        m_ProgressSliderFill->SetSpriteId(quest->Completed() ? m_ProgressCompleted
                                          : quest->Claimed() ? m_ProgressClaimed
                                                             : m_ProgressInProgress);
    SetShown(m_QuestCompletedAlert, quest->Completed());
    SetShown(m_QuestClaimedAlert, quest->Claimed());
    if (m_RewardController) m_RewardController->Initialize(quest);
    // Only a claimed quest locks the button. Pressing it on an unfinished quest reaches
    // ClaimQuestService, which answers with the incomplete notice.
    if (m_QuestItemButton) m_QuestItemButton->SetInteractable(!quest->Claimed());
    Activate();
}

void QuestItemController::Claim() {
    // m_Quest may still be null if Initialize never received a quest; the service treats that as
    // uncompleted.
    if (ClaimQuestService* service = m_ClaimQuestService.Get())
        engine::Forget(service->Execute(m_Quest));
    else
        engine::Log::Error("[quests] the quest row has no claim service");
}

void QuestItemRewardController::Initialize(const ParamsPtr& params) {
    auto quest = std::dynamic_pointer_cast<Quest>(params);
    if (!quest) return;
    const Zentrik::InventoryItemPtr& reward = quest->Reward();
    if (reward) {
        if (m_SpritesContainer && m_RewardImage)
            RoutineUtility::ExecuteRoutine(m_SpritesContainer->SetPrizeSprite(m_RewardImage, reward->ItemId()));
        if (m_RewardAmount) m_RewardAmount->SetText(TextFormat::Shortest(reward->ItemAmount()));
    }
    if (!m_QuestCompleted) return;
    // The mark shows for both states, but its sprite is replaced only for a claimed quest; a
    // completed one keeps the sprite already set.
    m_QuestCompleted->SetEnabled(quest->Completed() || quest->Claimed());
    if (quest->Claimed()) m_QuestCompleted->SetSpriteId(m_QuestClaimed);
}

void QuestButtonController::Initialize(const ParamsPtr& params) {
    auto quests = std::dynamic_pointer_cast<QuestCollection>(params);
    if (!quests) return;
    const int completed = quests->Completeds();
    // Starts from the idle look, so a count that fell to 0 clears an earlier badge. With 3
    // completed quests the active sprite and a "3" follow.
    SetShown(m_CircleAlert, false);
    if (m_ButtonImage) m_ButtonImage->SetSpriteId(m_ButtonUnactivedSprite);
    if (completed == 0) return;
    if (m_ButtonImage) m_ButtonImage->SetSpriteId(m_ButtonActivedSprite);
    if (m_CircleAlertCounter) m_CircleAlertCounter->SetText(std::to_string(completed));
    SetShown(m_CircleAlert, true);
}

// Only raises the animator flag; the dialog stays active until OnClose runs.
void QuestDialogController::Close() {
    if (m_Animator) m_Animator->SetBool("Close", true);
}

void QuestDialogController::OnClose() {
    // The flag is lowered while the dialog is still active, so the next opening does not start
    // with "Close" set.
    if (m_Animator) m_Animator->SetBool("Close", false);
    Deactivate();
}

}  // namespace zk
