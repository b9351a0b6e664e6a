/*
 * Fills the team panel's tabs and lists and carries out its actions. Services take a use case from
 * the injector, await it in a coroutine and hand the result to a list controller, which destroys
 * its old rows and builds new ones from a template. Taps on invite and invitation rows travel the
 * other way, as events shared by all rows, to services subscribed between Awake and OnDestroy. The
 * observer reads the team once and gives the same object to the receivers it found. Coroutines
 * that touch a component after a wait hold a reference to it and test that reference again first.
 */
#include "social/teams/TeamPanel.hpp"

#include <exception>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "social/SocialSupport.hpp"
#include "social/SocialText.hpp"
#include "social/TeamServices.hpp"
#include "social/friends/FriendRepository.hpp"

namespace zk {

namespace {

template <typename UseCase>
UseCase* UseCaseOf(const engine::Ref<DependencyInjector>& injector, const char* who) {
    return social::UseCaseOf<UseCase>(injector, "[team]", who);
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* target = object.Get()) target->SetActive(active);
}

// The labels filled here are nicknames chosen by players, so the text goes through PlainText
// before it is shown.
void SetLabel(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* target = label.Get()) target->SetText(PlainText(text));
}

// Destroys the copies that still exist and empties the list, so the numbering of new rows starts
// again at 0.
void Clear(std::vector<engine::Ref<engine::GameObject>>& items) {
    for (const engine::Ref<engine::GameObject>& item : items)
        if (item) engine::Destroy(item.Get());
    items.clear();
}

// A copy of the template under the template's parent, named after it with its place in the list (so that each
// row has a path of its own); its controller of that class, or nullptr.
template <typename Item>
Item* NewItem(const engine::Ref<engine::GameObject>& original, std::vector<engine::Ref<engine::GameObject>>& items) {
    if (!original) {
        engine::Log::Error("[team] a list's item template is not set");
        return nullptr;
    }
    engine::GameObject* copy = engine::Instantiate(*original);
    if (!copy) return nullptr;
    // The size is read before the copy is added: with a template named Row, the first copy becomes
    // Row0 and the second Row1.
    copy->SetName(original->Name() + std::to_string(items.size()));
    // The copy is listed before its controller is looked up, so a copy without that controller is
    // still destroyed by the next Clear.
    items.emplace_back(copy);
    return copy->GetComponent<Item>();
}

bool InTeam(const TeamPtr& team) { return !IsNoTeam(team); }

// An awaited step that must not fail the service: its failure is logged and read as nothing.
template <typename T>
engine::Task<T> OrNothing(engine::Task<T> pending, std::string what) {
    // The failure text is kept until after the try block. On failure the value stays default-made,
    // which for a shared pointer is null, so callers have to test for null.
    std::optional<std::string> failure;
    T value{};
    try {
        value = co_await pending;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) engine::Log::Warning("[team] " + what + " failed: " + *failure);
    co_return value;
}

// Turns an action without a result into a yes or no: true when the step left no failure text.
// Callers use it to decide whether to refresh the panel.
engine::Task<bool> Done(engine::Task<void> pending, std::string what) {
    engine::Task<std::optional<std::string>> step = social::FailureOf(std::move(pending), "[team]", std::move(what));
    const std::optional<std::string> failure = co_await step;
    co_return !failure;
}

}  // namespace

// ---- Observer.

void TeamObserverService::Start() { Trigger(); }

// Receivers are gathered before the read starts, so an object created during the wait gets no team
// from this run. TeamReceiver is not reached through Core, hence the dynamic_cast across the
// object's bases.
void TeamObserverService::Trigger() {
    std::vector<engine::Ref<Core>> receivers;
    for (Core* core : engine::Scenes().FindObjectsOfType<Core>(true))
        if (dynamic_cast<TeamReceiver*>(core)) receivers.emplace_back(core);
    Run(engine::Ref<TeamObserverService>(this), std::move(receivers));
}

engine::FireAndForget TeamObserverService::Run(engine::Ref<TeamObserverService> self,
                                               std::vector<engine::Ref<Core>> receivers) {
    CurrentTeamFinder* finder = UseCaseOf<CurrentTeamFinder>(self->m_DependencyInjector, "the team observer");
    if (!finder) co_return;
    engine::Task<TeamPtr> pending = finder->Execute();
    TeamPtr team = co_await pending;
    if (!self) co_return;
    // A receiver destroyed during the wait yields null here, the cast of null is null again, and
    // it is skipped.
    for (const engine::Ref<Core>& receiver : receivers)
        if (auto* target = dynamic_cast<TeamReceiver*>(receiver.Get())) target->SetTeam(team);
}

// ---- Widgets.

void TeamSwitchController::Awake() {
    // Hides all the children first, whatever state the scene left them in, then opens the one at
    // the starting index. An index outside the list leaves them all hidden.
    for (std::size_t i = 0; i < m_Childs.size(); ++i) SetActive(m_Childs[i], false);
    if (m_Index >= 0 && static_cast<std::size_t>(m_Index) < m_Childs.size()) Show(m_Index, true);
}

void TeamSwitchController::Change(int index) {
    // Checked before anything is closed, so a wrong index keeps the current tab open. With three
    // children, 0 to 2 are accepted and 3 is refused.
    if (index < 0 || static_cast<std::size_t>(index) >= m_Childs.size()) {
        engine::Log::Error("[team] the panel has no tab " + std::to_string(index));
        return;
    }
    // Closing comes before opening, so choosing the tab that is already open ends with it open.
    Show(m_Index, false);
    m_Index = index;
    Show(m_Index, true);
}

void TeamSwitchController::Show(int index, bool open) {
    // A negative index stands for no open tab: the first Change then has nothing to close.
    if (index < 0) return;
    // Tabs and children are checked against their own sizes, since the two lists may differ in
    // length.
    const auto at = static_cast<std::size_t>(index);
    if (at < m_Tabs.size())
        if (engine::Image* tab = m_Tabs[at].Get()) tab->SetSpriteId(open ? m_ActiveTabSprite : m_UnactiveTabSprite);
    if (at < m_Childs.size()) SetActive(m_Childs[at], open);
}

void TeamListItemController::Initialize(const ParamsPtr& params) {
    const auto player = std::dynamic_pointer_cast<TeamPlayer>(params);
    if (!player) {
        engine::Log::Error("[team] a member item takes a team player");
        return;
    }
    SetLabel(m_Nickname, player->Nickname());
    Controller::Initialize(params);
}

void TeamListController::Initialize(const ParamsPtr& params) {
    // Cleared before the parameter is looked at: a null or foreign parameter leaves an empty list
    // with its placeholder, not the rows of the previous team.
    Clear(m_Pool);
    Controller::Initialize(params);
    const auto team = std::dynamic_pointer_cast<Team>(params);
    if (team)
        for (const TeamPlayer& member : team->Players())
            if (auto* item = NewItem<TeamListItemController>(m_ListItemController, m_Pool)) {
                // The row gets a copy of the member, so it does not depend on the team object
                // staying alive.
                item->Initialize(std::make_shared<TeamPlayer>(member));
                item->GetGameObject().SetActive(true);
            }
    bool any = false;
    // Counts rows that are switched on rather than entries in the pool, so a hidden or destroyed
    // row does not keep the placeholder away.
    for (const engine::Ref<engine::GameObject>& item : m_Pool) any = any || (item && item->ActiveSelf());
    SetActive(m_Placeholder, !any);
}

void InviteTeamListItemController::Initialize(const ParamsPtr& params) {
    // Assigned before the check, so a wrong parameter also drops the previous friend and Select
    // then does nothing.
    m_Friend = std::dynamic_pointer_cast<Zentrik::Friend>(params);
    if (!m_Friend) {
        engine::Log::Error("[team] an invite item takes a friend");
        return;
    }
    SetLabel(m_Nickname, m_Friend->Nickname());
    Online = m_Friend->Online();
    if (Controller* badge = m_FriendStatusController.Get())
        badge->Initialize(std::make_shared<NativeTypeControllerParams<bool>>(Online));
    Controller::Initialize(params);
    // An offline friend still gets a row, but a hidden one. InviteTeamListController::Empty relies
    // on this.
    GetGameObject().SetActive(Online);
}

void InviteTeamListItemController::Select() {
    if (m_Friend) OnFriendSelected.Invoke(m_Friend);
}

void InviteTeamListController::Initialize(const ParamsPtr& params) {
    // The old rows go even when the parameter is no friend list; Empty then answers true.
    Clear(m_FriendsToInvite);
    const auto friends = std::dynamic_pointer_cast<Zentrik::FriendList>(params);
    if (!friends) return;
    for (const Zentrik::FriendPtr& f : friends->Friends())
        if (auto* item = NewItem<InviteTeamListItemController>(m_FriendItem, m_FriendsToInvite)) item->Initialize(f);
}

// Looks for a visible row, not for an entry: three friends who are all offline make three rows,
// and the list still counts as empty.
bool InviteTeamListController::Empty() const {
    for (const engine::Ref<engine::GameObject>& item : m_FriendsToInvite)
        if (item && item->ActiveSelf()) return false;
    return true;
}

void PendingTeamListItemController::Initialize(const ParamsPtr& params) {
    m_Team = std::dynamic_pointer_cast<Team>(params);
    if (!m_Team) {
        engine::Log::Error("[team] an invitation item takes a team");
        return;
    }
    // An invitation is shown under the name of the team's creator.
    SetLabel(m_Nickname, m_Team->Creator().Nickname());
    Activate();
}

void PendingTeamListItemController::Accept() {
    if (m_Team) OnAcceptPendingTeamRequest.Invoke(m_Team);
}

void PendingTeamListItemController::Cancel() {
    if (m_Team) OnCancelPendingTeamRequest.Invoke(m_Team);
}

void PendingTeamListController::Initialize(const ParamsPtr& params) {
    Clear(m_Pool);
    const auto requests = std::dynamic_pointer_cast<PendingTeamRequests>(params);
    // Null and an empty set of requests are treated alike: the old rows are already gone and the
    // placeholder takes their place.
    if (!requests || requests->Requests().empty()) {
        SetActive(m_Placeholder, true);
        return;
    }
    SetActive(m_Placeholder, false);
    for (const Team& team : requests->Requests())
        if (auto* item = NewItem<PendingTeamListItemController>(m_PendingTeamListItemController, m_Pool))
            item->Initialize(std::make_shared<Team>(team));
}

// ---- Services.

void FindCurrentTeam::Execute() { Run(engine::Ref<FindCurrentTeam>(this)); }

engine::FireAndForget FindCurrentTeam::Run(engine::Ref<FindCurrentTeam> self) {
    CurrentTeamFinder* finder = UseCaseOf<CurrentTeamFinder>(self->m_DependencyInjector, "the member list");
    if (!finder) co_return;
    engine::Task<TeamPtr> pending = finder->Execute();
    TeamPtr team = co_await pending;
    if (self) self->SetTeam(std::move(team));
}

void FindCurrentTeam::SetTeam(TeamPtr m_CurrentTeam) {
    TeamListController* list = m_TeamListController.Get();
    // Without a team the list is only hidden, and its old rows stay until the next Initialize
    // clears them. With one, the list is filled before it is shown, so stale rows do not appear.
    if (!InTeam(m_CurrentTeam)) {
        if (list) list->Deactivate();
        SetActive(m_PlaceHolder, true);
        return;
    }
    if (list) {
        list->Initialize(m_CurrentTeam);
        list->Activate();
    }
    SetActive(m_PlaceHolder, false);
}

void FindFriendsToInvite::Execute() { Run(engine::Ref<FindFriendsToInvite>(this), true, nullptr); }
void FindFriendsToInvite::SetTeam(TeamPtr m_CurrentTeam) {
    Run(engine::Ref<FindFriendsToInvite>(this), false, std::move(m_CurrentTeam));
}

// Serves two callers. Execute passes askTeam as true and has the team read here; SetTeam passes
// the team it was given, where null means no team and not an unknown one.
engine::FireAndForget FindFriendsToInvite::Run(engine::Ref<FindFriendsToInvite> self, bool askTeam, TeamPtr team) {
    auto* friendsFinder = UseCaseOf<Zentrik::FriendsFinder>(self->m_DependencyInjector, "the invite list");
    if (!friendsFinder) co_return;
    if (askTeam) {
        CurrentTeamFinder* teamFinder = UseCaseOf<CurrentTeamFinder>(self->m_DependencyInjector, "the invite list");
        if (!teamFinder) co_return;
        engine::Task<TeamPtr> pendingTeam = teamFinder->Execute();
        team = co_await pendingTeam;
        if (!self) co_return;
        // The finder is looked up again after the wait instead of keeping a raw pointer across it,
        // as the injector's content may have changed meanwhile.
        friendsFinder = UseCaseOf<Zentrik::FriendsFinder>(self->m_DependencyInjector, "the invite list");
        if (!friendsFinder) co_return;
    }
    // A failed read gives a null list, which ends below as an empty invite list with the
    // placeholder shown.
    engine::Task<Zentrik::FriendListPtr> pendingFriends =
        OrNothing(friendsFinder->Execute(), std::string("reading the friends to invite"));
    Zentrik::FriendListPtr friends = co_await pendingFriends;
    if (!self) co_return;
    // Players already in the team are left out. With friends A, B and C and B in the team, A and C
    // are kept; without a team all three are.
    std::vector<Zentrik::FriendPtr> kept;
    if (friends)
        for (const Zentrik::FriendPtr& f : friends->Friends())
            if (f && (!InTeam(team) || !team->Inside(f->UserId()))) kept.push_back(f);
    InviteTeamListController* list = self->m_InviteTeamListController.Get();
    if (!list) co_return;
    list->Initialize(std::make_shared<Zentrik::FriendList>(std::move(kept)));
    // Asked after Initialize, which decides the visibility of the rows. If A and C are both
    // offline, two rows exist but the placeholder is shown and the list is hidden.
    const bool empty = list->Empty();
    SetActive(self->m_PlaceHolder, empty);
    if (empty)
        list->Deactivate();
    else
        list->Activate();
}

// Goes through Execute, so the team is read anew and the player who just entered can be filtered
// out.
void RefreshFriendsToInviteOnPlayerEnteredTeam::Refresh() {
    if (FindFriendsToInvite* invite = m_FindFriendsToInvite.Get()) invite->Execute();
}

void FindPendingTeamRequests::Execute() { Run(engine::Ref<FindPendingTeamRequests>(this)); }

engine::FireAndForget FindPendingTeamRequests::Run(engine::Ref<FindPendingTeamRequests> self) {
    auto* finder = UseCaseOf<PendingTeamRequestsFinder>(self->m_DependencyInjector, "the pending list");
    if (!finder) co_return;
    engine::Task<PendingTeamRequestsPtr> pending = finder->Execute();
    PendingTeamRequestsPtr requests = co_await pending;
    if (!self) co_return;
    // A read that failed shows as no invitations, never as the previous list.
    if (PendingTeamListController* list = self->m_PendingTeamListController.Get())
        list->Initialize(requests ? requests : std::make_shared<PendingTeamRequests>());
}

namespace {

// Holds the injector rather than the service, because nothing on the panel is updated once the
// invitation is done.
engine::FireAndForget Invite(engine::Ref<DependencyInjector> injector, Zentrik::FriendPtr invited) {
    auto* invitator = UseCaseOf<TeamInvitator>(injector, "the invite button");
    if (!invitator) co_return;
    engine::Task<bool> done = Done(invitator->Execute(std::move(invited)), "the invitation");
    co_await done;
}

}  // namespace

void InviteTeamService::Awake() {
    // The event is shared by all invite rows and outlives this service, so the token is kept for
    // OnDestroy to remove the handler.
    m_Token = InviteTeamListItemController::OnFriendSelected.Add(
        [self = engine::Ref<InviteTeamService>(this)](const Zentrik::FriendPtr& f) {
            if (self) Invite(self->m_DependencyInjector, f);
        });
}

void InviteTeamService::OnDestroy() { InviteTeamListItemController::OnFriendSelected.Remove(m_Token); }

namespace {

engine::FireAndForget AcceptTeam(engine::Ref<DependencyInjector> injector, std::string teamId) {
    auto* accepter = UseCaseOf<TeamAccepter>(injector, "the accept button");
    if (!accepter) co_return;
    engine::Task<bool> done = Done(accepter->Execute(std::move(teamId)), "accepting the invitation");
    co_await done;
}

// Takes the service itself, unlike AcceptTeam, because the invitation list has to be refreshed
// afterwards.
engine::FireAndForget DeclineTeam(engine::Ref<CancelPendingTeamRequestService> self, std::string teamId) {
    auto* canceler = UseCaseOf<TeamRequestCanceler>(self->m_DependencyInjector, "the decline button");
    if (!canceler) co_return;
    engine::Task<bool> pending = Done(canceler->Execute(std::move(teamId)), "declining the invitation");
    const bool declined = co_await pending;
    // After a failed decline the list is not read again, so the row stays and can be tapped once
    // more.
    if (!declined || !self) co_return;
    if (FindPendingTeamRequests* list = self->m_FindPendingTeamRequests.Get()) list->Execute();
}

}  // namespace

void AcceptPendingTeamRequestService::Execute(std::string m_TeamId) {
    AcceptTeam(m_DependencyInjector, std::move(m_TeamId));
}

void AcceptPendingTeamRequestService::Awake() {
    // The handler passes on just the team's id and goes through Execute, so a tap on a row and a
    // direct call take the same path.
    m_Token = PendingTeamListItemController::OnAcceptPendingTeamRequest.Add(
        [self = engine::Ref<AcceptPendingTeamRequestService>(this)](const TeamPtr& team) {
            if (self && team) self->Execute(team->TeamId());
        });
}

void AcceptPendingTeamRequestService::OnDestroy() {
    PendingTeamListItemController::OnAcceptPendingTeamRequest.Remove(m_Token);
}

void CancelPendingTeamRequestService::Execute(std::string m_TeamId) {
    DeclineTeam(engine::Ref<CancelPendingTeamRequestService>(this), std::move(m_TeamId));
}

void CancelPendingTeamRequestService::Awake() {
    m_Token = PendingTeamListItemController::OnCancelPendingTeamRequest.Add(
        [self = engine::Ref<CancelPendingTeamRequestService>(this)](const TeamPtr& team) {
            if (self && team) self->Execute(team->TeamId());
        });
}

void CancelPendingTeamRequestService::OnDestroy() {
    PendingTeamListItemController::OnCancelPendingTeamRequest.Remove(m_Token);
}

void ExitTeamService::Execute() { Run(engine::Ref<ExitTeamService>(this)); }

engine::FireAndForget ExitTeamService::Run(engine::Ref<ExitTeamService> self) {
    auto* exiter = UseCaseOf<TeamExiter>(self->m_DependencyInjector, "the exit button");
    if (!exiter) co_return;
    engine::Task<bool> pending = Done(exiter->Execute(), "leaving the team");
    const bool left = co_await pending;
    // If leaving failed the player is still in the team, so the member list and the buttons are
    // left alone.
    if (!left || !self) co_return;
    if (FindCurrentTeam* members = self->m_FindCurrentTeam.Get()) members->Execute();
    // The re-read of the members was only started above, not awaited; the buttons are unlocked
    // without waiting for it.
    if (engine::Button* mode = self->m_ChangeModeButton.Get()) mode->SetInteractable(true);
    if (engine::Button* play = self->m_PlayButton.Get()) play->SetInteractable(true);
}

void TeamButtonStatusOnTeam::Show(bool inTeam) { SetActive(m_TeamButton, inTeam); }

void TeamButtonStatusOnTeam::SetTeam(TeamPtr m_CurrentTeam) {
    if (m_TeamButton) Show(InTeam(m_CurrentTeam));
}

void TeamButtonStatusOnTeam::CheckIfTeam() {
    // Tested before the coroutine starts, so no team is read when there is no button to show or
    // hide.
    if (m_TeamButton) Run(engine::Ref<TeamButtonStatusOnTeam>(this));
}

engine::FireAndForget TeamButtonStatusOnTeam::Run(engine::Ref<TeamButtonStatusOnTeam> self) {
    CurrentTeamFinder* finder = UseCaseOf<CurrentTeamFinder>(self->m_DependencyInjector, "the team button");
    if (!finder) co_return;
    engine::Task<TeamPtr> pending = finder->Execute();
    TeamPtr team = co_await pending;
    // Ends in SetTeam, so a team read here and one handed in by the observer follow the same rule.
    if (self) self->SetTeam(std::move(team));
}

}  // namespace zk
