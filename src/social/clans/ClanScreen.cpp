/*
 * Carries a tap on the clan screen through to its outcome: a service hears an event, checks or
 * asks the player, awaits a clan use case, then updates the shared clan slot and the cards. The
 * long steps are static coroutines holding a Ref to their service, because the screen can go while
 * the backend answers, and they test it again before touching the service's fields. Joining,
 * leaving and founding meet in that slot and in CurrentClanService, whose refresh rereads the
 * player's clan. Settle the slot before filling the opened clan's card, which picks its join or
 * exit button from it.
 */
#include "social/clans/ClanScreen.hpp"

#include <exception>
#include <optional>

#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "social/SocialSupport.hpp"
#include "social/SocialText.hpp"
#include "social/clans/ClanRepository.hpp"

namespace zk::Zentrik {

namespace {

using Placeholders = LocalizationParams::PlaceholderMap;

// Wraps a localization key as notification text. Without placeholders SetParams is not called at
// all, so nullopt and an empty map take different paths.
LocalizationParamsPtr Key(const std::string& key, std::optional<Placeholders> placeholders = std::nullopt) {
    auto params = std::make_shared<LocalizationParams>(key, "", "");
    if (placeholders) params->SetParams(std::move(*placeholders));
    return params;
}

// Sends a notice with no action attached. The placeholders go to the body; the title is sent as a
// bare key.
void Tell(const std::string& title, const std::string& body, std::optional<Placeholders> placeholders = std::nullopt) {
    NotificationBridge::Instance().Send(Key(title), Key(body, std::move(placeholders)));
}

// The "Yes" action runs the given step later, so the caller returns before the player has
// answered. The step must own what it needs: callers capture a Ref to the service and a shared
// pointer to the clan by value. No handler is attached for a refusal.
void Ask(const std::string& title, const std::string& body, Placeholders placeholders, std::function<void()> yes) {
    NotificationBridge::Instance().Send(
        Key(title), Key(body, std::move(placeholders)),
        std::make_shared<NotificationAction>("Yes", [yes = std::move(yes)](const std::any&) { yes(); }));
}

// Looks a use case up under the clan log tag. The result can be null, so callers test it before
// use.
template <typename UseCase>
UseCase* UseCaseOf(const engine::Ref<DependencyInjector>& injector, const char* who) {
    return social::UseCaseOf<UseCase>(injector, "[clans]", who);
}

// Awaits a step; false (its failure logged) when it failed.
engine::Task<bool> Done(engine::Task<void> pending, std::string what) {
    // FailureOf yields a text for a failed step and an empty optional for success, so callers
    // branch on a bool instead of catching. Join depends on this: it awaits a refresh after a
    // failed step, and C++ does not allow co_await inside a catch block.
    engine::Task<std::optional<std::string>> step = social::FailureOf(std::move(pending), "[clans]", std::move(what));
    const std::optional<std::string> failure = co_await step;
    co_return !failure;
}

// This slot is how the services and ClanSeenController agree on which clan is the player's. Code
// that changes the membership must store or forget here before it fills the opened clan's card
// again.
ClanPtr StoredClan() { return SharedData<Clan>::Instance().GetStored(SharedDataKeys::Clan); }
void StoreClan(const ClanPtr& clan) { SharedData<Clan>::Instance().Store(SharedDataKeys::Clan, clan); }
void ForgetClan() { SharedData<Clan>::Instance().Remove(SharedDataKeys::Clan); }
ProfilePtr StoredProfile() { return SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile); }

}  // namespace

// ---- The player's clan.

void CurrentClanService::Start() { RunAtStart(engine::Ref<CurrentClanService>(this)); }

// Start has no task to return, so this wrapper awaits Run for it, while Execute hands the same
// task to callers that need to wait for the result.
engine::FireAndForget CurrentClanService::RunAtStart(engine::Ref<CurrentClanService> self) {
    engine::Task<void> pending = Run(self);
    co_await pending;
}

engine::Task<void> CurrentClanService::Execute() { return Run(engine::Ref<CurrentClanService>(this)); }

// Asks for the player's clan and brings the slot and the own-clan card in line with the answer. A
// missing finder, an exception and a null answer end in the same branch, with the slot emptied and
// the card hidden.
engine::Task<void> CurrentClanService::Run(engine::Ref<CurrentClanService> self) {
    auto* finder = UseCaseOf<CurrentClanFinder>(self->m_DependencyInjector, "the own-clan card");
    ClanPtr clan;
    if (finder) {
        try {
            engine::Task<ClanPtr> pending = finder->Execute();
            clan = co_await pending;
        } catch (const std::exception&) {
            clan = nullptr;  // in no clan
        }
    }
    if (!clan) {
        // The slot is shared data, so it is updated even if the service went during the wait; the
        // card is reached through self and needs the test first.
        ForgetClan();
        if (self)
            if (ClanListItemController* card = self->m_CurrentClanItemController.Get()) card->Deactivate();
        co_return;
    }
    StoreClan(clan);
    if (self)
        if (ClanListItemController* card = self->m_CurrentClanItemController.Get()) card->Initialize(clan);
}

// ---- The clan list.

void ClanListService::Start() {
    // The handler holds a Ref and tests it, so a late event does nothing once the service is gone.
    if (ClanListController* list = m_ClanListController.Get())
        m_Token = list->OnListReachEnd.Add([self = engine::Ref<ClanListService>(this)] {
            if (self) self->NextPage();
        });
    // Set before the first request, so that a list already standing at its bottom does not start
    // page 2 while page 1 is on its way.
    m_Loading = true;
    Load(engine::Ref<ClanListService>(this), m_CurrentPage);
}

void ClanListService::OnDestroy() {
    if (ClanListController* list = m_ClanListController.Get()) list->OnListReachEnd.Remove(m_Token);
}

// The bottom can be reported many times during one scroll, so a page in flight or an ended list
// drops the call. The increment comes before the request: with m_CurrentPage at 1, page 2 is
// loaded.
void ClanListService::NextPage() {
    if (m_Loading || m_ReachedEnd) return;
    m_Loading = true;
    Load(engine::Ref<ClanListService>(this), ++m_CurrentPage);
}

engine::FireAndForget ClanListService::Load(engine::Ref<ClanListService> self, std::int32_t page) {
    auto* finder = UseCaseOf<ClansFinder>(self->m_DependencyInjector, "the clan list");
    ClanCollectionPtr clans;
    std::optional<std::string> failure;
    // Recorded as a failure rather than returned on, so that m_Loading is cleared on this path
    // too.
    if (!finder) failure = "no clans finder";
    try {
        if (finder) {
            engine::Task<ClanCollectionPtr> pending = finder->Execute(page);
            clans = co_await pending;
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!self) co_return;
    self->m_Loading = false;
    if (failure || !clans) {
        // The page is asked again on the next reach of the bottom.
        engine::Log::Warning("[clans] clan page " + std::to_string(page) +
                             " did not load: " + failure.value_or("none"));
        // NextPage had already counted this page. If page 3 fails, the counter goes back to 2 and
        // the next call raises it to 3 again.
        if (page > 1) self->m_CurrentPage = page - 1;
        co_return;
    }
    // The end shows itself as an empty page, so one request past the last full page is normal.
    // Nothing in this service resets the flag.
    if (clans->Clans().empty()) self->m_ReachedEnd = true;
    if (ClanListController* list = self->m_ClanListController.Get()) list->Initialize(clans);
}

// ---- Selecting and opening a clan.

void ClanSelectorService::Awake() {
    // The event is static and outlives this service, and the handler is bound to a bare this, so
    // OnDestroy has to remove the token.
    m_Token = ClanListItemController::OnClanSelected.Add(this, &ClanSelectorService::OnClanSelected);
}

void ClanSelectorService::OnDestroy() { ClanListItemController::OnClanSelected.Remove(m_Token); }

void ClanSelectorService::OnClanSelected(const ClanPtr& clan) {
    if (ClanSelectedController* card = m_ClanSelectedController.Get()) card->Initialize(clan);
}

void ClanSeenService::Awake() {
    m_SeenToken = ClanSelectedController::OnClanSeen.Add(this, &ClanSeenService::OnClanSeen);
    m_UnseenToken = ClanSelectedController::OnClanUnseen.Add(this, &ClanSeenService::OnClanUnseen);
}

void ClanSeenService::OnDestroy() {
    ClanSelectedController::OnClanSeen.Remove(m_SeenToken);
    ClanSelectedController::OnClanUnseen.Remove(m_UnseenToken);
}

// Fills the opened clan's card, hides the selected one and exchanges the two lists. Member rows
// are not loaded here: ClanMemberListService listens to the same event and fetches them itself.
void ClanSeenService::OnClanSeen(const ClanPtr& clan) {
    if (!clan) return;
    engine::Log::Info("[clans] opened the clan " + PlainText(clan->Name()));
    if (ClanSeenController* seen = m_ClanSeenController.Get()) seen->Initialize(clan);
    if (ClanSelectedController* selected = m_ClanSelectedController.Get()) selected->Deactivate();
    if (m_ClanList) m_ClanList->SetActive(false);
    if (m_ClanMembersList) m_ClanMembersList->SetActive(true);
}

void ClanSeenService::OnClanUnseen(const ClanPtr& clan) {
    if (!clan) return;
    // Filling the selected clan's card again is also what brings it back after OnClanSeen
    // deactivated it; there is no separate Activate call.
    if (ClanSelectedController* selected = m_ClanSelectedController.Get()) selected->Initialize(clan);
    if (ClanSeenController* seen = m_ClanSeenController.Get()) seen->Deactivate();
    if (m_ClanList) m_ClanList->SetActive(true);
    if (m_ClanMembersList) m_ClanMembersList->SetActive(false);
}

// ---- The members.

void ClanMemberListService::Awake() {
    m_SeenToken =
        ClanSelectedController::OnClanSeen.Add([self = engine::Ref<ClanMemberListService>(this)](const ClanPtr& clan) {
            if (self && clan) self->Show(clan);
        });
}

void ClanMemberListService::Start() {
    if (ClanListMemberController* list = m_ClanListMemberController.Get())
        m_Token = list->OnListReachEnd.Add([self = engine::Ref<ClanMemberListService>(this)] {
            if (self) self->NextPage();
        });
}

void ClanMemberListService::OnDestroy() {
    ClanSelectedController::OnClanSeen.Remove(m_SeenToken);
    if (ClanListMemberController* list = m_ClanListMemberController.Get()) list->OnListReachEnd.Remove(m_Token);
}

// Switches to another clan. The old rows go at once and the list stays hidden until Load has the
// new page, so one clan's members are not shown under another. m_Fetching is not tested, so a page
// still in flight does not hold up the opening; Load discards that page by comparing clans.
void ClanMemberListService::Show(ClanPtr clan) {
    m_CurrentPage = 1;
    m_CurrentClan = std::move(clan);
    m_ReachedEnd = false;
    if (ClanListMemberController* list = m_ClanListMemberController.Get()) {
        list->Clear();
        list->Deactivate();
    }
    Fetch(engine::Ref<ClanMemberListService>(this), 1, true);
}

// Unlike Show, this keeps the clan and leaves the present rows up until the new page arrives. The
// task is returned so that Leave can wait for it.
engine::Task<void> ClanMemberListService::Refresh() {
    m_CurrentPage = 1;
    m_ReachedEnd = false;
    return Load(engine::Ref<ClanMemberListService>(this), 1, true);
}

void ClanMemberListService::NextPage() {
    if (!m_CurrentClan) {
        engine::Log::Error("[clans] no clan is open to page its members");
        return;
    }
    // These tests come before the increment, so a dropped call does not skip a page number.
    if (!m_ClanListMemberController || m_Fetching || m_ReachedEnd) return;
    Fetch(engine::Ref<ClanMemberListService>(this), ++m_CurrentPage, false);
}

// Lets Show and NextPage start a load without waiting for it.
engine::FireAndForget ClanMemberListService::Fetch(engine::Ref<ClanMemberListService> self, std::int32_t page,
                                                   bool replace) {
    engine::Task<void> pending = Load(self, page, replace);
    co_await pending;
}

// Fetches one page for the clan open at the time of the call. With replace the page takes the
// place of the present rows, without it the page is appended.
engine::Task<void> ClanMemberListService::Load(engine::Ref<ClanMemberListService> self, std::int32_t page,
                                               bool replace) {
    auto* finder = UseCaseOf<ClanMembersFinder>(self->m_DependencyInjector, "the member list");
    if (!finder || !self->m_CurrentClan) co_return;
    self->m_Fetching = true;
    // The loading sign is raised when the rows are being replaced; a further page arrives below
    // rows already on view.
    if (replace && self->m_Loading) self->m_Loading->SetActive(true);
    // Copied before the wait, since Show can change m_CurrentClan meanwhile. If page 2 of clan A
    // arrives after clan B was opened, the two pointers differ and the page is dropped. Pointers
    // are compared here, not ids.
    const ClanPtr clan = self->m_CurrentClan;
    ClanMembersPtr members;
    std::optional<std::string> failure;
    try {
        engine::Task<ClanMembersPtr> request = finder->Execute(clan, page);
        members = co_await request;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!self) co_return;
    self->m_Fetching = false;
    if (self->m_Loading) self->m_Loading->SetActive(false);
    // Another clan opened meanwhile: this page is not its.
    if (self->m_CurrentClan != clan) co_return;
    if (failure || !members) {
        engine::Log::Warning("[clans] member page " + std::to_string(page) +
                             " did not load: " + failure.value_or("none"));
        // Takes back the count made by NextPage, so the same page is requested next time.
        if (page > 1) self->m_CurrentPage = page - 1;
        co_return;
    }
    if (members->Members().empty()) self->m_ReachedEnd = true;
    ClanListMemberController* list = self->m_ClanListMemberController.Get();
    if (!list) co_return;
    // Cleared here, with the answer in hand, so a failed refresh leaves the present rows in place.
    if (replace) list->Clear();
    list->Initialize(members);
    list->Activate();
}

// ---- Joining and leaving.

bool ClanJoinService::CanEnter(const ClanPtr& m_Clan, const ProfilePtr& m_Profile) {
    if (!m_Clan || !m_Profile) return false;
    // A profile without cups counts as 0 trophies. Both limits are inclusive: where a clan asks
    // level 5 and 100 trophies, level 5 with 100 may enter and level 9 with 99 may not.
    const std::int32_t trophies = m_Profile->Cups() ? m_Profile->Cups()->Value() : 0;
    return m_Profile->Level() >= m_Clan->Requirements().MinLevel() && trophies >= m_Clan->Requirements().MinTrophies();
}

void ClanJoinService::Awake() {
    m_Token = ClanSeenController::OnClanJoin.Add([self = engine::Ref<ClanJoinService>(this)](const ClanPtr& clan) {
        if (self) self->OnClanJoin(clan);
    });
}

void ClanJoinService::OnDestroy() { ClanSeenController::OnClanJoin.Remove(m_Token); }

void ClanJoinService::OnClanJoin(const ClanPtr& clan) {
    if (!clan) return;
    // Checked before the question is put, so a player who falls short is not asked to leave a clan
    // for nothing. With no stored profile CanEnter returns false, which ends here as well.
    if (!CanEnter(clan, StoredProfile())) {
        Tell("cant_enter_clan_notification_title", "cant_enter_clan_notification_body");
        return;
    }
    engine::Ref<ClanJoinService> self(this);
    // A stored clan has to be left first, so this question names both clans and passes leaveFirst
    // as true.
    if (const ClanPtr current = StoredClan()) {
        Ask("ensure_exit_and_join_clan_notification_title", "ensure_exit_and_join_clan_notification_body",
            {{"currentClan", PlainText(current->Name())}, {"newClan", PlainText(clan->Name())}},
            [self, clan] { Join(self, clan, true); });
        return;
    }
    Ask("ensure_join_clan_notification_title", "ensure_join_clan_notification_body",
        {{"newClan", PlainText(clan->Name())}}, [self, clan] { Join(self, clan, false); });
}

// Runs after the player's yes: leaves the old clan if told to, enters the new one, then updates
// the slot, the cards and the player. Leaving and entering are separate calls, so a failure
// between them leaves the player in no clan; the slot is therefore emptied as soon as the first
// succeeds.
engine::FireAndForget ClanJoinService::Join(engine::Ref<ClanJoinService> self, ClanPtr clan, bool leaveFirst) {
    if (!self) co_return;
    if (leaveFirst) {
        auto* exiter = UseCaseOf<ClanExiter>(self->m_DependencyInjector, "the join button");
        if (!exiter) co_return;
        engine::Task<bool> leaving = Done(exiter->Execute(), "leaving the clan before joining");
        const bool left = co_await leaving;
        if (!left) {
            NotificationBridge::Instance().Send("Error", "Could not leave your clan; try again");
            co_return;
        }
        // Out of the old clan whatever happens next.
        ForgetClan();
        if (!self) co_return;
    }
    auto* enterer = UseCaseOf<ClanEnterer>(self->m_DependencyInjector, "the join button");
    if (!enterer) co_return;
    engine::Task<bool> entered = Done(enterer->Execute(clan), "entering the clan");
    const bool joined = co_await entered;
    if (!self) co_return;
    if (!joined) {
        NotificationBridge::Instance().Send("Error", "Could not enter " + PlainText(clan->Name()) + "; try again");
        // After a failed entry the player's clan is read again rather than assumed, which also
        // corrects the own-clan card when the old clan has already been left.
        if (CurrentClanService* current = self->m_CurrentClanService.Get()) {
            engine::Task<void> refreshed = current->Execute();
            co_await refreshed;
        }
        co_return;
    }
    if (CurrentClanService* current = self->m_CurrentClanService.Get()) {
        engine::Task<void> refreshed = current->Execute();
        co_await refreshed;
    }
    // Must follow the refresh, because Run empties the slot when its request fails although the
    // entry itself succeeded. Must precede the card's Initialize below, which compares ids with
    // the slot to show the exit button.
    StoreClan(clan);
    if (!self) co_return;
    if (ClanSeenController* seen = self->m_ClanSeenController.Get()) seen->Initialize(clan);
    Tell("enter_clan_succesfull_notification_title", "enter_clan_succesfull_notification_body",
         Placeholders{{"clanName", PlainText(clan->Name())}});
}

void ClanExitService::Awake() {
    m_Token = ClanSeenController::OnClanExit.Add([self = engine::Ref<ClanExitService>(this)](const ClanPtr& clan) {
        if (self) self->OnClanExit(clan);
    });
}

void ClanExitService::OnDestroy() { ClanSeenController::OnClanExit.Remove(m_Token); }

void ClanExitService::OnClanExit(const ClanPtr& clan) {
    // The stored clan takes precedence; the clan on the card serves when nothing is stored.
    const ClanPtr current = StoredClan() ? StoredClan() : clan;
    if (!current) return;
    engine::Ref<ClanExitService> self(this);
    Ask("ensure_exit_clan_notification_title", "ensure_exit_clan_notification_body",
        {{"currentClan", PlainText(current->Name())}}, [self, current] { Leave(self, current); });
}

// Leaves the clan, then refreshes the own-clan card, the member list and the opened clan's card in
// that order. Both waits for a refresh can outlast the screen, hence the repeated tests of self.
engine::FireAndForget ClanExitService::Leave(engine::Ref<ClanExitService> self, ClanPtr clan) {
    auto* exiter = UseCaseOf<ClanExiter>(self->m_DependencyInjector, "the leave button");
    if (!exiter) co_return;
    engine::Task<bool> pending = Done(exiter->Execute(), "leaving the clan");
    const bool left = co_await pending;
    if (!left) {
        NotificationBridge::Instance().Send("Error", "Could not leave " + PlainText(clan->Name()) + "; try again");
        co_return;
    }
    // The player is out of the clan: forgotten now, whatever the refreshes below meet.
    ForgetClan();
    if (!self) co_return;
    if (CurrentClanService* current = self->m_CurrentClanService.Get()) {
        engine::Task<void> refreshed = current->Execute();
        co_await refreshed;
    }
    if (!self) co_return;
    if (ClanMemberListService* members = self->m_ClanMemberListService.Get()) {
        engine::Task<void> refreshed = members->Refresh();
        co_await refreshed;
    }
    if (!self) co_return;
    // Filled with the same clan again so that its buttons are chosen anew: with the slot emptied,
    // the join button replaces the exit button.
    if (ClanSeenController* seen = self->m_ClanSeenController.Get()) seen->Initialize(clan);
    Tell("exit_clan_succesfull_title", "exit_clan_succesfull_body",
         Placeholders{{"currentClan", PlainText(clan->Name())}});
}

// ---- Founding.

void ClanCreateService::Awake() {
    // The form starts from a complete draft, so the setters can copy the parts they do not change
    // from m_Clan without a null test.
    m_Clan = std::make_shared<Clan>("", "", 0, 0, 0, ClanInsignia("1", "1"), ClanRequirements(1, 1));
    ClanFormCreateIconController::OnClanIconSelected.Add(this, &ClanCreateService::SetIcon);
    ClanFormCreateBackgroundController::OnClanBackgroundSelected.Add(this, &ClanCreateService::SetBackground);
    ClanFormCreateNameController::OnClanNameChanged.Add(this, &ClanCreateService::SetName);
    ClanFormCreateRequirementsController::OnClanRequirementsChange.Add(this, &ClanCreateService::OnRequirements);
    ClanFormCreateController::OnClanCreate.Add(this, &ClanCreateService::Create);
}

void ClanCreateService::OnDestroy() {
    // The listeners were added with this as their owner, so RemoveAll(this) drops them and no
    // tokens need keeping.
    ClanFormCreateIconController::OnClanIconSelected.RemoveAll(this);
    ClanFormCreateBackgroundController::OnClanBackgroundSelected.RemoveAll(this);
    ClanFormCreateNameController::OnClanNameChanged.RemoveAll(this);
    ClanFormCreateRequirementsController::OnClanRequirementsChange.RemoveAll(this);
    ClanFormCreateController::OnClanCreate.RemoveAll(this);
}

void ClanCreateService::OnRequirements(const ClanRequirements& requirements) {
    SetRequirements(requirements.MinLevel(), requirements.MinTrophies());
}

// Replaces the draft as a whole instead of editing it. Create captures the draft in its question,
// so a later edit makes a new object and does not alter the clan being confirmed.
void ClanCreateService::Preview(ClanPtr clan) {
    m_Clan = std::move(clan);
    if (ClanCreatedController* card = m_ClanCreatedController.Get()) card->Initialize(m_Clan);
}

// Carries over the name, the other half of the insignia and the requirements. The other setters
// work the same way, and a part left out of the copy would be lost from the draft.
void ClanCreateService::SetIcon(const std::string& icon) {
    Preview(std::make_shared<Clan>("", m_Clan->Name(), 0, 0, 0, ClanInsignia(icon, m_Clan->Insignia().Background()),
                                   m_Clan->Requirements()));
}

void ClanCreateService::SetBackground(const std::string& background) {
    Preview(std::make_shared<Clan>("", m_Clan->Name(), 0, 0, 0, ClanInsignia(m_Clan->Insignia().Icon(), background),
                                   m_Clan->Requirements()));
}

void ClanCreateService::SetName(const std::string& name) {
    Preview(std::make_shared<Clan>("", name, 0, 0, 0, m_Clan->Insignia(), m_Clan->Requirements()));
}

void ClanCreateService::SetRequirements(std::int32_t minLevel, std::int32_t minTrophies) {
    Preview(std::make_shared<Clan>("", m_Clan->Name(), 0, 0, 0, m_Clan->Insignia(),
                                   ClanRequirements(minLevel, minTrophies)));
}

void ClanCreateService::Create() {
    // A name made of blanks counts as missing. A space followed by a tab is refused, while a space
    // followed by "a" passes and is sent as typed, without trimming.
    if (m_Clan->Name().find_first_not_of(" \t\r\n") == std::string::npos) {
        NotificationBridge::Instance().Send("Error", "Enter clan name first!");
        return;
    }
    engine::Ref<ClanCreateService> self(this);
    ClanPtr clan = m_Clan;
    Ask("ensure_create_clan_notification_title", "ensure_create_clan_notification_body",
        {{"clanName", PlainText(clan->Name())}}, [self, clan] { Found(self, clan); });
}

namespace {

// Insignia ids travel as text, but the creator takes numbers. The exception is caught in Found and
// handled like a failed request.
std::int32_t ParseId(const std::string& text) {
    const std::optional<std::int32_t> value = ParseDecimal(text);
    if (!value) throw std::invalid_argument("[clans] an insignia id is not a number: \"" + text + "\"");
    return *value;
}

}  // namespace

engine::FireAndForget ClanCreateService::Found(engine::Ref<ClanCreateService> self, ClanPtr clan) {
    if (!self) co_return;
    auto* creator = UseCaseOf<ClanCreator>(self->m_DependencyInjector, "the founding form");
    // Held in a Ref, unlike the creator, because it is used again after the wait for the creation,
    // when it may be gone.
    engine::Ref<CurrentClanFinder> finder(
        UseCaseOf<CurrentClanFinder>(self->m_DependencyInjector, "the founding form"));
    std::optional<std::string> failure;
    try {
        // Throwing sends a missing use case down the same path as an unreadable insignia id or a
        // refusal by the backend.
        if (!creator || !finder) throw std::logic_error("the founding form is not wired");
        const std::int32_t icon = ParseId(clan->Insignia().Icon());
        const std::int32_t background = ParseId(clan->Insignia().Background());
        engine::Task<void> created = creator->Execute(clan->Name(), icon, background, clan->Requirements().MinLevel(),
                                                      clan->Requirements().MinTrophies());
        co_await created;
        // The screen went while the backend answered: the next lobby reads the player's clan again.
        if (!self || !finder) co_return;
        // The clan is read back so that the slot holds the backend's record and not the draft,
        // whose counters are all 0.
        engine::Task<ClanPtr> mine = finder->Execute();
        ClanPtr founded = co_await mine;
        StoreClan(founded);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        engine::Log::Warning(std::string("[clans] founding the clan failed: ") + *failure);
        const ProfilePtr profile = StoredProfile();
        // The stored gems do not hold back the request; they choose the message once it has
        // failed. A missing profile, wallet or balance counts as 0. With the price at 20, a player
        // with 19 gems gets the balance message and one with 20 the general one.
        const double gems =
            profile && profile->Wallet() && profile->Wallet()->Balances() ? profile->Wallet()->Balances()->Gems() : 0.0;
        if (gems < kClanPrice)
            NotificationBridge::Instance().Send("Error",
                                                "You don't have enough balance, stop by the store to get some gems");
        else
            NotificationBridge::Instance().Send("Unkown error", "Contact support: 08");
        co_return;
    }
    if (!self) co_return;
    if (CurrentClanService* current = self->m_CurrentClanService.Get()) {
        engine::Task<void> refreshed = current->Execute();
        co_await refreshed;
    }
    Tell("clan_created_notification_title", "clan_created_notification_body",
         Placeholders{{"clanName", PlainText(clan->Name())}});
    if (!self) co_return;
    // Runs the back button's own click handlers, so the form is left by the same path as a tap on
    // it.
    if (engine::Button* back = self->m_BackButton.Get()) back->OnClick().Invoke();
}

}  // namespace zk::Zentrik
