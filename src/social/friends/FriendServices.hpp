#pragma once
// The friends screen's services and the friend and chat pushes: the friend list, the requests with their
// accept and decline, a request by tag, the chat with a friend, the notice of an incoming request, and who is
// online.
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
#include "social/friends/FriendWidgets.hpp"
#include "social/teams/TeamPanel.hpp"

namespace zk::Zentrik {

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

// The requests with their badge and the player's own tag (read whenever the service is enabled and on every
// request and online push), the switch between the two lists, and the chat of the friend opened (on a row's
// tap, once a message went, and on every chat push).
class FriendsService : public FriendCallbacks {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<FriendListController> m_FriendListController;
    engine::Ref<PendingListController> m_PendingListController;
    engine::Ref<PendingIndicatorController> m_PendingIndicatorController;
    engine::Ref<FriendChatController> m_FriendChatController;
    engine::Ref<Controller> m_PlayerTagController;  // shows the stored profile's tag

    // The last message with that friend (an empty one when they never wrote).
    engine::Task<ChatMessagePtr> LastMessageOf(FriendPtr withFriend);
    // The requests read again, without the tag.
    engine::Task<void> UpdatePendingList();
    void OpenChat(FriendPtr withFriend);
    void OnFriendPendingChanged(int index);
    void OnFriendRequest(const std::string&, const std::string&, const std::string&) override { Refresh(); }
    void OnFriendConnected(const std::string&, bool) override { Refresh(); }

protected:
    void Awake() override;
    // The first read waits for the first frame, when the scene has set every field.
    void Start() override {
        m_Started = true;
        Refresh();
    }
    void OnEnable() override {
        if (m_Started) Refresh();
    }
    void OnDestroy() override;

private:
    void Refresh();
    bool m_Started = false;
    static engine::Task<void> ReadPending(engine::Ref<FriendsService> self, bool withTag);
    static engine::FireAndForget Chat(engine::Ref<FriendsService> self, FriendPtr withFriend);
    engine::EventToken m_SwitchToken = 0;
    engine::EventToken m_SelectedToken = 0;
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

// Another player came online or went: the team's invite list is read again.
class PlayerOnlineCaller : public Caller {
public:
    engine::Ref<FindFriendsToInvite> m_FindFriendsToInvite;
    [[nodiscard]] std::string Route() const override { return "/online"; }
    void OnResponse(const nlohmann::json& response) override;
    void RefreshInviteTable();
};

// One friend row shown only while its friend is online. A row made after the lobby opened lists itself with
// the channel, and leaves it when it goes.
class EnableDisableFriendListItemOnPlayerOnline : public Caller {
public:
    engine::Ref<FriendItemController> m_FriendItemController;
    [[nodiscard]] std::string Route() const override { return "/online"; }
    void OnResponse(const nlohmann::json& response) override;

protected:
    void Start() override;
    void OnDestroy() override;
};

// The list keeps the backend's order: these hear their pushes and change nothing.
class ReorderFriendListOnPlayerOnline : public Caller {
public:
    engine::Ref<FriendListController> m_FriendListController;
    [[nodiscard]] std::string Route() const override { return "/online"; }
    void OnResponse(const nlohmann::json&) override {}
};

class EnableDisableFriendListItemOnAcceptTeam : public Caller {
public:
    engine::Ref<FriendListController> m_FriendListController;
    [[nodiscard]] std::string Route() const override { return "/accept-team"; }
    void OnResponse(const nlohmann::json&) override {}
};

class EnableDisableFriendListItemOnExitTeam : public Caller {
public:
    engine::Ref<FriendListController> m_FriendListController;
    [[nodiscard]] std::string Route() const override { return "/exit-team"; }
    void OnResponse(const nlohmann::json&) override {}
};

class FriendRequestCaller : public Caller {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    [[nodiscard]] std::string Route() const override { return "/friend-request"; }
    void OnResponse(const nlohmann::json& response) override;
};

}  // namespace zk::Zentrik
