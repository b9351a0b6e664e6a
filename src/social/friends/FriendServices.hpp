#pragma once
// The friends screen's widgets and services and the friend and chat pushes: the friend list, the requests with
// their accept and decline, a request by tag, the chat with a friend, and the notice of an incoming request.
// An input (a chat message, a tag) is emptied only once its request went through: a refused one stays for
// another try and the player is told. An accept or decline is answered before the pending list is read again.
// A notice's "ACCEPT" button finds its use case among the loaded scenes when pressed.
#include <string>
#include <vector>

#include "backend/WebsocketCallbacks.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "social/friends/Friend.hpp"

namespace zk::Zentrik {

// Rows of text under the list object, one per friend ("Nick" and "(online)").
class FriendListController : public Controller {
public:
    engine::Ref<engine::GameObject> m_ItemTemplate;
    std::vector<engine::Ref<engine::GameObject>> m_Rows;
    FriendListPtr m_Friends;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a FriendList
};

// One request row: its request, for the accept and decline buttons.
class PendingItemController : public Controller {
public:
    engine::Ref<engine::Text> m_Nickname;
    PendingFriendPtr m_PendingFriend;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a PendingFriend
};

class PendingListController : public Controller {
public:
    engine::Ref<engine::GameObject> m_ItemTemplate;  // holds a PendingItemController
    std::vector<engine::Ref<engine::GameObject>> m_Rows;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a PendingFriendList
    [[nodiscard]] std::vector<PendingItemController*> Items() const;
};

// The open chat: its friend, the message input and one row per message (newest first).
class FriendChatController : public Controller {
public:
    engine::Ref<engine::InputField> m_Input;
    engine::Ref<engine::GameObject> m_ItemTemplate;
    std::vector<engine::Ref<engine::GameObject>> m_Rows;
    FriendPtr m_Friend;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a ChatMessageCollection
    [[nodiscard]] std::vector<std::string> Lines() const;
};

// The tag input of a request.
class FriendRequestController : public Controller {
public:
    engine::Ref<engine::InputField> m_TagInput;
};

// The friends, at start and on every request and online push; a failed read shows an empty list and reports
// "friend_list_exception".
class FriendListService : public FriendCallbacks {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<FriendListController> m_FriendListController;

    void Execute();
    void OnFriendRequest(const std::string&, const std::string&, const std::string&) override { Execute(); }
    void OnFriendConnected(const std::string&, bool) override { Execute(); }

protected:
    void Start() override { Execute(); }

private:
    static engine::FireAndForget Run(engine::Ref<FriendListService> self);
};

// The pending list, and the chat of the friend opened.
class FriendsService : public FriendCallbacks {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<PendingListController> m_PendingListController;
    engine::Ref<FriendChatController> m_FriendChatController;

    engine::Task<void> UpdatePendingList();
    void OpenChat(FriendPtr withFriend);
    void OnFriendRequest(const std::string&, const std::string&, const std::string&) override { Refresh(); }
    void OnFriendConnected(const std::string&, bool) override { Refresh(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Refresh();
    static engine::Task<void> ReadPending(engine::Ref<FriendsService> self);
    static engine::FireAndForget Chat(engine::Ref<FriendsService> self, FriendPtr withFriend);
    engine::EventToken m_SentToken = 0;
    engine::EventToken m_ReceivedToken = 0;
};

// A chat push reloads the open chat.
class ReceiveMessageService : public FriendCallbacks {
public:
    static inline FriendPtr SelectedFriend;
    static inline engine::Event<const FriendPtr&> OnMessageReceived;
    void OnMessage(const std::string& m_FromUserId) override;
};

class SendMessageService : public Service {
public:
    static inline engine::Event<const FriendPtr&> OnMessageSended;
    engine::Ref<DependencyInjector> m_DependencyInjector;
    void Send(FriendChatController* chat);

private:
    static engine::FireAndForget Run(engine::Ref<SendMessageService> self, engine::Ref<FriendChatController> chat);
};

class SendRequestService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    void Send(FriendRequestController* controller);

private:
    static engine::FireAndForget Run(engine::Ref<SendRequestService> self, engine::Ref<FriendRequestController> form);
};

class AcceptFriendRequestService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<FriendsService> m_FriendsService;
    void Accept(PendingItemController* row);
};

class DeclineFriendRequestService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<FriendsService> m_FriendsService;
    void Decline(PendingItemController* row);
};

// "Friend request" with "ACCEPT"; process-wide (the newest wins).
void SendFriendRequestNotice(const std::string& relationId, const std::string& userId, const std::string& nickname);

class NotificationOnFriendRequest : public FriendCallbacks {
public:
    static inline engine::Ref<NotificationOnFriendRequest> instance;
    engine::Ref<DependencyInjector> m_DependencyInjector;
    void OnFriendRequest(const std::string& m_FriendRelationId, const std::string& m_RequesterUserId,
                         const std::string& m_RequesterNickname) override;

protected:
    void Awake() override;
    void OnDestroy() override;
};

class FriendRequestCaller : public Caller {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    [[nodiscard]] std::string Route() const override { return "/friend-request"; }
    void OnResponse(const nlohmann::json& response) override;
};

}  // namespace zk::Zentrik
