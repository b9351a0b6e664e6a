#pragma once
// The clan screen: the paged clan list, the card of the player's own clan, a clan opened with its members and
// its join or leave button, and the founding form. The widgets turn taps into static events; the services
// listen, ask the player to confirm, call the clan use cases, keep the player's clan under "clan" of
// SharedData<Clan>, and tell the player the outcome.
//
// Paging: a list asks its next page when scrolled to its bottom; a page that fails to load is asked again on
// the next reach of the bottom, and an empty page ends the list.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "social/clans/Clan.hpp"

namespace zk::Zentrik {

// A clan's card: name, level, trophies, members and requirements; tapping it selects the clan.
class ClanListItemController : public Controller {
public:
    static inline engine::Event<const ClanPtr&> OnClanSelected;

    engine::Ref<engine::Text> m_Name;
    engine::Ref<engine::Text> m_Details;
    ClanPtr m_Clan;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a Clan: fills the card and shows it
    void Select();
};

// A list of rows (copies of the template) in a scroll view that raises its reach-end at the bottom.
class PagedListController : public Controller {
public:
    // The scroll's vertical normalised position (1 top, 0 bottom) at or under which the bottom is reached.
    static constexpr float kBottom = 0.05f;

    engine::Ref<engine::GameObject> m_ItemTemplate;
    engine::Ref<engine::ScrollRect> m_ScrollRect;
    std::vector<engine::Ref<engine::GameObject>> m_Pool;
    engine::Event<> OnListReachEnd;

    // Removes every row.
    void Clear();
    [[nodiscard]] std::size_t RowCount() const { return m_Pool.size(); }

protected:
    void Awake() override;
    engine::GameObject* NewRow();

private:
    void OnScrolled(engine::Vector2 position);
};

// Appends a ClanCollection's cards.
class ClanListController : public PagedListController {
public:
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

// Appends a ClanMembers page's rows (each row's first Text: the member's nickname, level and trophies).
class ClanListMemberController : public PagedListController {
public:
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

// The opened clan: its card and the one button that fits (join, or leave for the player's own clan).
class ClanSeenController : public Controller {
public:
    static inline engine::Event<const ClanPtr&> OnClanJoin;
    static inline engine::Event<const ClanPtr&> OnClanExit;

    engine::Ref<engine::Text> m_Name;
    engine::Ref<engine::GameObject> m_JoinButton;
    engine::Ref<engine::GameObject> m_ExitButton;
    ClanPtr m_Clan;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a Clan
    void Join();
    void Exit();
};

// The player's clan: shown on the own-clan card and stored under "clan"; any failure means no clan.
class CurrentClanService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<ClanListItemController> m_CurrentClanItemController;
    engine::Task<void> Execute();

protected:
    void Start() override;

private:
    static engine::Task<void> Run(engine::Ref<CurrentClanService> self);
    static engine::FireAndForget RunAtStart(engine::Ref<CurrentClanService> self);
};

class ClanListService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<ClanListController> m_ClanListController;
    std::int32_t m_CurrentPage = 1;
    bool m_Loading = false;
    bool m_ReachedEnd = false;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void NextPage();
    static engine::FireAndForget Load(engine::Ref<ClanListService> self, std::int32_t page);
    engine::EventToken m_Token = 0;
};

// The members of the opened clan, page by page.
class ClanMemberListService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<ClanListMemberController> m_ClanListMemberController;
    engine::Ref<engine::GameObject> m_Loading;
    std::int32_t m_CurrentPage = 1;
    ClanPtr m_CurrentClan;
    bool m_Fetching = false;
    bool m_ReachedEnd = false;

    // Opens the clan's members at page 1.
    void Show(ClanPtr clan);
    // Page 1 of the shown clan again.
    engine::Task<void> Refresh();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void NextPage();
    static engine::Task<void> Load(engine::Ref<ClanMemberListService> self, std::int32_t page, bool replace);
    static engine::FireAndForget Fetch(engine::Ref<ClanMemberListService> self, std::int32_t page, bool replace);
    engine::EventToken m_Token = 0;
};

class ClanJoinService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<CurrentClanService> m_CurrentClanService;
    engine::Ref<ClanSeenController> m_ClanSeenController;

    // The profile's level and current trophies (not the total) meet the clan's requirements.
    static bool CanEnter(const ClanPtr& m_Clan, const ProfilePtr& m_Profile);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnClanJoin(const ClanPtr& clan);
    static engine::FireAndForget Join(engine::Ref<ClanJoinService> self, ClanPtr clan, bool leaveFirst);
    engine::EventToken m_Token = 0;
};

class ClanExitService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<CurrentClanService> m_CurrentClanService;
    engine::Ref<ClanMemberListService> m_ClanMemberListService;
    engine::Ref<ClanSeenController> m_ClanSeenController;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnClanExit(const ClanPtr& clan);
    static engine::FireAndForget Leave(engine::Ref<ClanExitService> self, ClanPtr clan);
    engine::EventToken m_Token = 0;
};

// The founding form's preview clan and its creation: the name must hold more than blanks, and a refusal with
// under 20 gems stored is told as the balance.
class ClanCreateService : public Service {
public:
    static constexpr double kClanPrice = 20.0;

    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<ClanListItemController> m_ClanCreatedController;
    engine::Ref<CurrentClanService> m_CurrentClanService;
    engine::Ref<engine::Button> m_BackButton;
    ClanPtr m_Clan;

    void SetIcon(const std::string& icon);
    void SetBackground(const std::string& background);
    void SetName(const std::string& name);
    void SetRequirements(std::int32_t minLevel, std::int32_t minTrophies);
    void Create();

protected:
    void Awake() override;

private:
    void Preview(ClanPtr clan);
    static engine::FireAndForget Found(engine::Ref<ClanCreateService> self, ClanPtr clan);
};

}  // namespace zk::Zentrik
