#pragma once
// The gateway to the backend's "/friend/" endpoints (APIFriendRepository) and a demo one with fixed players
// (MemoryFriendRepository), and the one-operation use cases every caller goes through. Nothing is caught here: a
// failed request or an answer that does not map fails the task, and the caller decides what is shown. A chat
// is addressed by the friend's user id (percent-encoded into the path), an answer to a request by its relation id.
#include <cstdint>
#include <string>

#include "backend/APIRequest.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "framework/Core.hpp"
#include "social/SocialWire.hpp"
#include "social/friends/Friend.hpp"

namespace zk::Zentrik {

class FriendRepository : public Core {
public:
    virtual engine::Task<FriendListPtr> Friends() = 0;
    virtual engine::Task<PendingFriendListPtr> Pending() = 0;
    virtual engine::Task<void> Accept(PendingFriendPtr m_Pending) = 0;
    virtual engine::Task<void> Decline(PendingFriendPtr m_Pending) = 0;
    // The newest message; with none, an empty text from the friend at time 0.
    virtual engine::Task<ChatMessagePtr> LastMessage(FriendPtr m_Friend) = 0;
    virtual engine::Task<ChatMessageCollectionPtr> Messages(std::int32_t m_Page, FriendPtr m_Friend) = 0;
    virtual engine::Task<void> SendMessage(FriendPtr m_Friend, std::string m_Message) = 0;
    // By the tag as the player typed it.
    virtual engine::Task<void> SendRequest(std::string m_FriendTag) = 0;
    virtual engine::Task<void> SendRequestUserId(std::string m_UserId) = 0;
};

class APIFriendRepository : public FriendRepository {
public:
    engine::Ref<APIRequest> _request;  // designer-set

    engine::Task<FriendListPtr> Friends() override;
    engine::Task<PendingFriendListPtr> Pending() override;
    engine::Task<void> Accept(PendingFriendPtr m_Pending) override;
    engine::Task<void> Decline(PendingFriendPtr m_Pending) override;
    engine::Task<ChatMessagePtr> LastMessage(FriendPtr m_Friend) override;
    engine::Task<ChatMessageCollectionPtr> Messages(std::int32_t m_Page, FriendPtr m_Friend) override;
    engine::Task<void> SendMessage(FriendPtr m_Friend, std::string m_Message) override;
    engine::Task<void> SendRequest(std::string m_FriendTag) override;
    engine::Task<void> SendRequestUserId(std::string m_UserId) override;
};

// Five fixed players (user ids "1" to "5"), all offline; the writes do nothing.
class MemoryFriendRepository : public FriendRepository {
public:
    engine::Task<FriendListPtr> Friends() override;
    engine::Task<PendingFriendListPtr> Pending() override;
    engine::Task<void> Accept(PendingFriendPtr m_Pending) override;
    engine::Task<void> Decline(PendingFriendPtr m_Pending) override;
    engine::Task<ChatMessagePtr> LastMessage(FriendPtr m_Friend) override;
    engine::Task<ChatMessageCollectionPtr> Messages(std::int32_t m_Page, FriendPtr m_Friend) override;
    engine::Task<void> SendMessage(FriendPtr m_Friend, std::string m_Message) override;
    engine::Task<void> SendRequest(std::string m_FriendTag) override;
    engine::Task<void> SendRequestUserId(std::string m_UserId) override;
};

// The mapping of one wire message: the sender is `from.userId` unless that is blank, else `from.id`; a `when`
// that is not a decimal integer throws.
ChatMessagePtr ChatMessageFromResponse(const MessageHttpResponse& message);

class FriendsFinder : public Service {
public:
    engine::Ref<FriendRepository> m_FriendRepository;
    engine::Task<FriendListPtr> Execute();
};
class PendingFriendsFinder : public Service {
public:
    engine::Ref<FriendRepository> m_FriendRepository;
    engine::Task<PendingFriendListPtr> Execute();
};
class PendingFriendAccepter : public Service {
public:
    engine::Ref<FriendRepository> m_FriendRepository;
    engine::Task<void> Execute(PendingFriendPtr m_Pending);
};
class PendingFriendDecliner : public Service {
public:
    engine::Ref<FriendRepository> m_FriendRepository;
    engine::Task<void> Execute(PendingFriendPtr m_Pending);
};
class LastChatMessageFinder : public Service {
public:
    engine::Ref<FriendRepository> m_FriendRepository;
    engine::Task<ChatMessagePtr> Execute(FriendPtr m_Friend);
};
class ChatMessagesFinder : public Service {
public:
    engine::Ref<FriendRepository> m_FriendRepository;
    engine::Task<ChatMessageCollectionPtr> Execute(std::int32_t m_Page, FriendPtr m_Friend);
};
class ChatMessageSender : public Service {
public:
    engine::Ref<FriendRepository> m_FriendRepository;
    engine::Task<void> Execute(FriendPtr m_Friend, std::string m_Message);
};
class FriendRequestSender : public Service {
public:
    engine::Ref<FriendRepository> m_FriendRepository;
    engine::Task<void> Execute(std::string m_Tag);
};
class FriendUserIdRequestSender : public Service {
public:
    engine::Ref<FriendRepository> m_FriendRepository;
    engine::Task<void> Execute(std::string m_UserId);
};

}  // namespace zk::Zentrik
