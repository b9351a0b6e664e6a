/*
 * Runs the leaderboard screen from tab and scroll notices to filled rows. LeaderboardService keeps
 * the current type and page, awaits LeaderboardV2Finder for each page and hands the answer to
 * LeaderboardListController, which clones a row template per player and lets
 * LeaderboardItemController fill it. Rows report back through shared static state: a friend
 * request goes out as a static event the service hears while enabled, and a viewed profile leaves
 * its user id in PlayerProfileService. Coroutines that touch the service's members after a wait
 * hold a Ref to it and test that first, because the screen may be destroyed meanwhile.
 */
#include "profile/screen/LeaderboardScreen.hpp"

#include <exception>
#include <utility>

#include "backend/SessionStore.hpp"
#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "engine/device/UrlOpener.hpp"
#include "framework/NotificationBridge.hpp"
#include "lobby/shell/Tabs.hpp"
#include "profile/ProfileService.hpp"
#include "profile/ProfileUseCases.hpp"
#include "social/friends/FriendRepository.hpp"

namespace zk {

namespace {

// Compared with the scroll position's y, which falls as the list moves down: 0.4 asks for the next
// page, exactly 0.5 does not.
constexpr float kNextPageBelow = 0.5f;

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void OpenLink(const std::string& link) {
    // Only a link on the network's own host ever gets here; the opener checks the scheme once more.
    if (!link.empty()) engine::UrlOpener::Open(link);
}

}  // namespace

// ---- SocialNetworkController.

void SocialNetworkController::Initialize(const ParamsPtr& params) {
    m_SocialNetworks = std::dynamic_pointer_cast<SocialNetworks>(params);
    // Used when params is null or of another type: with no links, all three icons are switched
    // off, including ones shown for an earlier player.
    const SocialNetworks none(std::nullopt, std::nullopt, std::nullopt);
    const SocialNetworks& links = m_SocialNetworks ? *m_SocialNetworks : none;
    Show(m_TwitchIcon, !links.SafeTwitchURL().empty());
    Show(m_TiktokIcon, !links.SafeTiktokURL().empty());
    Show(m_YoutubeIcon, !links.SafeYoutubeURL().empty());
}

void SocialNetworkController::OpenTwitch() {
    if (m_SocialNetworks) OpenLink(m_SocialNetworks->SafeTwitchURL());
}

void SocialNetworkController::OpenTiktok() {
    if (m_SocialNetworks) OpenLink(m_SocialNetworks->SafeTiktokURL());
}

void SocialNetworkController::OpenYoutube() {
    if (m_SocialNetworks) OpenLink(m_SocialNetworks->SafeYoutubeURL());
}

// ---- LeaderboardItemController.

void LeaderboardItemController::Initialize(const ParamsPtr& params) {
    // A null or foreign params empties m_Player and leaves the widgets as they were; ViewProfile
    // and SendFriendRequest then do nothing.
    m_Player = std::dynamic_pointer_cast<LeadearboardPlayer>(params);
    if (m_Player) Configure(*m_Player);
}

void LeaderboardItemController::Configure(const LeadearboardPlayer& player) {
    const int position = player.Position();
    // Places 1 to 3 pick a medal; place 4 gives a null pointer, and its number is written as text
    // further down instead.
    const engine::Ref<engine::GameObject>* medal = position == 1   ? &m_GoldMedal
                                                   : position == 2 ? &m_SilverMedal
                                                   : position == 3 ? &m_BronzeMedal
                                                                   : nullptr;
    if (medal && *medal) {
        (*medal)->SetActive(true);
        if (m_Position) m_Position->SetEnabled(false);
    }
    if (m_Nickname) m_Nickname->SetText(player.Nickname());
    if (m_Value) m_Value->SetText(std::to_string(player.Value()));
    if (position > 3 && m_Position) m_Position->SetText(std::to_string(position));
    // The first entry of the matching type wins; without one the icon keeps its present sprite.
    for (const auto& icon : m_IconData) {
        if (icon.m_Type != player.LeaderboardType()) continue;
        if (m_Icon) m_Icon->SetSpriteId(icon.m_Image);
        break;
    }
    if (m_SocialNetworkController) m_SocialNetworkController->Initialize(player.SocialNetworks());
    Show(m_VerifiedIcon, player.Verified());
    Activate();
}

void LeaderboardItemController::ViewProfile() {
    if (m_Player) PlayerProfileService::ProfileUserId = m_Player->UserId();
}

void LeaderboardItemController::SendFriendRequest() {
    if (m_Player) OnFriendRequestSend.Invoke(m_Player->UserId());
}

// ---- LeaderboardListController.

void LeaderboardListController::Initialize(const ParamsPtr& params) {
    const auto board = std::dynamic_pointer_cast<LeaderboardV2>(params);
    if (!board) return;
    // Pages add up here and in m_ObjectPool until Clear, so a change of type has to call Clear
    // before its first page arrives.
    m_PlayerPool.insert(m_PlayerPool.end(), board->Players().begin(), board->Players().end());
    BuildList(board->Players());
    if (m_MyLeaderboardItemController && board->MyPosition())
        m_MyLeaderboardItemController->Initialize(board->MyPosition());
}

void LeaderboardListController::BuildList(const std::vector<std::shared_ptr<LeadearboardPlayer>>& players) {
    if (!m_ListItemTemplate) return;
    const engine::Transform& place = m_ListItemTemplate->GetTransform();
    for (const auto& player : players) {
        engine::GameObject* row = engine::Instantiate(*m_ListItemTemplate, m_ListItemTemplate->Parent());
        if (!row) continue;
        row->GetTransform().SetPositionAndRotation(place.Position(), place.Rotation());
        m_ObjectPool.emplace_back(row);
        if (auto* item = row->GetComponent<LeaderboardItemController>()) item->Initialize(player);
    }
}

void LeaderboardListController::Clear() {
    for (const auto& row : m_ObjectPool)
        if (row) engine::Destroy(row.Get());
    m_ObjectPool.clear();
    m_PlayerPool.clear();
}

// ---- SelectedLeaderboardController.

std::string SelectedLeaderboardController::TypeKey(LeaderboardType type) {
    switch (type) {
        case LeaderboardType::TROPHIES:
            return "trophies";
        case LeaderboardType::KILLS:
            return "kills";
        case LeaderboardType::DEATHS:
            return "deaths";
        case LeaderboardType::KD:
            return "kd";
    }
    return "trophies";
}

void SelectedLeaderboardController::Initialize(const ParamsPtr& params) {
    const auto type = std::dynamic_pointer_cast<NativeTypeControllerParams<LeaderboardType>>(params);
    if (!type || !m_LocalizationController) return;
    m_LocalizationController->Initialize(std::make_shared<LocalizationParams>(TypeKey(type->Param()), "TOP ", ""));
}

// ---- LeaderboardService.

void LeaderboardService::Awake() { Open(engine::Ref<LeaderboardService>(this)); }

void LeaderboardService::OnEnable() {
    // Each token is a single member, so a second registration would overwrite it and leave the
    // first handlers impossible to remove.
    if (m_Listening) return;
    m_TabToken = TabController::_onChange.Add([this](int index, int tabId) { OnTypeChange(index, tabId); });
    m_FriendToken = LeaderboardItemController::OnFriendRequestSend.Add(
        [this](const std::string& userId) { engine::Forget(SendFriendRequest(userId)); });
    m_Listening = true;
}

void LeaderboardService::OnDisable() {
    if (!m_Listening) return;
    // Both handlers capture the bare this pointer, so they must be off the static events before
    // the service goes away.
    TabController::_onChange.Remove(m_TabToken);
    LeaderboardItemController::OnFriendRequestSend.Remove(m_FriendToken);
    m_Listening = false;
}

void LeaderboardService::ShowHeader(LeaderboardType type) {
    if (m_SelectedLeaderboardController)
        m_SelectedLeaderboardController->Initialize(
            std::make_shared<NativeTypeControllerParams<LeaderboardType>>(type));
}

engine::FireAndForget LeaderboardService::Open(engine::Ref<LeaderboardService> self) {
    self->ShowHeader(self->m_CurrentType);
    engine::Task<void> first = self->Load(self->m_Page, self->m_CurrentType);
    try {
        co_await first;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[leaderboard] the first page did not load: ") + failure.what());
        co_return;
    }
    // The scroll listener is hooked up only after the first load has ended, so early scroll
    // notices cannot ask for page 1 ahead of page 0.
    if (!self || !self->m_Scroll) co_return;
    self->m_Scroll->OnValueChanged().AddPersistent(engine::Ref<engine::Object>(self.Get()),
                                                   [self](engine::Vector2 position) {
                                                       if (self) self->OnScroll(position);
                                                   });
}

void LeaderboardService::OnTypeChange(int index, int tabId) {
    if (tabId != m_TabGroup) return;
    // Checked before the cast, which would accept other integers too: with TROPHIES to KD as 0 to
    // 3, index 4 is logged and dropped.
    if (index < static_cast<int>(LeaderboardType::TROPHIES) || index > static_cast<int>(LeaderboardType::KD)) {
        engine::Log::Warning("[leaderboard] tab " + std::to_string(index) + " of the type tabs is no leaderboard type");
        return;
    }
    OnSelectedType(static_cast<LeaderboardType>(index));
}

void LeaderboardService::OnSelectedType(LeaderboardType type) {
    if (type == m_CurrentType) return;
    m_CurrentType = type;
    // The old rows go and the page restarts before the load, because the list's Initialize appends
    // and NewPage counts on from m_Page.
    if (m_LeaderboardListController) m_LeaderboardListController->Clear();
    m_Page = 0;
    ShowHeader(type);
    engine::Forget(Load(0, type));
}

void LeaderboardService::OnScroll(engine::Vector2 position) {
    // Scroll notices can come in bursts; m_LoadingPage lets one scrolled page through at a time,
    // and m_FinishFetch stops the asking once an empty page has marked the end.
    if (position.y < kNextPageBelow && !m_FinishFetch && !m_LoadingPage) NewPage(engine::Ref<LeaderboardService>(this));
}

engine::FireAndForget LeaderboardService::NewPage(engine::Ref<LeaderboardService> self) {
    self->m_LoadingPage = true;
    // Counted up before the request: from page 2 it asks for 3, and a failure puts 2 back.
    self->m_Page += 1;
    engine::Task<void> load = self->Load(self->m_Page, self->m_CurrentType);
    try {
        co_await load;
    } catch (const std::exception& failure) {
        // The same page is asked again on the next scroll.
        engine::Log::Error(std::string("[leaderboard] a page did not load: ") + failure.what());
        if (self) self->m_Page -= 1;
    }
    // Also reached after a caught failure; left true, the flag would block the loading of later
    // pages.
    if (self) self->m_LoadingPage = false;
}

engine::Task<void> LeaderboardService::Load(int page, LeaderboardType type) {
    engine::Ref<LeaderboardService> self(this);
    auto& finder = m_DependencyInjector->Require<LeaderboardV2Finder>();
    engine::Task<std::shared_ptr<LeaderboardV2>> answer = finder.Execute(type, page);
    std::shared_ptr<LeaderboardV2> board = co_await answer;
    if (!self) co_return;
    // A missing board counts as the end of the ranking just like an empty page; an exception from
    // the finder goes to the caller instead and leaves m_FinishFetch alone.
    if (!board || board->Players().empty()) {
        self->m_FinishFetch = true;
        co_return;
    }
    if (self->m_LeaderboardListController) self->m_LeaderboardListController->Initialize(board);
    ++self->m_Loads;
}

// Takes the id by value because the event passes a reference and the coroutine may outlive it.
// Nothing of the service is used after the wait, so unlike Load it holds no Ref to itself.
engine::Task<void> LeaderboardService::SendFriendRequest(std::string userId) {
    std::exception_ptr failure;
    try {
        auto& sender = m_DependencyInjector->Require<Zentrik::FriendUserIdRequestSender>();
        engine::Task<void> sent = sender.Execute(userId);
        co_await sent;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        engine::Log::Error("[leaderboard] the friend request to " + userId +
                           " failed: " + DescribeFailure(failure).message);
        NotificationBridge::Instance().Send("Request not sent", FailureNotice(failure));
        co_return;
    }
    NotificationBridge::Instance().Send("Request sended", "Friend request sended succesfully");
}

}  // namespace zk
