#pragma once
// The friends screen's widgets: the friend list (one row per friend with its online label and the preview of
// the last chat message), the requests with their counter badge, the switch between the two lists, the tag
// input of a request, the chat panel with one row per message, and the placeholder of an empty list.
// Rows are copies of their template, made under the template's parent; the template itself stays as it is.
// Another player's text (nickname, message) is shown as plain text, never as markup.
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "social/friends/Friend.hpp"

namespace zk::Zentrik {

class FriendsService;

// "Online" or "Offline", each in its colour; takes a NativeTypeControllerParams<bool>.
class FriendStatusController : public Controller {
public:
    engine::Ref<engine::Text> m_Status;
    engine::Color m_OnlineColor{0.2f, 0.8f, 0.2f, 1.0f};
    engine::Color m_OfflineColor{0.6f, 0.6f, 0.6f, 1.0f};
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

// The text of the last message with a friend, asked of the screen's friends service for each row.
class FriendLastChatMessageController : public Controller {
public:
    engine::Ref<engine::Text> m_Message;
    engine::Ref<FriendsService> m_FriendService;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a Friend

private:
    static engine::FireAndForget Load(engine::Ref<FriendLastChatMessageController> self, FriendPtr withFriend);
};

// One friend: nickname, online label and last message; a tap opens its chat.
class FriendItemController : public Controller {
public:
    static inline engine::Event<const FriendPtr&> OnFriendSelected;

    engine::Ref<engine::Text> m_Nickname;
    engine::Ref<FriendLastChatMessageController> m_FriendLastChatMessageController;
    engine::Ref<FriendStatusController> m_FriendStatusController;
    FriendPtr m_Friend;
    bool Online = false;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a Friend
    void Select();
    [[nodiscard]] const FriendPtr& GetFriend() const { return m_Friend; }
};

class FriendListController : public Controller {
public:
    engine::Ref<engine::GameObject> m_FriendItem;  // the row template, holding a FriendItemController
    std::vector<engine::Ref<engine::GameObject>> m_Pool;
    using Controller::Initialize;
    // A FriendList: the rows of this list only, in its order. The list does not show itself.
    void Initialize(const ParamsPtr& params) override;
    [[nodiscard]] std::vector<FriendItemController*> Items() const;
};

// One request: the requester's nickname; the accept and decline buttons read its request.
class PendingItemController : public Controller {
public:
    engine::Ref<engine::Text> m_Nickname;
    PendingFriendPtr m_PendingFriend;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a PendingFriend
    [[nodiscard]] const PendingFriendPtr& PendingFriend() const { return m_PendingFriend; }
};

class PendingListController : public Controller {
public:
    engine::Ref<engine::GameObject> m_PendingItem;  // the row template, holding a PendingItemController
    std::vector<engine::Ref<engine::GameObject>> m_PendingPool;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a PendingFriendList
    [[nodiscard]] std::vector<PendingItemController*> Items() const;
};

// The count of requests; the badge shows only while there is one. Unusable input is a diagnostic event.
class PendingIndicatorController : public Controller {
public:
    engine::Ref<engine::Text> m_PendingsText;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a PendingFriendList
};

// The two tabs: friends (0) and requests (1).
class FriendPendingSwitchController : public Controller {
public:
    static constexpr int Friend = 0;
    static constexpr int Pending = 1;
    static inline engine::Event<int> OnChange;

    engine::Ref<engine::Image> m_FriendButtonImage;
    engine::Ref<engine::Image> m_PendingButtonImage;
    std::string m_SelectedSprite = "tab_active";
    std::string m_UnselectedSprite = "tab_inactive";

    using Controller::Initialize;
    void Initialize(const ParamsPtr&) override {}
    void Change(int index);
};

// The tag input of a friend request.
class FriendRequestController : public Controller {
public:
    engine::Ref<engine::InputField> m_Tag;
    using Controller::Initialize;
    void Initialize(const ParamsPtr&) override {}
    [[nodiscard]] std::string Tag() const;
    void ResetTag();
};

// One chat row: who wrote, the text and when (in the device's time zone).
class FriendChatMessageController : public Controller {
public:
    engine::Ref<engine::Text> m_Nickname;
    engine::Ref<engine::Text> m_Message;
    engine::Ref<engine::Text> m_When;
    using Controller::Initialize;
    void Initialize(const ParamsPtr&) override {}
    void Initialize(const ChatMessage& message, const FriendPtr& withFriend, const std::string& nickname);
};

// The open chat: the player's own messages on one template, the friend's on the other, in page order. Nothing
// can be sent before a chat is open.
class FriendChatController : public Controller {
public:
    engine::Ref<engine::GameObject> m_MeMesssageController;    // the player's own row template
    engine::Ref<engine::GameObject> m_FriendMesageController;  // the friend's row template
    engine::Ref<engine::Text> m_FriendNickname;
    engine::Ref<engine::InputField> m_InputMessage;
    engine::Ref<engine::Button> m_SendButton;
    std::vector<engine::Ref<engine::GameObject>> m_MessagesPool;
    FriendPtr m_Friend;
    ChatMessageCollectionPtr m_ChatMessageCollection;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a ChatMessageCollection
    // One more row at the end, by the same rules.
    void Append(const ChatMessage& message, const FriendPtr& withFriend);
    [[nodiscard]] const FriendPtr& Friend() const { return m_Friend; }
    [[nodiscard]] std::string Message() const;
    void ResetMessage();
    // The rows, for reading: each its nickname, text and time.
    [[nodiscard]] std::vector<FriendChatMessageController*> Rows() const;

protected:
    void Start() override;

private:
    void AddRow(const ChatMessage& message, const std::string& ownId, const std::string& ownNickname,
                const std::string& friendNickname);
};

// Shows the placeholder instead of the list while no row of the list is shown, and the list again once one is.
class ListPlaceHolderController : public Controller {
public:
    engine::Ref<engine::GameObject> m_ParentOfList;
    engine::Ref<engine::GameObject> m_ParentToDisable;
    engine::Ref<engine::GameObject> m_Placeholder;
    void Build();

protected:
    void Start() override { Build(); }
    void OnEnable() override { Build(); }
};

}  // namespace zk::Zentrik
