/*
 * Connects the friends screen to its use cases: coroutines look a use case up in the injector,
 * await it, and hand the result to a controller if the service still exists. Buttons enter through
 * methods such as Send and Accept, backend pushes through OnMessage, OnFriendRequest and
 * OnResponse. Services reach one another through static events: FriendsService subscribes in Awake
 * and reloads the chat when a row is selected, a message has gone out or a chat push arrives. The
 * static SelectedFriend, set once a chat page has loaded, decides which chat a push reloads.
 */
#include "social/friends/FriendServices.hpp"

#include <exception>
#include <optional>

#include "backend/WSClient.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"
#include "social/SocialSupport.hpp"
#include "social/SocialText.hpp"
#include "social/friends/FriendRepository.hpp"

namespace zk::Zentrik {

namespace {

// The result can be null and every caller tests it before use. FriendListService::Run turns null
// into an exception, so that it joins the path of a failed read.
template <typename UseCase>
UseCase* UseCaseOf(const engine::Ref<DependencyInjector>& injector, const char* who) {
    return social::UseCaseOf<UseCase>(injector, "[friends]", who);
}

// Awaits a step: its failure's message (logged), or none.
engine::Task<std::optional<std::string>> Failure(engine::Task<void> pending, std::string what) {
    return social::FailureOf(std::move(pending), "[friends]", std::move(what));
}

// The request is taken by value because the coroutine outlives the button's callback. Unlike
// Answer, this does not read the pending list again afterwards.
engine::FireAndForget AcceptFromNotice(PendingFriendPtr request) {
    PendingFriendAccepter* accepter = social::FindInLoadedScenes<PendingFriendAccepter>();
    if (!accepter) {
        engine::Log::Error("[friends] no request accepter in the loaded scenes: the request stays open");
        co_return;
    }
    engine::Task<std::optional<std::string>> pending =
        Failure(accepter->Execute(std::move(request)), "accepting the request");
    co_await pending;
}

// A missing key and a value of another type both give an empty string, where get would throw on
// the wrong type: {"userId": 7} reads as "". Callers therefore need only test for empty.
std::string Text(const nlohmann::json& response, const char* key) {
    auto it = response.find(key);
    return it != response.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// ---- Services.

void FriendListService::Execute() { Run(engine::Ref<FriendListService>(this)); }

// Static, with a Ref in place of `this`: the coroutine's frame keeps the Ref across the await, and
// testing it afterwards tells whether the service was destroyed in the meantime.
engine::FireAndForget FriendListService::Run(engine::Ref<FriendListService> self) {
    auto* finder = UseCaseOf<FriendsFinder>(self->m_DependencyInjector, "the friend list");
    FriendListPtr friends;
    std::optional<std::string> failure;
    try {
        // Thrown inside the try so that a missing use case is also reported and also shows an
        // empty list.
        if (!finder) throw std::logic_error("no friends finder");
        engine::Task<FriendListPtr> pending = finder->Execute();
        friends = co_await pending;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The screen may have closed during the await; then nothing is reported and no controller is
    // touched.
    if (!self) co_return;
    if (failure) {
        ServerEventDispatcher::Send("friend_list_exception", "Error is " + *failure + ", stack: ",
                                    SharedData<std::string>::Instance().GetStored("user_id"));
        // An empty list, not null: FriendListController::Initialize would clear its rows on null
        // but return with an error before the base Initialize that the placeholder follows.
        friends = std::make_shared<FriendList>(std::vector<FriendPtr>{});
    }
    if (FriendListController* list = self->m_FriendListController.Get()) {
        list->Initialize(friends);
        list->Activate();
    }
}

void FriendsService::Awake() {
    // The events are static and outlive this service, so the handlers hold a Ref and test it
    // instead of capturing `this`.
    engine::Ref<FriendsService> self(this);
    m_SwitchToken = FriendPendingSwitchController::OnChange.Add([self](int index) {
        if (self) self->OnFriendPendingChanged(index);
    });
    // One handler serves three events because each carries the friend whose chat is to be shown.
    // Selecting a row, sending and receiving thus all end in a fresh read by Chat.
    const auto open = [self](const FriendPtr& f) {
        if (self) self->OpenChat(f);
    };
    m_SelectedToken = FriendItemController::OnFriendSelected.Add(open);
    m_SentToken = SendMessageService::OnMessageSended.Add(open);
    m_ReceivedToken = ReceiveMessageService::OnMessageReceived.Add(open);
}

// Each Awake adds four subscriptions to static events. Without the removal they would pile up with
// every screen opened and closed.
void FriendsService::OnDestroy() {
    FriendPendingSwitchController::OnChange.Remove(m_SwitchToken);
    FriendItemController::OnFriendSelected.Remove(m_SelectedToken);
    SendMessageService::OnMessageSended.Remove(m_SentToken);
    ReceiveMessageService::OnMessageReceived.Remove(m_ReceivedToken);
}

namespace {

engine::FireAndForget Drive(engine::Task<void> pending) { co_await pending; }

// Gives callers a task to await even when the use case is absent, so the preview needs no case of
// its own: it gets a message with empty text.
engine::Task<ChatMessagePtr> NoMessage(FriendPtr withFriend) {
    co_return std::make_shared<ChatMessage>(withFriend ? withFriend->UserId() : std::string(), std::string(), 0);
}

}  // namespace

void FriendsService::Refresh() { Drive(ReadPending(engine::Ref<FriendsService>(this), true)); }

// The same read as Refresh, but the task is returned instead of dropped, which lets Answer wait
// for it.
engine::Task<void> FriendsService::UpdatePendingList() { return ReadPending(engine::Ref<FriendsService>(this), false); }

engine::Task<ChatMessagePtr> FriendsService::LastMessageOf(FriendPtr withFriend) {
    auto* finder = UseCaseOf<LastChatMessageFinder>(m_DependencyInjector, "the last message");
    if (!finder) return NoMessage(std::move(withFriend));
    return finder->Execute(std::move(withFriend));
}

// A failed read returns before any controller is touched, so the rows and the badge keep their
// last good state. The friend list, by contrast, empties when its read fails.
engine::Task<void> FriendsService::ReadPending(engine::Ref<FriendsService> self, bool withTag) {
    auto* finder = UseCaseOf<PendingFriendsFinder>(self->m_DependencyInjector, "the pending list");
    if (!finder) co_return;
    PendingFriendListPtr pending;
    try {
        engine::Task<PendingFriendListPtr> request = finder->Execute();
        pending = co_await request;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("[friends] reading the requests failed: ") + e.what());
        co_return;
    }
    if (!self) co_return;
    // List and badge get the same object, so the number and the rows come from one read.
    if (PendingListController* list = self->m_PendingListController.Get()) list->Initialize(pending);
    if (PendingIndicatorController* badge = self->m_PendingIndicatorController.Get()) badge->Initialize(pending);
    if (!withTag) co_return;
    if (Controller* tag = self->m_PlayerTagController.Get())
        if (auto profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile)) tag->Initialize(profile);
}

void FriendsService::OnFriendPendingChanged(int index) {
    // Any other index leaves both lists as they are. For the two known ones exactly one list is
    // shown: Friend shows the friends and hides the requests, Pending the reverse.
    if (index != FriendPendingSwitchController::Friend && index != FriendPendingSwitchController::Pending) return;
    const bool friends = index == FriendPendingSwitchController::Friend;
    if (FriendListController* list = m_FriendListController.Get()) list->GetGameObject().SetActive(friends);
    if (PendingListController* list = m_PendingListController.Get()) list->GetGameObject().SetActive(!friends);
}

void FriendsService::OpenChat(FriendPtr withFriend) {
    if (withFriend) Chat(engine::Ref<FriendsService>(this), std::move(withFriend));
}

engine::FireAndForget FriendsService::Chat(engine::Ref<FriendsService> self, FriendPtr withFriend) {
    auto* finder = UseCaseOf<ChatMessagesFinder>(self->m_DependencyInjector, "the chat");
    if (!finder) co_return;
    ChatMessageCollectionPtr page;
    try {
        // The friend is copied into the call, not moved, because it is needed again after the
        // await.
        engine::Task<ChatMessageCollectionPtr> request = finder->Execute(1, withFriend);
        page = co_await request;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("[friends] reading the chat failed: ") + e.what());
        co_return;
    }
    if (!self) co_return;
    if (FriendChatController* chat = self->m_FriendChatController.Get()) chat->Initialize(page);
    // Set only after a successful read, so a chat that failed to load leaves pushes reloading the
    // one selected before.
    ReceiveMessageService::SelectedFriend = withFriend;
}

// The sender's id is not looked at: a push from anyone reloads the selected friend's chat. Before
// a first chat has loaded SelectedFriend is null and the push is dropped.
void ReceiveMessageService::OnMessage(const std::string&) {
    if (SelectedFriend && !OnMessageReceived.Empty()) OnMessageReceived.Invoke(SelectedFriend);
}

void SendMessageService::Send(FriendChatController* chat) {
    if (chat) Run(engine::Ref<SendMessageService>(this), engine::Ref<FriendChatController>(chat));
}

engine::FireAndForget SendMessageService::Run(engine::Ref<SendMessageService> self,
                                              engine::Ref<FriendChatController> chat) {
    auto* sender = UseCaseOf<ChatMessageSender>(self->m_DependencyInjector, "the chat's send button");
    if (!sender || !chat) co_return;
    // Friend and text are read once, before the await, so the message sent, the comparison below
    // and the event all refer to the same values. If "hi" was sent and the input now holds "hi
    // you", the two differ and the input is kept.
    const FriendPtr withFriend = chat->Friend();
    const std::string text = chat->Message();
    engine::Task<std::optional<std::string>> pending =
        Failure(sender->Execute(withFriend, text), "sending the message");
    const std::optional<std::string> failure = co_await pending;
    if (failure) {
        // Returning here also skips the event, so a failed send does not reload the chat.
        NotificationBridge::Instance().Send("Error", "The message was not sent; try again");
        co_return;
    }
    // Sent: the input empties unless the player typed on meanwhile.
    if (chat && chat->Message() == text) chat->ResetMessage();
    // Raised even if the chat form is gone, with the friend the message was sent to.
    // FriendsService answers by loading that friend's chat, which is how the sent message gets its
    // row.
    OnMessageSended.Invoke(withFriend);
}

void SendRequestService::Send(FriendRequestController* controller) {
    if (controller) Run(engine::Ref<SendRequestService>(this), engine::Ref<FriendRequestController>(controller));
}

engine::FireAndForget SendRequestService::Run(engine::Ref<SendRequestService> self,
                                              engine::Ref<FriendRequestController> form) {
    auto* sender = UseCaseOf<FriendRequestSender>(self->m_DependencyInjector, "the request button");
    if (!sender || !form) co_return;
    // Kept from before the await: both the error text and the comparison below need the tag that
    // was sent, not what the field holds by then.
    const std::string tag = form->Tag();
    engine::Task<std::optional<std::string>> pending = Failure(sender->Execute(tag), "sending the request");
    const std::optional<std::string> failure = co_await pending;
    if (failure) {
        NotificationBridge::Instance().Send("Error", "No request was sent to " + PlainText(tag));
        co_return;
    }
    // If "A1" was sent and the player has since typed "B2", the tags differ and "B2" stays.
    if (form && form->Tag() == tag) form->ResetTag();
}

namespace {

// The answer first, then the requests read again.
template <typename UseCase>
engine::FireAndForget Answer(engine::Ref<DependencyInjector> injector, engine::Ref<FriendsService> friends,
                             PendingFriendPtr request, const char* what) {
    auto* useCase = UseCaseOf<UseCase>(injector, what);
    if (!useCase || !request) co_return;
    engine::Task<std::optional<std::string>> answered = Failure(useCase->Execute(std::move(request)), what);
    // The outcome is not examined: the list is read again after a failure as well, so it follows
    // what the finder returns rather than what was pressed.
    co_await answered;
    if (!friends) co_return;
    engine::Task<void> reload = friends->UpdatePendingList();
    co_await reload;
}

}  // namespace

// The coroutine gets the row's request, not the row, because reading the list again destroys the
// rows.
void AcceptFriendRequestService::Accept(PendingItemController* row) {
    if (row)
        Answer<PendingFriendAccepter>(m_DependencyInjector, m_FriendsService, row->m_PendingFriend,
                                      "accepting the request");
}

void DeclineFriendRequestService::Decline(PendingItemController* row) {
    if (row)
        Answer<PendingFriendDecliner>(m_DependencyInjector, m_FriendsService, row->m_PendingFriend,
                                      "declining the request");
}

void SendFriendRequestNotice(const std::string& relationId, const std::string& userId, const std::string& nickname) {
    // Shared with the button's callback, which keeps the request alive until the notice is
    // pressed, even if the scene has changed by then.
    auto request = std::make_shared<PendingFriend>(relationId, userId, nickname);
    NotificationBridge::Instance().Send(
        "Friend request", PlainText(nickname) + " has send you a friend request",
        std::make_shared<NotificationAction>("ACCEPT", [request](const std::any&) { AcceptFromNotice(request); }));
}

// Leads to the same notice as FriendRequestCaller, which starts from the raw JSON push.
void NotificationOnFriendRequest::OnFriendRequest(const std::string& m_FriendRelationId,
                                                  const std::string& m_RequesterUserId,
                                                  const std::string& m_RequesterNickname) {
    SendFriendRequestNotice(m_FriendRelationId, m_RequesterUserId, m_RequesterNickname);
}

void NotificationOnFriendRequest::Awake() {
    if (NotificationOnFriendRequest* earlier = instance.Get(); earlier && earlier != this)
        engine::Destroy(&earlier->GetGameObject());
    // The newest component takes over and its object survives scene changes, while the earlier
    // one's whole object is destroyed, not just the component.
    instance = engine::Ref<NotificationOnFriendRequest>(this);
    engine::DontDestroyOnLoad(GetGameObject());
}

void NotificationOnFriendRequest::OnDestroy() {
    // Cleared only by the current holder. When a newer one has replaced it, the earlier one's
    // OnDestroy finds another pointer here and leaves it alone.
    if (instance.Get() == this) instance = engine::Ref<NotificationOnFriendRequest>();
    std::erase_if(WSClient::Callbacks, [this](const engine::Ref<WebsocketCallbacks>& c) { return c.Get() == this; });
}

// The content is ignored: any online push makes the invite list run again.
void PlayerOnlineCaller::OnResponse(const nlohmann::json& /*response*/) { RefreshInviteTable(); }

void PlayerOnlineCaller::RefreshInviteTable() {
    if (FindFriendsToInvite* invites = m_FindFriendsToInvite.Get()) invites->Execute();
}

void EnableDisableFriendListItemOnPlayerOnline::Start() {
    FriendItemController* row = m_FriendItemController.Get();
    // Online was copied from the friend when the row was filled. A hidden row still goes on to
    // register below, since a later push with "connected" true has to bring it back.
    if (row && !row->Online) row->GetGameObject().SetActive(false);
    // Rows come and go with the list: each one is listed while it lives.
    for (const engine::Ref<Caller>& listed : WSClient::Callers)
        if (listed.Get() == this) return;
    // Reached only when the loop found no entry for this row, so Start adds at most one.
    WSClient::Callers.emplace_back(this);
}

void EnableDisableFriendListItemOnPlayerOnline::OnDestroy() {
    // Also drops entries whose object is already gone, whichever caller they belonged to.
    std::erase_if(WSClient::Callers, [this](const engine::Ref<Caller>& c) { return c.Get() == this || !c; });
}

void EnableDisableFriendListItemOnPlayerOnline::OnResponse(const nlohmann::json& response) {
    FriendItemController* row = m_FriendItemController.Get();
    if (!row || !row->GetFriend()) return;
    const auto connected = response.find("connected");
    const std::string user = Text(response, "userId");
    // A push without a clear state changes nothing: with {"userId": "u1", "connected": "yes"} the
    // row stays as it was, because only a JSON boolean counts.
    if (user.empty() || connected == response.end() || !connected->is_boolean()) {
        engine::Log::Error("[friends] an online push without its player or state: left out");
        return;
    }
    // Every listed row hears every online push, so each compares the id and acts only on its own
    // friend.
    if (user == row->GetFriend()->UserId()) row->GetGameObject().SetActive(connected->get<bool>());
}

void FriendRequestCaller::OnResponse(const nlohmann::json& response) {
    // The one field that is required. A missing requester id or nickname becomes an empty string
    // and the notice is still sent.
    const std::string relationId = Text(response, "friendRelationId");
    if (relationId.empty()) {
        engine::Log::Error("[friends] a request push without its relation id: left out");
        return;
    }
    SendFriendRequestNotice(relationId, Text(response, "requesterUserId"), Text(response, "requesterNickname"));
}

}  // namespace zk::Zentrik
