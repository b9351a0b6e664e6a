/*
 * Assembles the lobby's team features: a pop-up with three tabbed lists, the buttons that react to
 * being in a team, the other members' figures and the match countdown. Use cases over the scene's
 * REST client are collected in one injector, and the services on the "Team" object fetch what they
 * need from it. Each finder service fills one list controller, which holds a hidden row template;
 * services that change a team or an invitation hold the finders whose lists must be read again.
 * The "Team" object stays inactive while this web of references is tied and is switched on at the
 * very end.
 */
#include "content/scenes/TeamScreen.hpp"

#include <string>
#include <utility>

#include "backend/APIRequest.hpp"
#include "content/GameModes.hpp"
#include "content/scenes/RewardScreenParts.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/Log.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/DependencyInjector.hpp"
#include "heroes/ChangeModeService.hpp"
#include "lobby/play/PlayButtonController.hpp"
#include "lobby/shell/TeamDumbCharacterService.hpp"
#include "match/flow/GameStarterService.hpp"
#include "social/TeamServices.hpp"
#include "social/friends/FriendRepository.hpp"
#include "social/teams/TeamModeRules.hpp"
#include "social/teams/TeamPanel.hpp"
#include "social/teams/TeamPushes.hpp"
#include "social/teams/TeamRepository.hpp"

namespace content {

using engine::GameObject;
using namespace parts;

namespace {

// Sprite keys for the selected and the unselected tabs. Every tab is created with the inactive
// one; the switch controller gets both.
constexpr const char* kActiveTab = "tab_active";
constexpr const char* kInactiveTab = "tab_inactive";

// The game-mode picker follows the team the observer reads when the lobby opens.
class ChangeModeTeamReceiver : public zk::Core, public zk::TeamReceiver {
public:
    // Looked up on each call, so a team that arrives after the picker is gone is dropped quietly.
    engine::Ref<zk::ChangeModeService> m_Picker;
    void SetTeam(zk::TeamPtr m_CurrentTeam) override {
        if (zk::ChangeModeService* picker = m_Picker.Get()) picker->SetTeam(m_CurrentTeam);
    }
};

// The path is relative to the root, as in "Menu/ChangeMode". The result is null both when no
// object has that path and when the object lacks the component, so callers must test it or pass
// the null on knowingly.
template <typename T>
T* Under(GameObject& root, const char* path) {
    engine::Transform* found = root.GetTransform().Find(path);
    return found ? found->GetGameObject().GetComponent<T>() : nullptr;
}

// The game starter this scene's builder placed (it moves to the persistent scene when the scene wakes).
zk::GameStarterService* StarterOf(engine::Scene& scene) {
    // Only root objects are searched, so this has to run while the starter is still a root of this
    // scene. A root with the right name but without the component is passed over and the search
    // goes on.
    for (GameObject* root : scene.RootObjects())
        if (root->Name() == "GameStarter")
            if (auto* starter = root->GetComponent<zk::GameStarterService>()) return starter;
    return nullptr;
}

void BuildMemberRow(GameObject& row) {
    row.AddComponent<zk::TeamListItemController>().m_Nickname = &Label(row, "Nickname", "");
}

// Each row carries its own item controller, so a click on Invite acts on that row's friend with no
// index to look up.
void BuildFriendRow(GameObject& row) {
    auto& item = row.AddComponent<zk::InviteTeamListItemController>();
    item.m_Nickname = &Label(row, "Nickname", "");
    Label(row, "Status", "Ready to team up");  // the row shows only while its friend is online
    OnClick(Button(row, "Invite", "Invite"), item, &zk::InviteTeamListItemController::Select);
}

// Accept and Decline call the row's own controller; the services that answer the invitation are
// separate components on the "Team" object.
void BuildInvitationRow(GameObject& row) {
    auto& item = row.AddComponent<zk::PendingTeamListItemController>();
    Label(row, "Title", "Team invitation from");
    item.m_Nickname = &Label(row, "Nickname", "");
    OnClick(Button(row, "Accept", "Accept"), item, &zk::PendingTeamListItemController::Accept);
    OnClick(Button(row, "Decline", "Decline"), item, &zk::PendingTeamListItemController::Cancel);
}

// Filled by AddTabs in tab order: members is index 0, invite 1, invitations 2.
struct Pages {
    GameObject* members = nullptr;
    GameObject* invite = nullptr;
    GameObject* invitations = nullptr;
};

// Makes the tab buttons and their pages in one loop, so that the two cannot fall out of step. A
// button and its page share a name but not a parent: "Tabs/Invite" is the button, "Invite" the
// page.
Pages AddTabs(GameObject& panel) {
    GameObject& bar = GameObject::Create("Tabs", &panel);
    auto& tabs = panel.AddComponent<zk::TeamSwitchController>();
    tabs.m_ActiveTabSprite = kActiveTab;
    tabs.m_UnactiveTabSprite = kInactiveTab;
    Pages pages;
    // Pointers to the fields of the result, so the loop can fill them by index: with i = 1 it
    // writes pages.invite and uses the name "Invite". Both arrays must keep the same order.
    GameObject** slots[] = {&pages.members, &pages.invite, &pages.invitations};
    const char* names[] = {"Members", "Invite", "Invitations"};
    for (int i = 0; i < 3; ++i) {
        engine::Button& tab = Button(bar, names[i], names[i]);
        tabs.m_Tabs.emplace_back(&tab.GetGameObject().AddComponent<engine::Image>(kInactiveTab));
        // The click copies this reference and the index; capturing the loop variable by reference
        // would leave it dangling once the loop ends.
        engine::Ref<zk::TeamSwitchController> target(&tabs);
        tab.OnClick().AddPersistent(engine::Ref<engine::Object>(&tabs), [target, i] {
            // Does nothing if the switch controller is gone by the time of the click.
            if (target) target->Change(i);
        });
        *slots[i] = &Panel(panel, names[i], i == 0);
        // m_Tabs and m_Childs grow together, so one index names a tab and its page in both lists.
        tabs.m_Childs.emplace_back(*slots[i]);
    }
    return pages;
}

// A page's "List" with its hidden row template, and the placeholder shown while no row is.
struct ListPage {
    GameObject* list = nullptr;
    GameObject* row = nullptr;
    GameObject* placeholder = nullptr;
};

// Makes the frame that the three pages share. The placeholder starts visible, so a page reads as
// empty until its list has been fetched. The row template lives inside the list object, next to
// where its copies belong.
ListPage AddListPage(GameObject& page, const char* rowKey, engine::TemplateBuilder row, const char* empty,
                     const char* emptyText) {
    ListPage made;
    made.list = &GameObject::Create("List", &page);
    made.row = &PlacedTemplate(rowKey, std::move(row), *made.list);
    made.placeholder = &Panel(page, empty, true);
    Label(*made.placeholder, "Label", emptyText);
    return made;
}

// The repositories and use cases the panel's services fetch; the injector the notices' buttons find.
zk::DependencyInjector& AddUseCases(GameObject& holder, zk::APIRequest* request) {
    auto& teams = holder.AddComponent<zk::APITeamRepository>();
    teams._request = request;
    auto& friends = holder.AddComponent<zk::Zentrik::APIFriendRepository>();
    friends._request = request;
    auto& injector = holder.AddComponent<zk::DependencyInjector>();
    // The use cases have unrelated types but a field of the same name, so a generic lambda can set
    // the repository and register each one. A use case left out here cannot be fetched from this
    // injector.
    auto add = [&](auto& useCase) {
        useCase.m_Repository = &teams;
        injector.m_Injections.emplace_back(&useCase);
    };
    add(holder.AddComponent<zk::CurrentTeamFinder>());
    add(holder.AddComponent<zk::PendingTeamRequestsFinder>());
    add(holder.AddComponent<zk::TeamInvitator>());
    add(holder.AddComponent<zk::TeamAccepter>());
    add(holder.AddComponent<zk::TeamRequestCanceler>());
    add(holder.AddComponent<zk::TeamExiter>());
    add(holder.AddComponent<zk::MatchTeamStarter>());
    // Handled apart from the others because its field has another name and takes the friend
    // repository.
    auto& friendList = holder.AddComponent<zk::Zentrik::FriendsFinder>();
    friendList.m_FriendRepository = &friends;
    injector.m_Injections.emplace_back(&friendList);
    return injector;
}

// Process-wide listeners, each on its own object (each keeps its own single instance).
void AddNotices(engine::Scene& scene, zk::DependencyInjector& injector) {
    // These objects are scene roots outside the inactive "Team" object, so they do not wait for it
    // to be switched on.
    scene.CreateGameObject("TeamRequestNotice").AddComponent<zk::NotificationOnTeamRequest>().m_DependencyInjector =
        &injector;
    scene.CreateGameObject("RoomTeamProperty").AddComponent<zk::SetRoomTeamIdOnEnterTeam>();
    scene.CreateGameObject("TeamEnterMatch").AddComponent<zk::EnterMatchOnTeamEnterMatch>();
}

// The backend's teams hold four players: three places beside the player's own figure, alternately right and left.
constexpr int kTeamPlaces = 3;

// The other members' figures in their loadouts, and an invite button (opening the panel) on each free place.
void AddTeamFigures(engine::Scene& scene, GameObject& canvas, GameObject& logic, zk::DependencyInjector& injector,
                    zk::PopupManager& popup) {
    // The figures stand in the scene on a root of their own, while their invite buttons belong to
    // the canvas.
    GameObject& stage = scene.CreateGameObject("TeamFigures");
    GameObject& slots = GameObject::Create("TeamSlots", &canvas);
    auto& figures = logic.AddComponent<zk::TeamDumbCharacterService>();
    figures.m_DependencyInjector = &injector;
    figures.m_Parent = &stage.GetTransform();
    for (int i = 0; i < kTeamPlaces; ++i) {
        GameObject& place = GameObject::Create("Place" + std::to_string(i), &stage);
        // Even places go right, odd ones left. Place 0 has rank 1 and x = 1.5, place 1 has rank 1
        // and x = -1.5, place 2 has rank 2 and x = 3.0. The integer division is what pairs the
        // places.
        const float side = i % 2 == 0 ? 1.0f : -1.0f;
        const int rank = i / 2 + 1;  // the first pair beside the player, the next one further out
        place.GetTransform().SetPosition({side * 1.5f * static_cast<float>(rank), 0, 0.5f});
        // Positions and invite buttons are added in the same pass, so index i means the same place
        // in both lists.
        figures.m_Positions.emplace_back(&place.GetTransform());
        engine::Button& invite = Button(slots, ("Invite" + std::to_string(i)).c_str(), "Invite");
        // The button only opens the team panel; the friend to invite is chosen there.
        OnClick(invite, popup, &zk::PopupManager::Open);
        figures.m_InviteButtons.emplace_back(&invite.GetGameObject());
    }
}

}  // namespace

void BuildTeamPanel(engine::Scene& scene, GameObject& canvas, GameObject& services) {
    GameObject& logic = scene.CreateGameObject("Team");
    // Inactive until the last line of this function, so that services which refer to each other
    // wake with all their fields set, whatever the order they are added in.
    logic.SetActive(false);
    zk::DependencyInjector& injector = AddUseCases(logic, services.GetComponent<zk::APIRequest>());
    AddNotices(scene, injector);

    zk::PopupManager& popup = ScreenPopup(canvas, "TeamPanel", "Team");
    // The tabs and pages go inside the pop-up's container, so they open and close with it.
    GameObject& panel = *popup.m_PopupContainer;
    const Pages pages = AddTabs(panel);

    // Members.
    const ListPage memberPage =
        AddListPage(*pages.members, "Team/Member", BuildMemberRow, "NoTeam", "You are in no team");
    auto& members = memberPage.list->AddComponent<zk::TeamListController>();
    members.m_ListItemController = memberPage.row;
    // The finder sits on the "Team" object and not on the page, so it does not depend on the
    // pop-up being open. It gets both the list and the placeholder, as one has to give way to the
    // other.
    auto& findTeam = logic.AddComponent<zk::FindCurrentTeam>();
    findTeam.m_DependencyInjector = &injector;
    findTeam.m_TeamListController = &members;
    findTeam.m_PlaceHolder = memberPage.placeholder;
    // Made here for its place on the page; its click is wired further down, once the exit service
    // exists.
    engine::Button& exitButton = Button(*pages.members, "Exit", "Leave the team");

    // Friends to invite.
    const ListPage invitePage =
        AddListPage(*pages.invite, "Team/Friend", BuildFriendRow, "NoFriends", "No friend online to invite");
    auto& invite = invitePage.list->AddComponent<zk::InviteTeamListController>();
    invite.m_FriendItem = invitePage.row;
    auto& findFriends = logic.AddComponent<zk::FindFriendsToInvite>();
    findFriends.m_DependencyInjector = &injector;
    findFriends.m_InviteTeamListController = &invite;
    findFriends.m_PlaceHolder = invitePage.placeholder;
    // Ties the friend list to players entering the team, since someone who has just joined no
    // longer needs an invitation.
    logic.AddComponent<zk::RefreshFriendsToInviteOnPlayerEnteredTeam>().m_FindFriendsToInvite = &findFriends;
    logic.AddComponent<zk::InviteTeamService>().m_DependencyInjector = &injector;

    // Invitations.
    const ListPage invitationPage =
        AddListPage(*pages.invitations, "Team/Invitation", BuildInvitationRow, "NoInvitations", "No invitations");
    auto& pending = invitationPage.list->AddComponent<zk::PendingTeamListController>();
    pending.m_PendingTeamListItemController = invitationPage.row;
    // Here the list controller holds the placeholder itself, unlike the other two pages, where the
    // finder does.
    pending.m_Placeholder = invitationPage.placeholder;
    auto& findPending = logic.AddComponent<zk::FindPendingTeamRequests>();
    findPending.m_DependencyInjector = &injector;
    findPending.m_PendingTeamListController = &pending;
    logic.AddComponent<zk::AcceptPendingTeamRequestService>().m_DependencyInjector = &injector;
    auto& decline = logic.AddComponent<zk::CancelPendingTeamRequestService>();
    decline.m_DependencyInjector = &injector;
    // Declining changes the list of invitations, so this service needs the finder that reads it.
    decline.m_FindPendingTeamRequests = &findPending;

    // Joining and leaving both change who is in the team and who can still be invited, so each
    // caller gets the same two finders. The casts to the shared base let one loop set both.
    for (zk::TeamListRefresher* caller :
         {static_cast<zk::TeamListRefresher*>(&logic.AddComponent<zk::AcceptTeamCaller>()),
          static_cast<zk::TeamListRefresher*>(&logic.AddComponent<zk::ExitTeamCaller>())}) {
        caller->m_FindCurrentTeam = &findTeam;
        caller->m_FindFriendsToInvite = &findFriends;
    }

    // The lobby's buttons in a team.
    engine::Button* play = Under<engine::Button>(canvas, "Play");
    engine::Button* changeMode = Under<engine::Button>(canvas, "Menu/ChangeMode");
    if (!play) engine::Log::Error("[team] the team panel finds no play button in the lobby");
    auto& exit = logic.AddComponent<zk::ExitTeamService>();
    exit.m_DependencyInjector = &injector;
    exit.m_FindCurrentTeam = &findTeam;
    exit.m_ChangeModeButton = changeMode;
    exit.m_PlayButton = play;
    OnClick(exitButton, exit, &zk::ExitTeamService::Execute);

    engine::Button& inTeam = Button(canvas, "InTeam", "In a team");
    // Starts hidden, as nothing is known about the team yet; TeamButtonStatusOnTeam holds the
    // object from here on.
    inTeam.GetGameObject().SetActive(false);
    OnClick(inTeam, popup, &zk::PopupManager::Open);
    auto& teamButton = logic.AddComponent<zk::TeamButtonStatusOnTeam>();
    teamButton.m_DependencyInjector = &injector;
    teamButton.m_TeamButton = &inTeam.GetGameObject();

    auto& buttons = logic.AddComponent<zk::ChangeModeStatusOnTeam>();
    buttons.m_DependencyInjector = &injector;
    buttons.m_ChangeModeButton = changeMode;
    buttons.m_PlayButton = play;
    auto& modes = logic.AddComponent<zk::CheckGameModeOnTeam>();
    modes.m_DependencyInjector = &injector;
    modes.m_PlayButtonController = Under<zk::PlayButtonController>(canvas, "Play");
    // The mode check works together with the button status, so that component has to be made
    // first.
    modes.m_ChangeModeStatusOnTeam = &buttons;
    // The picker's catalogue, so that the mode chosen here is one of the records the picker shows.
    auto* picker = canvas.GetComponentInChildren<zk::ChangeModeService>(true);
    // A picker with a catalogue lends it; otherwise a new one is added to the "Team" object. The
    // conditional runs AddGameModes only in that second case, so no spare catalogue is made beside
    // the picker's.
    modes.m_GameModesDataContainer =
        picker && picker->m_GameModesDataContainer ? picker->m_GameModesDataContainer.Get() : &AddGameModes(logic);
    // Without a picker there is nothing to pass the team to, so the receiver is left out.
    if (picker) logic.AddComponent<ChangeModeTeamReceiver>().m_Picker = picker;

    GameObject& countdownObject = GameObject::Create("TeamCountdown", &canvas);
    // Hidden before the controller is added, so the countdown does not show or run until it is
    // needed.
    countdownObject.SetActive(false);
    auto& countdown = countdownObject.AddComponent<zk::TeamMatchStartCountdownController>();
    countdown.m_Text = &countdownObject.AddComponent<engine::Text>("");
    // The starter lives outside this panel and drives the countdown through this field. A scene
    // without a starter still gets the rest of the panel.
    if (zk::GameStarterService* starter = StarterOf(scene))
        starter->m_TeamMatchStartCountdownController = &countdown;
    else
        engine::Log::Error("[team] the team panel finds no game starter: the start countdown stays hidden");

    OnClick(Button(canvas, "Team", "Team"), popup, &zk::PopupManager::Open);
    AddTeamFigures(scene, canvas, logic, injector, popup);
    logic.AddComponent<zk::TeamObserverService>().m_DependencyInjector = &injector;
    // Wakes all the services at once. Wiring that belongs to the "Team" object has to go above
    // this line.
    logic.SetActive(true);
}

}  // namespace content
