/*
 * Turns loaded game data into button verdicts: a circle, with or without a count, and a matching
 * sprite. NotificationButtonHandler subscribes to its sources in Start and checks shop and heroes
 * at once; each answer then runs its own rule, which ends in Alert or Counter on a button. The
 * shop and mode rules wait for a fetch in coroutines, so they test that the handler still exists
 * before going on. Rules that depend on the player read the stored profile at that moment, and
 * OnDestroy undoes the subscriptions. The battle-pass, shop and chat classes drive their own
 * widgets without the handler.
 */
#include "lobby/shell/NotificationButtons.hpp"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "backend/HttpException.hpp"
#include "engine/Log.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/CategoryModeController.hpp"
#include "heroes/ChangeModeService.hpp"
#include "heroes/HeroesCollection.hpp"
#include "profile/Quest.hpp"
#include "shop/LevelRewardService.hpp"
#include "shop/RewardTrackUseCases.hpp"
#include "shop/RewardTracks.hpp"
#include "shop/ShopDeal.hpp"
#include "shop/ShopRepository.hpp"
#include "shop/TrophyRoadService.hpp"

namespace zk {

namespace {

template <typename T>
std::shared_ptr<NativeTypeControllerParams<T>> Native(const ParamsPtr& params) {
    // Null stands both for no record and for a record of another type, so callers treat the two
    // alike.
    return std::dynamic_pointer_cast<NativeTypeControllerParams<T>>(params);
}

// Looked up for each check rather than kept, so a rule judges by the profile stored at that
// moment. Callers must test for null.
std::shared_ptr<Profile> StoredProfile() { return SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile); }

// The use case of class T in the handler's injector; a missing one is a wiring fault of the scene, told once
// per check.
template <typename T>
T* Injected(const engine::Ref<DependencyInjector>& injector, const char* what) {
    T* found = injector ? injector->Get<T>() : nullptr;
    if (!found)
        engine::Log::Error(std::string("[lobby] the scene's injector has no ") + what + ": the " +
                           "notification button is not checked");
    return found;
}

// A failed fetch ends a check. The request layer has written its own line for a transport or status
// failure; an answer that maps to nothing, or a missing repository, is told here.
void TellFetchFailure(const std::exception_ptr& failure) {
    // The type of a stored exception can only be told by throwing it again. The last handler takes
    // everything else silently, as the request layer has already reported it.
    try {
        std::rethrow_exception(failure);
    } catch (const MalformedAnswer& e) {
        engine::Log::Error(e.what());
    } catch (const std::logic_error& e) {
        engine::Log::Error(e.what());
    } catch (...) {
    }
}

// The fetch's answer, or none when it failed (told as above).
template <typename T>
engine::Task<std::shared_ptr<T>> AnswerOrNone(engine::Task<std::shared_ptr<T>> fetch) {
    // Stays null when the fetch throws, so callers handle a failure and an empty answer with one
    // test.
    std::shared_ptr<T> answer;
    std::exception_ptr failure;
    try {
        answer = co_await fetch;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) TellFetchFailure(failure);
    co_return answer;
}

}  // namespace

// ----- buttons

void NotificationButtonController::SetActived() {
    if (m_ButtonImage && !m_ButtonActivedSprite.empty()) m_ButtonImage->SetSpriteId(m_ButtonActivedSprite);
}

void NotificationButtonController::SetUnactived() {
    if (m_ButtonImage && !m_ButtonUnactivedSprite.empty()) m_ButtonImage->SetSpriteId(m_ButtonUnactivedSprite);
}

void NotificationButtonController::ShowAlert(bool shown) {
    if (m_CircleAlert) m_CircleAlert->SetActive(shown);
    if (shown)
        SetActived();
    else
        SetUnactived();
}

void AlertNotificationButtonController::Initialize(const ParamsPtr& params) {
    Controller::Initialize(params);
    const auto flag = Native<bool>(params);
    // A missing flag or one of the wrong type counts as false and hides the circle.
    Alert(flag && flag->Param());
}

void AlertNotificationButtonController::Alert(bool on) { ShowAlert(on); }

void CounterNotificationButtonController::Initialize(const std::vector<ParamsPtr>& params) {
    Controller::Initialize(params);
    // The list is read by position, flag first and count second, and missing entries become false
    // and 0. A list holding only a true flag therefore ends as Counter(true, 0), which hides the
    // circle.
    const auto flag = params.empty() ? nullptr : Native<bool>(params[0]);
    const auto count = params.size() < 2 ? nullptr : Native<int>(params[1]);
    Counter(flag && flag->Param(), count ? count->Param() : 0);
}

void CounterNotificationButtonController::Counter(bool on, int count) {
    // Both conditions must hold: (true, 3) shows a 3, while (true, 0) and (false, 3) hide the
    // circle. When hidden, the counter text is not rewritten.
    const bool shown = on && count > 0;
    if (shown && m_CircleAlertCounter) m_CircleAlertCounter->SetText(std::to_string(count));
    ShowAlert(shown);
}

// ----- battle pass

void BattlePassButtonController::Start() {
    // Without stored progress the widgets stay as the scene set them until Initialize is called
    // with a record.
    if (const auto profile = StoredProfile(); profile && profile->BattlePassProgress())
        Initialize(profile->BattlePassProgress());
}

void BattlePassButtonController::Initialize(const ParamsPtr& params) {
    const auto progress = std::dynamic_pointer_cast<ProfileBattlePassProgress>(params);
    if (!progress) return;
    // Both labels are hidden first and one is shown at the end, so a repeated call can switch
    // between them. With a maximum of 5, 3 points show "3/5" and 5 points show the reset time.
    if (m_Counter) m_Counter->GetGameObject().SetActive(false);
    if (m_ResetAtText) m_ResetAtText->GetGameObject().SetActive(false);
    const int current = progress->CurrentCounter();
    // The slider gets the raw points, not a fraction, so its own range must fit
    // m_MaxBattlePassPoints for the fill to look right.
    if (m_Slider) m_Slider->SetValue(static_cast<float>(current));
    if (m_Counter) m_Counter->SetText(std::to_string(current) + "/" + std::to_string(m_MaxBattlePassPoints));
    if (m_ResetAtText) m_ResetAtText->SetText(progress->ResetAtFormatted());
    if (current < m_MaxBattlePassPoints) {
        if (m_Counter) m_Counter->GetGameObject().SetActive(true);
    } else if (m_ResetAtText) {
        m_ResetAtText->GetGameObject().SetActive(true);
    }
}

// ----- handler

void NotificationButtonHandler::Start() {
    // These events are static and hold a plain this, so they can outlive the handler; each Add
    // here needs its RemoveAll in OnDestroy.
    Zentrik::LevelRewardService::OnLevelRewardsReceived.Add(this, &NotificationButtonHandler::OnLevelRewardsReceved);
    Zentrik::TrophyRoadService::OnTrophyRoadRewardsReceived.Add(
        this, &NotificationButtonHandler::OnTrophyRoadRewardsReceived);
    ChangeModeService::OnGameModesBuilded.Add(this, &NotificationButtonHandler::OnChangeModeBuilded);
    auto& heroes = SharedData<Zentrik::HeroesCollection>::Instance();
    // Registers a listener only if the key has none yet. m_Listening records that this handler was
    // the one to do so, which OnDestroy needs to know.
    if (!heroes.HasOnStore(SharedDataKeys::Heroes)) {
        // The callback captures a reference instead of this, so a call after the handler is
        // destroyed does nothing.
        engine::Ref<NotificationButtonHandler> self(this);
        heroes.OnStore(SharedDataKeys::Heroes, [self](const std::shared_ptr<Zentrik::HeroesCollection>& value) {
            if (self) self->OnHeroesReceived(value);
        });
        m_Listening = true;
    }
    GetShopProducts();
    GetHeroes();
}

void NotificationButtonHandler::GetHeroes() {
    // If no heroes are stored, the null is passed on and switches the alert off.
    OnHeroesReceived(SharedData<Zentrik::HeroesCollection>::Instance().GetStored(SharedDataKeys::Heroes));
}

void NotificationButtonHandler::GetShopProducts() { CheckShop(engine::Ref<NotificationButtonHandler>(this)); }

engine::FireAndForget NotificationButtonHandler::CheckShop(engine::Ref<NotificationButtonHandler> self) {
    auto* finder = Injected<Zentrik::ProductsFinder>(self->m_DependencyInjector, "ProductsFinder");
    if (!finder) {
        // Without a finder there is nothing to wait for, so the check counts as settled and anyone
        // polling the flag is not held up.
        self->m_ShopCheckSettled = true;
        co_return;
    }
    self->m_ShopCheckSettled = false;
    auto fetch = AnswerOrNone(finder->Execute());
    std::shared_ptr<Zentrik::ShopCategories> products = co_await fetch;
    // The handler may have been destroyed during the wait, so self is tested before any member is
    // touched.
    if (!self) co_return;
    self->m_ShopCheckSettled = true;
    // A failed fetch still settles the check but leaves the button as it was.
    if (products) self->OnProductsReceived(products);
}

void NotificationButtonHandler::OnProductsReceived(const std::shared_ptr<Zentrik::ShopCategories>& products) {
    if (products && !products->FreeProducts().empty())
        OnFreeProductsReceived(static_cast<int>(products->FreeProducts().size()));
}

void NotificationButtonHandler::OnChangeModeBuilded(const std::vector<CategoryModeDataPtr>& categories,
                                                    const std::vector<engine::Ref<CategoryModeController>>& widgets) {
    // An earlier check still waiting goes on: each applies its own answer.
    CheckModeRewards(engine::Ref<NotificationButtonHandler>(this), categories, widgets);
}

// The vectors are copied into the coroutine because the event passes them by reference, and the
// caller's originals may be gone by the time the fetch answers.
engine::FireAndForget NotificationButtonHandler::CheckModeRewards(
    engine::Ref<NotificationButtonHandler> self, std::vector<CategoryModeDataPtr> categories,
    std::vector<engine::Ref<CategoryModeController>> widgets) {
    auto* finder = Injected<Zentrik::UnlockModeRewardsFinder>(self->m_DependencyInjector, "UnlockModeRewardsFinder");
    if (!finder) co_return;
    // A count rather than a flag, because checks can overlap: with two waiting it is 2, and
    // ModeRewardCheckSettled turns true only when both have ended. The exit for a missing finder
    // comes before this line, so it needs no decrement.
    ++self->m_ModeChecksRunning;
    auto fetch = AnswerOrNone(finder->Execute());
    std::shared_ptr<Zentrik::UnlockModeRewardCollection> rewards = co_await fetch;
    // The handler destroyed meanwhile: its buttons are gone with it.
    if (!self) co_return;
    // Done before the exits below, so that a check ending without a verdict is still counted as
    // ended.
    --self->m_ModeChecksRunning;
    const auto profile = StoredProfile();
    // Without the player's cups nothing can be judged claimable; the buttons keep their look.
    if (!rewards || !profile || !profile->Cups()) co_return;
    std::vector<CategoryModeDataPtr> rewarded;
    const bool contains = rewards->ContainsRewards(*profile, categories, rewarded);
    // A negative verdict switches off an earlier alert on the change-mode button, but the category
    // widgets are not touched.
    if (self->m_ChangeModeNotificationButtonController) self->m_ChangeModeNotificationButtonController->Alert(contains);
    if (!contains) co_return;
    for (const CategoryModeDataPtr& category : rewarded) {
        // Widgets are matched by category id, not by position in the list. Destroyed widgets and
        // those without data are passed over, and a category with no matching widget is skipped.
        const auto widget = std::find_if(widgets.begin(), widgets.end(), [&category](const auto& w) {
            return w && w->m_CategoryModeData && w->m_CategoryModeData->m_Id == category->m_Id;
        });
        if (widget != widgets.end()) (*widget)->Alerted();
    }
}

void NotificationButtonHandler::OnDestroy() {
    Zentrik::LevelRewardService::OnLevelRewardsReceived.RemoveAll(this);
    Zentrik::TrophyRoadService::OnTrophyRoadRewardsReceived.RemoveAll(this);
    ChangeModeService::OnGameModesBuilded.RemoveAll(this);
    // Removal names only the key, not the owner, so without this test the handler could remove a
    // listener that someone else registered.
    if (m_Listening) SharedData<Zentrik::HeroesCollection>::Instance().RemoveOnStore(SharedDataKeys::Heroes);
    m_Listening = false;
}

void NotificationButtonHandler::OnQuestsReceived(const std::shared_ptr<QuestCollection>& quests) {
    // A null collection counts as 0, which hides the circle.
    const int n = quests ? quests->Completeds() : 0;
    if (m_QuestNotificationButtonController) m_QuestNotificationButtonController->Counter(n > 0, n);
}

void NotificationButtonHandler::OnLevelRewardsReceved(const std::shared_ptr<Zentrik::LevelRewardCollection>& rewards) {
    const auto profile = StoredProfile();
    // Counts unclaimed rewards up to and including the player's level: at level 10, unclaimed
    // rewards for levels 8, 10 and 12 give 2. Without rewards or a profile the count stays 0 and
    // the circle is hidden.
    int n = 0;
    if (rewards && profile)
        for (const auto& reward : rewards->Rewards())
            if (reward && !reward->Claimed() && reward->Level() <= profile->Level()) ++n;
    if (m_LevelRewardsNotificationButtonController) m_LevelRewardsNotificationButtonController->Counter(n > 0, n);
}

void NotificationButtonHandler::OnTrophyRoadRewardsReceived(
    const std::shared_ptr<Zentrik::TrophyRoadRewardCollection>& rewards) {
    const auto profile = StoredProfile();
    // Without the player's cups no reward is counted, and the 0 hides the circle. CheckModeRewards
    // differs here: it leaves its buttons alone in that case.
    int n = 0;
    if (rewards && profile && profile->Cups())
        for (const auto& reward : rewards->Unclaimeds())
            if (reward && reward->CanClaim(*profile)) ++n;
    if (m_TrophyRoadRewardsNotificationButtonController)
        m_TrophyRoadRewardsNotificationButtonController->Counter(n > 0, n);
}

void NotificationButtonHandler::OnHeroesReceived(const std::shared_ptr<Zentrik::HeroesCollection>& heroes) {
    const bool unseen = heroes && !heroes->UnseenHeroes().empty();
    if (m_HeroesNotificationButtonController) m_HeroesNotificationButtonController->Alert(unseen);
}

void NotificationButtonHandler::OnFreeProductsReceived(int freeProducts) {
    if (freeProducts > 0 && m_ShopNotificationButtonController)
        m_ShopNotificationButtonController->Counter(true, freeProducts);
}

// ----- shop button

void ShopButtonController::Initialize(const ParamsPtr& params) {
    const auto deals = std::dynamic_pointer_cast<Zentrik::ShopDealCollection>(params);
    // A record of another type leaves the button as it was, while an empty deal collection clears
    // it.
    if (!deals) return;
    const auto unclaimed = deals->Unclaimed();
    const auto n = static_cast<int>(unclaimed.size());
    // A free deal also counts among the pending ones: unclaimed deals priced 0 and 50 show a 2
    // together with the free mark.
    const bool free = std::any_of(unclaimed.begin(), unclaimed.end(),
                                  [](const auto& deal) { return deal && deal->DealPrice() == 0; });
    if (m_PendentDealsImage) m_PendentDealsImage->GetGameObject().SetActive(n > 0);
    if (m_PendentFreeDeal) m_PendentFreeDeal->SetActive(free);
    if (m_PendentDealsText) m_PendentDealsText->SetText(std::to_string(n));
}

// ----- chat badge

void ChatPopNotificationController::Start() { SetUnread(0); }

// Resets only the number; the widgets are not touched during teardown.
void ChatPopNotificationController::OnDestroy() { m_UnredMessages = 0; }

void ChatPopNotificationController::OnChatMessage() {
    ++m_UnredMessages;
    // Only an arriving message plays the animation; SetUnread changes the number without it.
    if (m_Animation) m_Animation->SetTrigger("Pop");
    Show();
}

void ChatPopNotificationController::SetUnread(int count) {
    // A negative count is raised to 0, so it hides the badge as an empty list does.
    m_UnredMessages = std::max(0, count);
    Show();
}

void ChatPopNotificationController::Show() {
    const bool shown = m_UnredMessages > 0;
    if (m_Image) m_Image->GetGameObject().SetActive(shown);
    if (m_UnreadMessagesText) {
        // At zero the text is emptied as well as hidden, so no old number is left in the label.
        m_UnreadMessagesText->SetText(shown ? std::to_string(m_UnredMessages) : std::string());
        m_UnreadMessagesText->GetGameObject().SetActive(shown);
    }
}

}  // namespace zk
