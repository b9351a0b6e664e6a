#pragma once
// The friend and chat records: accepted friends, incoming requests, chat messages and one page of a chat.
// Each is filled once by its constructor.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Params.hpp"

namespace zk::Zentrik {

// A friendship: its relation id, the friend's user id and nickname, and whether it was online when read.
class Friend : public Params {
public:
    Friend(std::string id, std::string userId, std::string nickname, bool online)
        : m_Id(std::move(id)), m_UserId(std::move(userId)), m_Nickname(std::move(nickname)), m_Online(online) {}
    [[nodiscard]] const std::string& Id() const { return m_Id; }
    [[nodiscard]] const std::string& UserId() const { return m_UserId; }
    [[nodiscard]] const std::string& Nickname() const { return m_Nickname; }
    [[nodiscard]] bool Online() const { return m_Online; }

private:
    std::string m_Id;
    std::string m_UserId;
    std::string m_Nickname;
    bool m_Online = false;
};
using FriendPtr = std::shared_ptr<Friend>;

class FriendList : public Params {
public:
    explicit FriendList(std::vector<FriendPtr> friends) : m_Friends(std::move(friends)) {}
    [[nodiscard]] const std::vector<FriendPtr>& Friends() const { return m_Friends; }

private:
    std::vector<FriendPtr> m_Friends;
};
using FriendListPtr = std::shared_ptr<FriendList>;

// A request waiting for the local player's answer: its relation id and the requesting player.
class PendingFriend : public Params {
public:
    PendingFriend(std::string id, std::string userId, std::string nickname)
        : m_Id(std::move(id)), m_UserId(std::move(userId)), m_Nickname(std::move(nickname)) {}
    [[nodiscard]] const std::string& Id() const { return m_Id; }
    [[nodiscard]] const std::string& UserId() const { return m_UserId; }
    [[nodiscard]] const std::string& Nickname() const { return m_Nickname; }

private:
    std::string m_Id;
    std::string m_UserId;
    std::string m_Nickname;
};
using PendingFriendPtr = std::shared_ptr<PendingFriend>;

class PendingFriendList : public Params {
public:
    explicit PendingFriendList(std::vector<PendingFriendPtr> pending) : m_PendingFriends(std::move(pending)) {}
    [[nodiscard]] const std::vector<PendingFriendPtr>& PendingFriends() const { return m_PendingFriends; }

private:
    std::vector<PendingFriendPtr> m_PendingFriends;
};
using PendingFriendListPtr = std::shared_ptr<PendingFriendList>;

// One message: its sender's user id, the text and the time in Unix seconds.
class ChatMessage : public Params {
public:
    ChatMessage(std::string friendId, std::string message, std::int32_t when)
        : m_FriendId(std::move(friendId)), m_Message(std::move(message)), m_When(when) {}
    [[nodiscard]] const std::string& FriendId() const { return m_FriendId; }
    [[nodiscard]] const std::string& Message() const { return m_Message; }
    [[nodiscard]] std::int32_t When() const { return m_When; }
    // "dd/MM/yyyy HH:mm" in the device's time zone.
    [[nodiscard]] std::string WhenFormatted() const;

private:
    std::string m_FriendId;
    std::string m_Message;
    std::int32_t m_When = 0;
};
using ChatMessagePtr = std::shared_ptr<ChatMessage>;

// One page of the chat with a friend, in answer order (the newest first).
class ChatMessageCollection : public Params {
public:
    ChatMessageCollection(std::vector<ChatMessagePtr> messages, FriendPtr withFriend)
        : m_Friend(std::move(withFriend)), m_Messages(std::move(messages)) {}
    [[nodiscard]] const FriendPtr& GetFriend() const { return m_Friend; }
    [[nodiscard]] const std::vector<ChatMessagePtr>& Messages() const { return m_Messages; }

private:
    FriendPtr m_Friend;
    std::vector<ChatMessagePtr> m_Messages;
};
using ChatMessageCollectionPtr = std::shared_ptr<ChatMessageCollection>;

// An empty friend list as an error (nothing raises it).
class FriendsEmpty : public std::exception {};

}  // namespace zk::Zentrik
