/*
 * Builds the friends pop-up, the services behind it and the canvas button that opens it. Rows are
 * made from templates whose builders hold references to the services, so a copy made later is
 * wired like the original. A click goes either to the row's own controller or, with the row as
 * argument, straight to a service. The services use the use cases through the injector, and the
 * friends service holds the two lists, the chat, the player's tag and the request badge. Their
 * object stays inactive until all these links exist.
 */
#include "content/scenes/FriendsScreen.hpp"

#include "backend/APIRequest.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/Scene.hpp"
#include "engine/Templates.hpp"
#include "lobby/shell/Popups.hpp"
#include "lobby/shell/ProfileWidgets.hpp"
#include "social/friends/FriendRepository.hpp"
#include "social/friends/FriendServices.hpp"

namespace content {

using engine::GameObject;
using engine::Ref;
using namespace parts;
namespace social = zk::Zentrik;

namespace {

// A hidden row template under `parent`, built by `builder` (its copies are built the same way).
GameObject* RowTemplate(GameObject& parent, const char* name, const engine::TemplateBuilder& builder) {
    // The template is made directly from the builder, without a registered key. It is inactive, so
    // it does not count as a visible row beside its copies.
    engine::InstantiateOptions options;
    options.parent = &parent;
    options.active = false;
    return engine::Templates::InstantiateFrom(name, builder, options);
}

// The button hands its row to the service.
template <typename Service, typename Row>
void OnClickWithRow(engine::Button& button, const Ref<Service>& service, Row& row, void (Service::*method)(Row*)) {
    // The service's method needs the row, which a click does not supply, so the listener captures
    // it. Both are held as Ref and tested at click time: if either has been destroyed by then, the
    // click does nothing.
    Ref<Row> target(&row);
    button.OnClick().AddPersistent(Ref<engine::Object>(&row), [service, target, method] {
        if (service && target) (service.Get()->*method)(target.Get());
    });
}

template <typename UseCase>
UseCase& AddUseCase(GameObject& holder, social::FriendRepository& repository, zk::DependencyInjector& injector) {
    // Sets the repository before the use case enters the injector, so whatever resolves it gets a
    // finished one.
    auto& useCase = holder.AddComponent<UseCase>();
    useCase.m_FriendRepository = &repository;
    injector.m_Injections.emplace_back(&useCase);
    return useCase;
}

// The eight friend use cases share one repository and with it the scene's REST client, which must
// already be on the services object.
void AddUseCases(GameObject& services, zk::DependencyInjector& injector) {
    GameObject& cases = GameObject::Create("FriendUseCases", &services);
    auto& repository = cases.AddComponent<social::APIFriendRepository>();
    repository._request = services.GetComponent<zk::APIRequest>();
    AddUseCase<social::FriendsFinder>(cases, repository, injector);
    AddUseCase<social::PendingFriendsFinder>(cases, repository, injector);
    AddUseCase<social::PendingFriendAccepter>(cases, repository, injector);
    AddUseCase<social::PendingFriendDecliner>(cases, repository, injector);
    AddUseCase<social::LastChatMessageFinder>(cases, repository, injector);
    AddUseCase<social::ChatMessagesFinder>(cases, repository, injector);
    AddUseCase<social::ChatMessageSender>(cases, repository, injector);
    AddUseCase<social::FriendRequestSender>(cases, repository, injector);
}

// A list page: the list's rows under "Rows" (beside their template), and its placeholder, shown while no row
// is, which follows every fill of the list.
template <typename List>
List& ListPage(GameObject& popup, const char* name, const char* empty, GameObject*& rows) {
    // Builds a page for either kind of list. The rows object goes back through the reference
    // because the caller has to place its row template there.
    GameObject& page = GameObject::Create(name, &popup);
    auto& list = page.AddComponent<List>();
    rows = &GameObject::Create("Rows", &page);
    GameObject& none = Panel(page, "Empty", false);
    Label(none, "Label", empty);
    auto& placeholder = page.AddComponent<social::ListPlaceHolderController>();
    // The same object is watched for rows and switched off when there are none. The placeholder
    // sits beside it and not inside, otherwise it would vanish together with the empty list.
    placeholder.m_ParentOfList = rows;
    placeholder.m_ParentToDisable = rows;
    placeholder.m_Placeholder = &none;
    // The listener keeps a Ref to the placeholder and tests it, so a list that loads after the
    // placeholder is gone skips the rebuild.
    Ref<social::ListPlaceHolderController> follower(&placeholder);
    list.LocalOnControllerLoaded.Add([follower](zk::Controller&) {
        if (follower) follower->Build();
    });
    return list;
}

// Builds the friend page and its row template. The builder runs again for later copies, after this
// function has returned, so it captures the service reference by value.
void AddFriendList(GameObject& popup, social::FriendsService& friends, social::FriendListController*& out) {
    GameObject* rows = nullptr;
    auto& list = ListPage<social::FriendListController>(popup, "FriendList", "No friends yet", rows);
    Ref<social::FriendsService> service(&friends);
    list.m_FriendItem = RowTemplate(*rows, "Friend", [service](GameObject& root) {
        auto& row = root.AddComponent<social::FriendItemController>();
        row.m_Nickname = &Label(root, "Nickname", "");
        GameObject& status = GameObject::Create("Status", &root);
        row.m_FriendStatusController = &status.AddComponent<social::FriendStatusController>();
        row.m_FriendStatusController->m_Status = &status.AddComponent<engine::Text>("");
        // The text sits on the panel object itself, so switching that object hides the whole
        // last-message line.
        GameObject& last = Panel(root, "LastMessage", false);
        row.m_FriendLastChatMessageController = &last.AddComponent<social::FriendLastChatMessageController>();
        row.m_FriendLastChatMessageController->m_Message = &last.AddComponent<engine::Text>("");
        row.m_FriendLastChatMessageController->m_FriendService = service;
        // The click goes to the row's own Select and not to a service, unlike the request rows.
        OnClick(Button(root, "Chat", "Chat"), row, &social::FriendItemController::Select);
    });
    out = &list;
}

// Builds the request page, whose rows carry two buttons for two different services. Each button
// hands over its row, which tells the service which request is meant.
void AddPendingList(GameObject& popup, social::AcceptFriendRequestService& accept,
                    social::DeclineFriendRequestService& decline, social::PendingListController*& out) {
    GameObject* rows = nullptr;
    auto& list = ListPage<social::PendingListController>(popup, "Requests", "No friend requests", rows);
    // The page starts hidden because the friends page is shown first, which matches the button
    // pictures set in AddTabs.
    list.GetGameObject().SetActive(false);
    Ref<social::AcceptFriendRequestService> accepter(&accept);
    Ref<social::DeclineFriendRequestService> decliner(&decline);
    list.m_PendingItem = RowTemplate(*rows, "Request", [accepter, decliner](GameObject& root) {
        auto& row = root.AddComponent<social::PendingItemController>();
        row.m_Nickname = &Label(root, "Nickname", "");
        OnClickWithRow(Button(root, "Accept", "Accept"), accepter, row, &social::AcceptFriendRequestService::Accept);
        OnClickWithRow(Button(root, "Decline", "Decline"), decliner, row,
                       &social::DeclineFriendRequestService::Decline);
    });
    out = &list;
}

// A plain function and not a capturing lambda: a message row needs no service, and the same layout
// serves both sides of the chat.
void BuildMessageRow(GameObject& root) {
    auto& row = root.AddComponent<social::FriendChatMessageController>();
    row.m_Nickname = &Label(root, "Nickname", "");
    row.m_Message = &Label(root, "Message", "");
    row.m_When = &Label(root, "When", "");
}

// Builds the chat panel. Own and received messages have separate templates under one parent, so
// the controller can pick a side for each message.
social::FriendChatController& AddChat(GameObject& popup, social::SendMessageService& sender) {
    GameObject& panel = GameObject::Create("Chat", &popup);
    auto& chat = panel.AddComponent<social::FriendChatController>();
    chat.m_FriendNickname = &Label(panel, "Nickname", "");
    GameObject& messages = GameObject::Create("Messages", &panel);
    chat.m_MeMesssageController = RowTemplate(messages, "Mine", BuildMessageRow);
    chat.m_FriendMesageController = RowTemplate(messages, "Theirs", BuildMessageRow);
    chat.m_InputMessage = &Input(panel, "Message");
    chat.m_SendButton = &Button(panel, "Send", "Send");
    // The chat controller takes the place of the row here, so the service receives the object that
    // holds the input field.
    OnClickWithRow(*chat.m_SendButton, Ref<social::SendMessageService>(&sender), chat,
                   &social::SendMessageService::Send);
    return chat;
}

// Builds the two tab buttons, which tell one switch controller which page was chosen.
void AddTabs(GameObject& popup) {
    GameObject& tabs = GameObject::Create("Tabs", &popup);
    auto& tabSwitch = tabs.AddComponent<social::FriendPendingSwitchController>();
    engine::Button& friends = Button(tabs, "Friends", "Friends");
    engine::Button& requests = Button(tabs, "Requests", "Requests");
    // The pictures start as friends selected and requests unselected. Both sprites come from the
    // switch itself, so it must be created before the images.
    tabSwitch.m_FriendButtonImage = &friends.GetGameObject().AddComponent<engine::Image>(tabSwitch.m_SelectedSprite);
    tabSwitch.m_PendingButtonImage =
        &requests.GetGameObject().AddComponent<engine::Image>(tabSwitch.m_UnselectedSprite);
    Ref<social::FriendPendingSwitchController> target(&tabSwitch);
    // Binds a button to a fixed page index. The index is copied into the listener and the switch
    // is held as a Ref, so a click after the switch is destroyed is ignored.
    const auto choose = [target](engine::Button& button, int index) {
        button.OnClick().AddPersistent(Ref<engine::Object>(&button), [target, index] {
            if (target) target->Change(index);
        });
    };
    choose(friends, social::FriendPendingSwitchController::Friend);
    choose(requests, social::FriendPendingSwitchController::Pending);
}

// Builds the form for a new friend request. The form's controller is passed to the service in the
// row's place and carries the typed tag.
void AddRequestForm(GameObject& popup, social::SendRequestService& sender) {
    GameObject& form = GameObject::Create("AddFriend", &popup);
    auto& request = form.AddComponent<social::FriendRequestController>();
    Label(form, "Hint", "A friend's tag");
    request.m_Tag = &Input(form, "Tag");
    OnClickWithRow(Button(form, "Send", "Send request"), Ref<social::SendRequestService>(&sender), request,
                   &social::SendRequestService::Send);
}

}  // namespace

void BuildFriendsScreen(GameObject& canvas, GameObject& services, zk::DependencyInjector& injector) {
    AddUseCases(services, injector);

    // The services sit beside the pop-up, so that they follow the pushes while it is closed.
    GameObject& container = Panel(canvas, "FriendsPopup", false);
    GameObject& logic = GameObject::Create("FriendsPopupManager", &canvas);
    // Unlike the pop-up's container, this object hangs directly on the canvas. It is off during
    // the wiring, since services added to an active object could wake before their fields are set.
    logic.SetActive(false);
    auto& popup = logic.AddComponent<zk::PopupManager>();
    popup.m_PopupContainer = &container;
    Label(container, "Title", "Friends");
    OnClick(Button(container, "Close", "Close"), popup, &zk::PopupManager::Close);

    auto& friendList = logic.AddComponent<social::FriendListService>();
    auto& friends = logic.AddComponent<social::FriendsService>();
    // Nothing is assigned to this service here and no other object needs its address, so the
    // returned reference is not kept.
    logic.AddComponent<social::ReceiveMessageService>();
    auto& sendMessage = logic.AddComponent<social::SendMessageService>();
    auto& sendRequest = logic.AddComponent<social::SendRequestService>();
    auto& accept = logic.AddComponent<social::AcceptFriendRequestService>();
    auto& decline = logic.AddComponent<social::DeclineFriendRequestService>();
    // One chained assignment gives the same injector to six services. A new service that resolves
    // use cases has to be added to this chain.
    friendList.m_DependencyInjector = friends.m_DependencyInjector = sendMessage.m_DependencyInjector =
        sendRequest.m_DependencyInjector = accept.m_DependencyInjector = decline.m_DependencyInjector = &injector;
    // Accepting and declining both hold the friends service, which owns the links to the lists and
    // the badge.
    accept.m_FriendsService = decline.m_FriendsService = &friends;

    // The tag controller sits on the container and writes into a label there; the friends service
    // gets it on the third line.
    auto& tag = container.AddComponent<zk::PlayerTagController>();
    tag.m_Tag = &Label(container, "MyTag", "");
    friends.m_PlayerTagController = &tag;
    AddTabs(container);
    AddRequestForm(container, sendRequest);
    // Each list pointer is null until the call below fills it, so the assignments to the services
    // must stay after these calls.
    social::FriendListController* list = nullptr;
    AddFriendList(container, friends, list);
    social::PendingListController* pending = nullptr;
    AddPendingList(container, accept, decline, pending);
    // The list service and the friends service point at the same friend list, so both work on one
    // set of rows.
    friendList.m_FriendListController = friends.m_FriendListController = list;
    friends.m_PendingListController = pending;
    friends.m_FriendChatController = &AddChat(container, sendMessage);

    // The button that opens the pop-up carries the count of waiting requests.
    engine::Button& open = Button(canvas, "Friends", "Friends");
    // The badge is a child of the button and carries its own text, so it can be shown or hidden
    // without touching the button's label.
    GameObject& badge = Panel(open.GetGameObject(), "Requests", false);
    auto& indicator = badge.AddComponent<social::PendingIndicatorController>();
    indicator.m_PendingsText = &badge.AddComponent<engine::Text>("");
    friends.m_PendingIndicatorController = &indicator;
    // Opening goes through the pop-up manager, the same one the "Close" button uses, so both act
    // on one container.
    OnClick(open, popup, &zk::PopupManager::Open);

    // Process-wide: the newest lobby's notice replaces the one before.
    if (engine::Scene* scene = canvas.GetScene())
        scene->CreateGameObject("FriendRequestNotice")
            .AddComponent<social::NotificationOnFriendRequest>()
            .m_DependencyInjector = &injector;
    // Must stay last. The object is outside the closed pop-up, so its services can wake right
    // here, and by now the use cases, lists, chat, tag and badge they refer to are all in place.
    logic.SetActive(true);
}

}  // namespace content
