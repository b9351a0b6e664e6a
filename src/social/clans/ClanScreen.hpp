#pragma once
// The clan screen's services: the paged clan list, the card of the player's own clan, selecting and opening a
// clan with its members and its join or leave button, and the founding form. The widgets (ClanWidgets.hpp) turn
// taps into static events; the services listen, ask the player to confirm, call the clan use cases, keep the
// player's clan under "clan" of SharedData<Clan>, and tell the player the outcome.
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
#include "social/clans/ClanWidgets.hpp"

namespace zk::Zentrik {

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

// A tapped clan card fills the selected clan's card.
class ClanSelectorService : public Service {
public:
    engine::Ref<ClanSelectedController> m_ClanSelectedController;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnClanSelected(const ClanPtr& clan);
    engine::EventToken m_Token = 0;
};

// Opening a clan swaps the clan list for the opened clan with its members; closing it swaps them back.
class ClanSeenService : public Service {
public:
    engine::Ref<engine::GameObject> m_ClanList;
    engine::Ref<engine::GameObject> m_ClanMembersList;
    engine::Ref<ClanSeenController> m_ClanSeenController;
    engine::Ref<ClanSelectedController> m_ClanSelectedController;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnClanSeen(const ClanPtr& clan);
    void OnClanUnseen(const ClanPtr& clan);
    engine::EventToken m_SeenToken = 0;
    engine::EventToken m_UnseenToken = 0;
};

// The members of the opened clan, page by page: a clan opened (OnClanSeen) shows its page 1.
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
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void NextPage();
    static engine::Task<void> Load(engine::Ref<ClanMemberListService> self, std::int32_t page, bool replace);
    static engine::FireAndForget Fetch(engine::Ref<ClanMemberListService> self, std::int32_t page, bool replace);
    engine::EventToken m_Token = 0;
    engine::EventToken m_SeenToken = 0;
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

// The founding form's preview clan (a new one for every edit of the form, shown on the preview card) and its
// creation: the name must hold more than blanks, and a refusal with under 20 gems stored is told as the balance.
class ClanCreateService : public Service {
public:
    static constexpr double kClanPrice = 20.0;

    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<ClanCreatedController> m_ClanCreatedController;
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
    void OnDestroy() override;

private:
    void Preview(ClanPtr clan);
    static engine::FireAndForget Found(engine::Ref<ClanCreateService> self, ClanPtr clan);
    void OnRequirements(const ClanRequirements& requirements);
};

}  // namespace zk::Zentrik
