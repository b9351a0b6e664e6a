#pragma once
// The leaderboard screen: the ranking by trophies, kills, deaths or kill-death ratio, one page at a time (the
// next one once the list is scrolled past its middle), with the player's own row fixed below. A row opens the
// player's card, sends a friend request and opens the player's social channels.
//
// The type follows the screen's own tab group only (m_TabGroup), and only its indices 0 to 3; every other
// tab notice of the lobby is passed over. A social icon shows only for an http(s) link on its network's own
// host (SocialNetworks::Safe...URL): another player's link that is anything else is hidden and never opened.
// A failed friend request is told to the player.
#include <cstdint>
#include <memory>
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
#include "profile/Leaderboard.hpp"

namespace zk {

class SocialNetworkController : public Controller {
public:
    engine::Ref<engine::GameObject> m_TwitchIcon;
    engine::Ref<engine::GameObject> m_TiktokIcon;
    engine::Ref<engine::GameObject> m_YoutubeIcon;
    using Controller::Initialize;
    // A SocialNetworks record.
    void Initialize(const ParamsPtr& params) override;
    void OpenTwitch();
    void OpenTiktok();
    void OpenYoutube();
    [[nodiscard]] const std::shared_ptr<SocialNetworks>& Networks() const { return m_SocialNetworks; }

private:
    std::shared_ptr<SocialNetworks> m_SocialNetworks;
};

struct LeaderboardItemControllerIconTypeData {
    std::string m_Image;
    LeaderboardType m_Type = LeaderboardType::TROPHIES;
};

class LeaderboardItemController : public Controller {
public:
    static inline engine::Event<const std::string&> OnFriendRequestSend;

    engine::Ref<engine::Text> m_Nickname;
    engine::Ref<engine::Text> m_Value;
    engine::Ref<engine::Text> m_Position;
    engine::Ref<engine::Image> m_Icon;
    engine::Ref<engine::GameObject> m_GoldMedal;
    engine::Ref<engine::GameObject> m_SilverMedal;
    engine::Ref<engine::GameObject> m_BronzeMedal;
    engine::Ref<engine::GameObject> m_VerifiedIcon;
    std::vector<LeaderboardItemControllerIconTypeData> m_IconData;
    engine::Ref<SocialNetworkController> m_SocialNetworkController;

    using Controller::Initialize;
    // A LeadearboardPlayer (anything else counts as none).
    void Initialize(const ParamsPtr& params) override;
    void ViewProfile();
    void SendFriendRequest();
    [[nodiscard]] const std::shared_ptr<LeadearboardPlayer>& Player() const { return m_Player; }

private:
    void Configure(const LeadearboardPlayer& player);
    std::shared_ptr<LeadearboardPlayer> m_Player;
};

class LeaderboardListController : public Controller {
public:
    engine::Ref<LeaderboardItemController> m_MyLeaderboardItemController;
    engine::Ref<engine::GameObject> m_ListItemTemplate;

    using Controller::Initialize;
    // A LeaderboardV2 page: its rows after the ones shown, and the own row.
    void Initialize(const ParamsPtr& params) override;
    void Clear();
    [[nodiscard]] const std::vector<engine::Ref<engine::GameObject>>& Rows() const { return m_ObjectPool; }
    [[nodiscard]] std::size_t PlayerCount() const { return m_PlayerPool.size(); }

private:
    void BuildList(const std::vector<std::shared_ptr<LeadearboardPlayer>>& players);
    std::vector<std::shared_ptr<LeadearboardPlayer>> m_PlayerPool;
    std::vector<engine::Ref<engine::GameObject>> m_ObjectPool;
};

class SelectedLeaderboardController : public Controller {
public:
    engine::Ref<LocalizationController> m_LocalizationController;
    using Controller::Initialize;
    // NativeTypeControllerParams<LeaderboardType>: "TOP " and the type's localised name.
    void Initialize(const ParamsPtr& params) override;
    [[nodiscard]] static std::string TypeKey(LeaderboardType type);
};

class LeaderboardService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<LeaderboardListController> m_LeaderboardListController;
    engine::Ref<SelectedLeaderboardController> m_SelectedLeaderboardController;
    engine::Ref<engine::ScrollRect> m_Scroll;
    LeaderboardType m_CurrentType = LeaderboardType::TROPHIES;
    // The group id of the screen's own type tabs.
    int m_TabGroup = 0;

    void OnScroll(engine::Vector2 position);
    void OnSelectedType(LeaderboardType type);
    // A lobby tab notice: a type change only from the screen's own group, for indices 0 to 3.
    void OnTypeChange(int index, int tabId);
    engine::Task<void> Load(int page, LeaderboardType type);
    engine::Task<void> SendFriendRequest(std::string userId);

    [[nodiscard]] int Page() const { return m_Page; }
    [[nodiscard]] bool LoadingPage() const { return m_LoadingPage; }
    [[nodiscard]] bool FinishFetch() const { return m_FinishFetch; }
    [[nodiscard]] int Loads() const { return m_Loads; }

protected:
    // When created: the header, page 0, then the scroll listener.
    void Awake() override;
    // While enabled: hears the tab notices and the rows' friend requests.
    void OnEnable() override;
    void OnDisable() override;

private:
    static engine::FireAndForget Open(engine::Ref<LeaderboardService> self);
    static engine::FireAndForget NewPage(engine::Ref<LeaderboardService> self);
    void ShowHeader(LeaderboardType type);
    int m_Page = 0;
    bool m_LoadingPage = false;
    bool m_FinishFetch = false;
    int m_Loads = 0;
    engine::EventToken m_TabToken{};
    engine::EventToken m_FriendToken{};
    bool m_Listening = false;
};

}  // namespace zk
