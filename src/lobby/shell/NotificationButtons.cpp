#include "lobby/shell/NotificationButtons.hpp"

#include <algorithm>

#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/HeroesCollection.hpp"
#include "profile/Quest.hpp"
#include "shop/LevelRewardService.hpp"
#include "shop/RewardTracks.hpp"
#include "shop/ShopDeal.hpp"
#include "shop/TrophyRoadService.hpp"

namespace zk {

namespace {

template <typename T>
std::shared_ptr<NativeTypeControllerParams<T>> Native(const ParamsPtr& params) {
    return std::dynamic_pointer_cast<NativeTypeControllerParams<T>>(params);
}

std::shared_ptr<Profile> StoredProfile() { return SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile); }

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
    Alert(flag && flag->Param());
}

void AlertNotificationButtonController::Alert(bool on) { ShowAlert(on); }

void CounterNotificationButtonController::Initialize(const std::vector<ParamsPtr>& params) {
    Controller::Initialize(params);
    const auto flag = params.empty() ? nullptr : Native<bool>(params[0]);
    const auto count = params.size() < 2 ? nullptr : Native<int>(params[1]);
    Counter(flag && flag->Param(), count ? count->Param() : 0);
}

void CounterNotificationButtonController::Counter(bool on, int count) {
    const bool shown = on && count > 0;
    if (shown && m_CircleAlertCounter) m_CircleAlertCounter->SetText(std::to_string(count));
    ShowAlert(shown);
}

// ----- battle pass

void BattlePassButtonController::Start() {
    if (const auto profile = StoredProfile(); profile && profile->BattlePassProgress())
        Initialize(profile->BattlePassProgress());
}

void BattlePassButtonController::Initialize(const ParamsPtr& params) {
    const auto progress = std::dynamic_pointer_cast<ProfileBattlePassProgress>(params);
    if (!progress) return;
    if (m_Counter) m_Counter->GetGameObject().SetActive(false);
    if (m_ResetAtText) m_ResetAtText->GetGameObject().SetActive(false);
    const int current = progress->CurrentCounter();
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
    Zentrik::LevelRewardService::OnLevelRewardsReceived.Add(this, &NotificationButtonHandler::OnLevelRewardsReceved);
    Zentrik::TrophyRoadService::OnTrophyRoadRewardsReceived.Add(
        this, &NotificationButtonHandler::OnTrophyRoadRewardsReceived);
    auto& heroes = SharedData<Zentrik::HeroesCollection>::Instance();
    if (!heroes.HasOnStore(SharedDataKeys::Heroes)) {
        engine::Ref<NotificationButtonHandler> self(this);
        heroes.OnStore(SharedDataKeys::Heroes, [self](const std::shared_ptr<Zentrik::HeroesCollection>& value) {
            if (self) self->OnHeroesReceived(value);
        });
        m_Listening = true;
    }
    OnHeroesReceived(heroes.GetStored(SharedDataKeys::Heroes));
}

void NotificationButtonHandler::OnDestroy() {
    Zentrik::LevelRewardService::OnLevelRewardsReceived.RemoveAll(this);
    Zentrik::TrophyRoadService::OnTrophyRoadRewardsReceived.RemoveAll(this);
    if (m_Listening) SharedData<Zentrik::HeroesCollection>::Instance().RemoveOnStore(SharedDataKeys::Heroes);
    m_Listening = false;
}

void NotificationButtonHandler::OnQuestsReceived(const std::shared_ptr<QuestCollection>& quests) {
    const int n = quests ? quests->Completeds() : 0;
    if (m_QuestNotificationButtonController) m_QuestNotificationButtonController->Counter(n > 0, n);
}

void NotificationButtonHandler::OnLevelRewardsReceved(const std::shared_ptr<Zentrik::LevelRewardCollection>& rewards) {
    const auto profile = StoredProfile();
    int n = 0;
    if (rewards && profile)
        for (const auto& reward : rewards->Rewards())
            if (reward && !reward->Claimed() && reward->Level() <= profile->Level()) ++n;
    if (m_LevelRewardsNotificationButtonController) m_LevelRewardsNotificationButtonController->Counter(n > 0, n);
}

void NotificationButtonHandler::OnTrophyRoadRewardsReceived(
    const std::shared_ptr<Zentrik::TrophyRoadRewardCollection>& rewards) {
    const auto profile = StoredProfile();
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
    if (!deals) return;
    const auto unclaimed = deals->Unclaimed();
    const auto n = static_cast<int>(unclaimed.size());
    const bool free = std::any_of(unclaimed.begin(), unclaimed.end(),
                                  [](const auto& deal) { return deal && deal->DealPrice() == 0; });
    if (m_PendentDealsImage) m_PendentDealsImage->GetGameObject().SetActive(n > 0);
    if (m_PendentFreeDeal) m_PendentFreeDeal->SetActive(free);
    if (m_PendentDealsText) m_PendentDealsText->SetText(std::to_string(n));
}

// ----- chat badge

void ChatPopNotificationController::Start() { SetUnread(0); }

void ChatPopNotificationController::OnDestroy() { m_UnredMessages = 0; }

void ChatPopNotificationController::OnChatMessage() {
    ++m_UnredMessages;
    if (m_Animation) m_Animation->SetTrigger("Pop");
    Show();
}

void ChatPopNotificationController::SetUnread(int count) {
    m_UnredMessages = std::max(0, count);
    Show();
}

void ChatPopNotificationController::Show() {
    const bool shown = m_UnredMessages > 0;
    if (m_Image) m_Image->GetGameObject().SetActive(shown);
    if (m_UnreadMessagesText) {
        m_UnreadMessagesText->SetText(shown ? std::to_string(m_UnredMessages) : std::string());
        m_UnreadMessagesText->GetGameObject().SetActive(shown);
    }
}

}  // namespace zk
