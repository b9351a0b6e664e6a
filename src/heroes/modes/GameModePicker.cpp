// The game-mode picker and its widgets.
#include <algorithm>
#include <exception>
#include <string>

#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/RoutineUtility.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/CategoryModeController.hpp"
#include "heroes/ChangeModeService.hpp"
#include "heroes/GameModesDataContainer.hpp"
#include "heroes/ItemNames.hpp"
#include "heroes/modes/GameModeWidgets.hpp"
#include "shop/RewardTrackUseCases.hpp"
#include "shop/tracks/ClaimReveal.hpp"
#include "social/Team.hpp"

namespace zk {

// ---- Widgets.

void GameModeUnlockAtController::Initialize(const ChangeModeMiddleware& rule) {
    if (m_Text) m_Text->SetText(rule.Message());
    Activate();
}

void GameModeUnlockClaimController::Initialize(const ParamsPtr& params) {
    // A parameter of another type gives a null reward: the prize fields keep their contents and
    // Claim then does nothing.
    m_Reward = std::dynamic_pointer_cast<Zentrik::UnlockModeReward>(params);
    const Zentrik::InventoryItemPtr item = m_Reward ? m_Reward->Reward() : nullptr;
    if (item) {
        if (m_SpritesContainer) {
            if (m_PrizeImage)
                RoutineUtility::ExecuteRoutine(m_SpritesContainer->SetPrizeSprite(m_PrizeImage, item->ItemId()));
            if (m_ShadowPrizeImage)
                RoutineUtility::ExecuteRoutine(m_SpritesContainer->SetPrizeSprite(m_ShadowPrizeImage, item->ItemId()));
        }
        if (m_RewardName)
            m_RewardName->SetText(Zentrik::AmountPrefix(item->ItemAmount()) +
                                  Zentrik::ItemNames::GetFromSingleton(item->ItemId()).I18Label());
    }
    // Claim switches this button off, so a widget filled again has to switch it back on.
    if (m_ClaimButton) m_ClaimButton->SetInteractable(true);
    Controller::Initialize(params);
    Activate();
}

void GameModeUnlockClaimController::Claim() {
    if (!m_Reward) return;
    // Dead until the rebuild: a second click claims nothing more.
    if (m_ClaimButton) m_ClaimButton->SetInteractable(false);
    if (!OnClaim.Empty()) OnClaim.Invoke(m_Reward);
}

void GameModeController::Initialize(const GameModeDataPtr& mode, CategoryModeDataPtr category,
                                    const std::shared_ptr<Zentrik::UnlockModeReward>& reward) {
    if (!mode) return;
    m_Unlocked = true;
    m_Unclaimed = false;
    // Every rule is checked, without stopping at the first that refuses. Each refusal rewrites the
    // same notice, so if rules 2 and 3 of three refuse, the message of rule 3 is the one left
    // showing. An empty rule entry counts as passed.
    for (const engine::Ref<ChangeModeMiddleware>& rule : mode->m_GameModeUnlockData.m_UnlocksMiddlewares) {
        if (!rule || rule->CanPlay()) continue;
        if (m_GameModeButton) {
            // A locked button loses its listeners as well as its interactable state; Select also
            // checks m_Unlocked, so a direct call is refused too.
            m_GameModeButton->OnClick().RemoveAllListeners();
            m_GameModeButton->SetInteractable(false);
        }
        if (m_GameModeUnlockAtController) m_GameModeUnlockAtController->Initialize(*rule);
        m_Unlocked = false;
    }
    // The claim widget is offered only once the mode is unlocked and its reward is still
    // unclaimed; it takes the place of the info button.
    if (reward && m_Unlocked && !reward->Claimed()) {
        if (m_GameModeUnlockClaimController) m_GameModeUnlockClaimController->Initialize(reward);
        if (m_InfoButton) m_InfoButton->SetActive(false);
        m_Unclaimed = true;
    }
    m_CategoryModeData = std::move(category);
    m_GameModeData = mode;
    // Named after its mode, so the presenter finds it by name.
    GetGameObject().SetName(mode->m_GameModeName);
    if (m_GameModeName) m_GameModeName->SetText(mode->m_GameModeName);
    m_ModeId = mode->m_ModeId;
    if (m_Background) m_Background->SetSpriteId(mode->m_Background);
    if (m_SplashArt) {
        m_SplashArt->SetSpriteId(mode->m_SplashArt);
        m_SplashArt->GetGameObject().SetActive(m_Unlocked);
    }
    // Restricted to unlocked modes, because an enabled but locked mode would otherwise get back
    // the button that the rules above switched off.
    if (m_GameModeButton && m_Unlocked) m_GameModeButton->SetInteractable(mode->m_Enabled);
    if (m_Soon) m_Soon->SetActive(!mode->m_Enabled);
    // Comes last and has the final word: MakeModeButton activates the object before calling
    // Initialize, and a mode with m_Showed false is hidden again here.
    GetGameObject().SetActive(mode->m_Showed);
}

void GameModeController::Select() {
    if (!m_Unlocked || !m_GameModeData) return;
    // The three values are stored before any event is raised, so listeners that read the shared
    // data find the new choice and not the previous one.
    SharedData<bool>::Instance().Store(SharedDataKeys::SearchAll, m_ModeId == kSearchAllModeId);
    SharedData<CategoryModeData>::Instance().Store(SharedDataKeys::CategoryModeData, m_CategoryModeData);
    SharedData<GameModeData>::Instance().Store(SharedDataKeys::GameModeData, m_GameModeData);
    // An ordinary mode announces itself at once. Search-all takes a detour through
    // ChangeModeService::OnSearchAllSelected, which first stores the ids of the unlocked modes and
    // then raises OnModeSelected itself.
    if (m_ModeId != kSearchAllModeId)
        ChangeModeService::OnModeSelected.Invoke();
    else if (!OnSearchAllSelected.Empty())
        OnSearchAllSelected.Invoke();
}

void ChangeModeButtonController::Initialize(const ParamsPtr& params) {
    const auto alert = std::dynamic_pointer_cast<NativeTypeControllerParams<bool>>(params);
    // Missing parameters, or ones of another type, count as no alert.
    const bool on = alert && alert->Param();
    if (m_ButtonImage) m_ButtonImage->SetSpriteId(on ? m_AlertButtonSprite : m_NormalButtonSprite);
    if (m_CircleAlert) m_CircleAlert->SetActive(on);
}

void MapItemController::Initialize(const MapItemData& map) {
    if (m_MapName) m_MapName->SetText(map.m_MapName);
    if (m_MapImage) m_MapImage->SetSpriteId(map.m_MapImage);
}

void ChangeGameModePopupManager::InitializeAndOpen(const GameModeController& button) {
    const GameModeDataPtr& mode = button.Mode();
    // A disabled mode opens no popup, and whatever the popup held before stays untouched.
    if (!mode || !mode->m_Enabled) return;
    // The popup is reused between modes, so the previous mode's map entries are destroyed before
    // new ones are made.
    for (const engine::Ref<engine::GameObject>& entry : m_MapPool)
        if (entry) engine::Destroy(entry.Get());
    m_MapPool.clear();
    if (m_TitleText) m_TitleText->SetText(mode->m_GameModeName);
    if (m_DescriptionText) m_DescriptionText->SetText(mode->m_GameModeDescription);
    for (const MapItemData& map : mode->m_MapItemDatas) {
        // Without a template the popup still opens, with title and description but no maps.
        if (!m_MapTemplate) break;
        engine::GameObject* entry = engine::Instantiate(*m_MapTemplate, m_MapContainer.Get());
        if (!entry) break;
        if (auto* item = entry->GetComponent<MapItemController>()) item->Initialize(map);
        entry->SetActive(true);
        m_MapPool.emplace_back(entry);
    }
    Open();
}

// ---- The picker.

void ChangeModeService::Awake() {
    // The tokens are kept because OnDestroy removes both listeners by token.
    m_ClaimToken = GameModeUnlockClaimController::OnClaim.Add(this, &ChangeModeService::OnClaim);
    m_SearchAllToken = GameModeController::OnSearchAllSelected.Add(this, &ChangeModeService::OnSearchAllSelected);
}

void ChangeModeService::OnDestroy() {
    GameModeUnlockClaimController::OnClaim.Remove(m_ClaimToken);
    GameModeController::OnSearchAllSelected.Remove(m_SearchAllToken);
}

void ChangeModeService::SetTeam(const std::shared_ptr<Team>& team) {
    // Holds just the buttons of this build, in catalogue order. m_CategoryPool, by contrast, keeps
    // every button object made so far so that later builds can reuse them.
    m_CategoryModeControllerPool.clear();
    m_OnTeam = team && !team->NonTeam();
    if (!m_GameModesDataContainer) {
        const auto user = SharedData<std::string>::Instance().GetStored(SharedDataKeys::UserId);
        engine::Log::Error("[game-modes] the picker has no catalogue; no category is offered");
        (void)user;
        return;
    }
    m_CategoryModeData = m_GameModesDataContainer->m_CategoryModeData;
    // A category the rules now skip keeps no button on screen.
    for (const engine::Ref<engine::GameObject>& button : m_CategoryPool)
        if (button) button->SetActive(false);
    for (const CategoryModeDataPtr& category : m_CategoryModeData) {
        if (!category) {
            engine::Log::Error("[game-modes] the catalogue has an empty category entry; skipped");
            continue;
        }
        if (!category->IsOffered()) continue;
        engine::GameObject* object = nullptr;
        // Buttons are reused by category id, so calling SetTeam again does not stack a second
        // button for the same category. An entry whose object has since been destroyed tests false
        // and is replaced by a new one below.
        if (auto found = m_Instantiated.find(category->m_Id); found != m_Instantiated.end() && found->second)
            object = found->second.Get();
        if (!object && m_CategoryTemplate) {
            object = engine::Instantiate(*m_CategoryTemplate, m_CategoryContainer.Get());
            if (!object) continue;
            m_CategoryPool.emplace_back(object);
            m_Instantiated[category->m_Id] = object;
        }
        auto* button = object ? object->GetComponent<CategoryModeController>() : nullptr;
        if (!button) continue;
        m_CategoryModeControllerPool.emplace_back(button);
        // The callback holds a Ref and not a bare pointer, so a press that comes after the picker
        // is gone does nothing.
        engine::Ref<ChangeModeService> self(this);
        button->Initialize(category, [self](const CategoryModeDataPtr& pressed) {
            if (self) self->OnCategoryClick(pressed);
        });
    }
    if (!OnGameModesBuilded.Empty()) OnGameModesBuilded.Invoke(m_CategoryModeData, m_CategoryModeControllerPool);
}

void ChangeModeService::OnCategoryClick(const CategoryModeDataPtr& category) {
    if (!category) return;
    // The refusal is asked for on the press itself, before anything is hidden or destroyed, so a
    // refused player stays on the category list with a notification.
    if (std::optional<std::string> refusal = category->EntryRefusal()) {
        NotificationBridge::Instance().Send("Can't select", *refusal);
        return;
    }
    for (const engine::Ref<engine::GameObject>& button : m_CategoryPool)
        if (button) button->SetActive(false);
    for (const engine::Ref<engine::GameObject>& mode : m_GameModesPool)
        if (mode) engine::Destroy(mode.Get());
    // Both lists are emptied together, as m_GameModeControllers refers to components on the
    // objects just destroyed.
    m_GameModesPool.clear();
    m_GameModeControllers.clear();
    OpenCategory(engine::Ref<ChangeModeService>(this), category);
}

GameModeController* ChangeModeService::MakeModeButton(const GameModeDataPtr& mode, const CategoryModeDataPtr& category,
                                                      const std::shared_ptr<Zentrik::UnlockModeReward>& reward) {
    if (!m_GameModeTemplate) return nullptr;
    engine::GameObject* object = engine::Instantiate(*m_GameModeTemplate, m_GameModeContainer.Get());
    if (!object) return nullptr;
    object->SetActive(true);
    // Pooled before the component check, so an object without a GameModeController is still
    // destroyed with the rest on the next press.
    m_GameModesPool.emplace_back(object);
    auto* button = object->GetComponent<GameModeController>();
    if (!button) return nullptr;
    // Runs before Initialize, so the hook sees the button before any mode data, lock state or
    // reward is set on it.
    if (m_OnModeButtonMade) m_OnModeButtonMade(*button);
    button->Initialize(mode, category, reward);
    return button;
}

engine::FireAndForget ChangeModeService::OpenCategory(engine::Ref<ChangeModeService> self,
                                                      CategoryModeDataPtr category) {
    // Each opening takes its own number. If category A takes 1 and B is pressed while A's rewards
    // load, B takes 2; A then resumes, finds 2 and makes no buttons, which would otherwise mix
    // with B's.
    const std::uint64_t press = ++self->m_Press;
    auto* finder =
        self->m_DependencyInjector ? self->m_DependencyInjector->Get<Zentrik::UnlockModeRewardsFinder>() : nullptr;
    std::shared_ptr<Zentrik::UnlockModeRewardCollection> rewards;
    // With no finder the rewards stay null and the modes are listed without claim widgets, whereas
    // a failed load stops the opening altogether.
    if (finder) {
        try {
            engine::Task<std::shared_ptr<Zentrik::UnlockModeRewardCollection>> load = finder->Execute();
            rewards = co_await load;
        } catch (const std::exception& failure) {
            engine::Log::Error(std::string("[game-modes] the unlock rewards did not load: ") + failure.what());
            co_return;
        }
    }
    // Gone, or another category pressed since.
    if (!self || self->m_Press != press) co_return;
    // The search-all button goes into m_GameModesPool, so it is cleaned up and follows the team
    // rules, but not into m_GameModeControllers. That keeps its own id out of the list
    // OnSearchAllSelected builds.
    if (category->OffersSearchAll()) self->MakeModeButton(category->m_AllGameModeData, category, nullptr);
    for (const GameModeDataPtr& mode : category->m_GameModeDatas) {
        if (!mode) continue;
        if (GameModeController* button =
                self->MakeModeButton(mode, category, rewards ? rewards->OfModeId(mode->m_ModeId) : nullptr))
            self->m_GameModeControllers.emplace_back(button);
    }
    // Applied after the buttons exist, since both calls walk m_GameModesPool and would miss any
    // made later.
    if (self->m_OnTeam)
        self->DisableWithTeams();
    else
        self->EnableWithTeams();
    // Remembered so that Claim can open the same category again after a reward is taken.
    self->m_CurrentCategoryModeData = category;
    if (!OnCategoryGameModesBuilded.Empty()) OnCategoryGameModesBuilded.Invoke(self->m_GameModeControllers);
}

void ChangeModeService::BackToCategories() {
    for (const engine::Ref<engine::GameObject>& mode : m_GameModesPool)
        if (mode) engine::Destroy(mode.Get());
    m_GameModesPool.clear();
    m_GameModeControllers.clear();
    // Makes a reward load still under way stale; without it, that load would finish by adding mode
    // buttons on top of the category list.
    ++m_Press;
    // Only what the last build offered.
    for (const engine::Ref<CategoryModeController>& button : m_CategoryModeControllerPool)
        if (button) button->GetGameObject().SetActive(true);
}

void ChangeModeService::OnSearchAllSelected() {
    std::vector<std::int32_t> ids;
    for (const engine::Ref<GameModeController>& button : m_GameModeControllers)
        if (button && button->Unlocked()) ids.push_back(button->ModeId());
    SharedData<std::vector<std::int32_t>>::Instance().Store(
        SharedDataKeys::AvailableModeIds, std::make_shared<std::vector<std::int32_t>>(std::move(ids)));
    OnModeSelected.Invoke();
}

void ChangeModeService::DisableWithTeams() {
    for (const engine::Ref<engine::GameObject>& object : m_GameModesPool) {
        auto* button = object ? object->GetComponent<GameModeController>() : nullptr;
        // Modes that allow teams are not touched, so they keep the visibility Initialize gave
        // them.
        if (button && button->Mode() && !button->Mode()->m_CanPlayWithTeams) object->SetActive(false);
    }
}

void ChangeModeService::EnableWithTeams() {
    for (const engine::Ref<engine::GameObject>& object : m_GameModesPool) {
        auto* button = object ? object->GetComponent<GameModeController>() : nullptr;
        // A mode the designers hid stays hidden.
        if (button && button->Mode() && !button->Mode()->m_CanPlayWithTeams && button->Mode()->m_Showed)
            object->SetActive(true);
    }
}

void ChangeModeService::OnEnterTeam(const std::string& userId, const std::string& teamId) {
    TeamCallbacks::OnEnterTeam(userId, teamId);
    // The flag is kept as well as applied, because a category opened later reads it when its
    // buttons are made.
    m_OnTeam = true;
    DisableWithTeams();
}

void ChangeModeService::OnExitTeam(const std::string& userId) {
    TeamCallbacks::OnExitTeam(userId);
    m_OnTeam = false;
    EnableWithTeams();
}

void ChangeModeService::OnClaim(const std::shared_ptr<Zentrik::UnlockModeReward>& reward) {
    if (reward) Claim(engine::Ref<ChangeModeService>(this), reward);
}

engine::FireAndForget ChangeModeService::Claim(engine::Ref<ChangeModeService> self,
                                               std::shared_ptr<Zentrik::UnlockModeReward> reward) {
    auto* claimer =
        self->m_DependencyInjector ? self->m_DependencyInjector->Get<Zentrik::UnlockModeRewardsClaimer>() : nullptr;
    if (!claimer) {
        engine::Log::Error("[game-modes] no UnlockModeRewardsClaimer in the injector");
        co_return;
    }
    std::vector<Zentrik::InventoryItemPtr> items;
    try {
        engine::Task<std::vector<Zentrik::InventoryItemPtr>> claim = claimer->Execute(reward->ModeId());
        items = co_await claim;
    } catch (const std::exception& failure) {
        engine::Log::Error("[game-modes] the reward of mode " + std::to_string(reward->ModeId()) +
                           " was not claimed: " + failure.what());
        // A failed claim ends here, before any event or reveal, so nothing is presented as won.
        co_return;
    }
    if (!self) co_return;
    if (self->m_GameModesDataContainer) self->m_CategoryModeData = self->m_GameModesDataContainer->m_CategoryModeData;
    if (!OnGameModesBuilded.Empty())
        OnGameModesBuilded.Invoke(self->m_CategoryModeData, self->m_CategoryModeControllerPool);
    // The claim has succeeded by this point, and both events go out before the reveal starts;
    // listeners do not wait for the presentation.
    self->OnNewModePrizeClaimed.Invoke();
    OnModePrizeClaimed.Invoke();
    engine::Task<void> reveal = Zentrik::PresentClaimedItems(std::move(items));
    co_await reveal;
    // The picker may have been destroyed during the reveal, so it is tested again before its delay
    // is read; 0.5 seconds becomes 500 ms.
    engine::Task<void> pause = engine::DelayMs(self ? static_cast<int>(self->m_ReloadSeconds * 1000) : 0);
    co_await pause;
    // Going through OnCategoryClick destroys the old mode buttons and loads the rewards again, so
    // the claimed state comes from a new read and not from a local edit. Nothing is reopened if no
    // category was ever built.
    if (self && self->m_CurrentCategoryModeData) self->OnCategoryClick(self->m_CurrentCategoryModeData);
}

}  // namespace zk
