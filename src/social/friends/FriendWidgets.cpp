/*
 * Turns model objects into rows and labels, and the player's taps and typing into events and
 * strings that the services read. Controllers receive their data as ParamsPtr, downcast it and
 * return early when the type does not fit. The lists and the chat clone a template object per
 * entry into a pool, which is emptied before the next fill. Taps leave through static events, so
 * rows and tabs hold no reference to whoever listens; the last-message preview is the exception
 * that calls FriendsService itself. Nicknames and messages pass through PlainText before they
 * reach a label.
 */
#include "social/friends/FriendWidgets.hpp"

#include <exception>
#include <memory>

#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"
#include "social/SocialText.hpp"
#include "social/friends/FriendServices.hpp"

namespace zk::Zentrik {

namespace {

// A Ref may already be empty if its row was destroyed some other way, so each is tested. Rows may
// linger as "destroying" for a while, which is why RowsOf and ListPlaceHolderController::Build
// skip that state.
void ClearRows(std::vector<engine::Ref<engine::GameObject>>& rows) {
    for (const engine::Ref<engine::GameObject>& row : rows)
        if (row) engine::Destroy(row.Get());
    rows.clear();
}

// A copy of the template under the template's parent, kept in `rows`, named by its place ("Row 3") so that
// each row has a path of its own.
template <typename Row>
Row* NewRow(const engine::Ref<engine::GameObject>& original, std::vector<engine::Ref<engine::GameObject>>& rows) {
    if (!original) return nullptr;
    engine::GameObject* row = engine::Instantiate(*original);
    if (!row) return nullptr;
    // Pooled before naming, so size() is already 1 for the first copy and its name ends in 1.
    // Pooled before the component lookup too, so a copy without the component returns null yet is
    // still removed by ClearRows.
    rows.emplace_back(row);
    row->SetName(original->Name() + " " + std::to_string(rows.size()));
    return row->GetComponent<Row>();
}

// Keeps the pool's order and leaves out rows that are gone, going or without the component. The
// pointers are raw: they hold only until the next ClearRows.
template <typename Row>
std::vector<Row*> RowsOf(const std::vector<engine::Ref<engine::GameObject>>& rows) {
    std::vector<Row*> out;
    out.reserve(rows.size());
    for (const engine::Ref<engine::GameObject>& row : rows)
        if (row && !row->IsDestroying())
            if (Row* item = row->GetComponent<Row>()) out.push_back(item);
    return out;
}

// A label that is not set is skipped, so a layout may leave some out.
void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* shown = label.Get()) shown->SetText(std::move(text));
}

void SetObjectActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* found = object.Get()) found->SetActive(active);
}

}  // namespace

// ---- The friend list.

void FriendStatusController::Initialize(const ParamsPtr& params) {
    // A bool is no controller parameter by itself, so it arrives wrapped;
    // FriendItemController::Initialize does the wrapping.
    const auto online = std::dynamic_pointer_cast<NativeTypeControllerParams<bool>>(params);
    if (!online) {
        engine::Log::Error("[friends] the online label takes a flag");
        return;
    }
    if (engine::Text* label = m_Status.Get()) {
        label->SetText(online->Param() ? "Online" : "Offline");
        label->SetColor(online->Param() ? m_OnlineColor : m_OfflineColor);
    }
}

void FriendLastChatMessageController::Initialize(const ParamsPtr& params) {
    auto withFriend = std::dynamic_pointer_cast<Zentrik::Friend>(params);
    // Without a service or a friend the preview keeps its text, and no request starts.
    if (!m_FriendService || !withFriend) return;
    Load(engine::Ref<FriendLastChatMessageController>(this), std::move(withFriend));
}

// A refill of the friend list can destroy this row while the request runs, hence the Ref parameter
// and the test after the await.
engine::FireAndForget FriendLastChatMessageController::Load(engine::Ref<FriendLastChatMessageController> self,
                                                            FriendPtr withFriend) {
    ChatMessagePtr last;
    try {
        engine::Task<ChatMessagePtr> pending = self->m_FriendService->LastMessageOf(withFriend);
        last = co_await pending;
    } catch (const std::exception& e) {
        // The preview keeps what it showed.
        engine::Log::Warning(std::string("[friends] reading the last message failed: ") + e.what());
        co_return;
    }
    if (!self || !last) co_return;
    SetLabel(self->m_Message, PlainText(last->Message()));
}

void FriendItemController::Initialize(const ParamsPtr& params) {
    // Assigned before the test, so a wrong type leaves the row without a friend and Select then
    // raises nothing.
    m_Friend = std::dynamic_pointer_cast<Zentrik::Friend>(params);
    if (!m_Friend) {
        engine::Log::Error("[friends] a friend row takes a friend");
        return;
    }
    SetLabel(m_Nickname, PlainText(m_Friend->Nickname()));
    if (FriendLastChatMessageController* preview = m_FriendLastChatMessageController.Get()) {
        preview->Initialize(m_Friend);
        preview->Activate();
    }
    if (FriendStatusController* status = m_FriendStatusController.Get())
        status->Initialize(std::make_shared<NativeTypeControllerParams<bool>>(m_Friend->Online()));
    // Read by EnableDisableFriendListItemOnPlayerOnline::Start, which hides the row when this is
    // false.
    Online = m_Friend->Online();
    Activate();
    Controller::Initialize(params);
}

// FriendsService listens to this static event and opens the chat with the friend passed along.
void FriendItemController::Select() {
    if (m_Friend) OnFriendSelected.Invoke(m_Friend);
}

void FriendListController::Initialize(const ParamsPtr& params) {
    // Cleared before the type is checked, so a wrong argument leaves an empty list rather than
    // outdated rows.
    ClearRows(m_Pool);
    const auto friends = std::dynamic_pointer_cast<FriendList>(params);
    if (!friends) {
        engine::Log::Error("[friends] the friend list takes a friend list");
        return;
    }
    m_Pool.reserve(friends->Friends().size());
    for (const FriendPtr& f : friends->Friends())
        if (f)
            if (FriendItemController* row = NewRow<FriendItemController>(m_FriendItem, m_Pool)) row->Initialize(f);
    // The filled report: the placeholder of the list follows it.
    Controller::Initialize(params);
}

std::vector<FriendItemController*> FriendListController::Items() const { return RowsOf<FriendItemController>(m_Pool); }

// ---- The requests.

void PendingItemController::Initialize(const ParamsPtr& params) {
    // The accept and decline services read this field from the row that was pressed.
    m_PendingFriend = std::dynamic_pointer_cast<Zentrik::PendingFriend>(params);
    if (!m_PendingFriend) {
        engine::Log::Error("[friends] a request row takes a request");
        return;
    }
    SetLabel(m_Nickname, PlainText(m_PendingFriend->Nickname()));
    Activate();
}

void PendingListController::Initialize(const ParamsPtr& params) {
    // After an accept or decline the list is read again and comes through here, which destroys the
    // pressed row along with the others.
    ClearRows(m_PendingPool);
    const auto pending = std::dynamic_pointer_cast<PendingFriendList>(params);
    if (!pending) {
        engine::Log::Error("[friends] the request list takes a request list");
        return;
    }
    for (const PendingFriendPtr& request : pending->PendingFriends())
        if (request)
            if (PendingItemController* row = NewRow<PendingItemController>(m_PendingItem, m_PendingPool))
                row->Initialize(request);
    // Reached only with a valid list, an empty one included; a wrong type has returned before it.
    Controller::Initialize(params);
}

std::vector<PendingItemController*> PendingListController::Items() const {
    return RowsOf<PendingItemController>(m_PendingPool);
}

void PendingIndicatorController::Initialize(const ParamsPtr& params) {
    // Both early exits report through this, with the stored user id, instead of writing to the
    // log.
    const auto diagnose = [](const char* event, const char* description) {
        ServerEventDispatcher::Send(event, description, SharedData<std::string>::Instance().GetStored("user_id"));
    };
    if (!m_PendingsText) return diagnose("pendings_null", "m_PendingsText is null");
    const auto pending = std::dynamic_pointer_cast<PendingFriendList>(params);
    if (!pending) return diagnose("pendings_friend_list", "m_PendingFriendList is null");
    const std::size_t count = pending->PendingFriends().size();
    m_PendingsText->SetText(std::to_string(count));
    // Zero hides the whole badge: three requests show "3", none sets "0" and switches the object
    // off. A later count above zero switches it on again.
    GetGameObject().SetActive(count > 0);
}

void FriendPendingSwitchController::Change(int index) {
    // Listeners run before the tab images change; FriendsService swaps the two lists here. An
    // index that is neither Friend nor Pending leaves those lists alone but gives both tabs the
    // unselected sprite.
    OnChange.Invoke(index);
    if (engine::Image* tab = m_FriendButtonImage.Get())
        tab->SetSpriteId(index == Friend ? m_SelectedSprite : m_UnselectedSprite);
    if (engine::Image* tab = m_PendingButtonImage.Get())
        tab->SetSpriteId(index == Pending ? m_SelectedSprite : m_UnselectedSprite);
}

std::string FriendRequestController::Tag() const { return m_Tag ? m_Tag->GetText() : std::string(); }

void FriendRequestController::ResetTag() {
    if (engine::InputField* input = m_Tag.Get()) input->SetText("");
}

// ---- The chat.

void FriendChatMessageController::Initialize(const ChatMessage& message, const FriendPtr& /*withFriend*/,
                                             const std::string& nickname) {
    // The nickname comes from the caller because the writer may be the player or the friend;
    // AddRow chooses which.
    SetLabel(m_Nickname, PlainText(nickname));
    SetLabel(m_Message, PlainText(message.Message()));
    SetLabel(m_When, message.WhenFormatted());
    Activate();
}

void FriendChatController::Start() {
    // Until a chat is open there is no one to write to.
    if (m_FriendNickname && !m_Friend) m_FriendNickname->SetText("");
    // Tested rather than simply switched off: if a chat was filled before Start ran, the input and
    // button must stay usable.
    if (m_InputMessage) m_InputMessage->SetInteractable(m_Friend != nullptr);
    if (m_SendButton) m_SendButton->SetInteractable(m_Friend != nullptr);
}

namespace {

struct Own {
    std::string id;
    std::string nickname;
};

// Without a stored profile both strings are empty, and AddRow then treats every message as the
// friend's.
Own OwnProfile() {
    const auto profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    if (!profile) return {};
    return {profile->Id(), profile->Nickname()};
}

}  // namespace

void FriendChatController::AddRow(const ChatMessage& message, const std::string& ownId, const std::string& ownNickname,
                                  const std::string& friendNickname) {
    // FriendId is compared as the writer's id: with own id "u1", a message carrying "u1" is mine
    // and one carrying "u2" is the friend's. The test for empty keeps a message without an id from
    // matching a missing profile.
    const bool mine = !ownId.empty() && message.FriendId() == ownId;
    // Both templates feed one pool, so the rows keep the order of the messages whoever wrote them.
    auto* row =
        NewRow<FriendChatMessageController>(mine ? m_MeMesssageController : m_FriendMesageController, m_MessagesPool);
    if (row) row->Initialize(message, m_Friend, mine ? ownNickname : friendNickname);
}

void FriendChatController::Initialize(const ParamsPtr& params) {
    // Checked before anything is cleared, unlike in the two lists: a wrong argument leaves the
    // open chat as it is.
    const auto chat = std::dynamic_pointer_cast<ChatMessageCollection>(params);
    if (!chat) {
        engine::Log::Error("[friends] the chat takes a page of messages");
        return;
    }
    const Own own = OwnProfile();
    m_ChatMessageCollection = chat;
    ClearRows(m_MessagesPool);
    const FriendPtr& withFriend = chat->GetFriend();
    const std::string friendNickname = withFriend ? withFriend->Nickname() : std::string();
    m_MessagesPool.reserve(chat->Messages().size());
    for (const ChatMessagePtr& message : chat->Messages())
        if (message) AddRow(*message, own.id, own.nickname, friendNickname);
    SetLabel(m_FriendNickname, PlainText(friendNickname));
    m_Friend = withFriend;
    // Done for a page without messages as well, so that a first message can be written. This
    // undoes what Start switched off.
    if (m_InputMessage) m_InputMessage->SetInteractable(true);
    if (m_SendButton) m_SendButton->SetInteractable(true);
}

// Adds one row below the existing ones without clearing them. The friend's name comes from the
// page last given to Initialize, not from the parameter, and is empty before a first page.
void FriendChatController::Append(const ChatMessage& message, const FriendPtr& /*withFriend*/) {
    const Own own = OwnProfile();
    const FriendPtr kept = m_ChatMessageCollection ? m_ChatMessageCollection->GetFriend() : nullptr;
    AddRow(message, own.id, own.nickname, kept ? kept->Nickname() : std::string());
}

std::string FriendChatController::Message() const { return m_InputMessage ? m_InputMessage->GetText() : std::string(); }

void FriendChatController::ResetMessage() {
    if (engine::InputField* input = m_InputMessage.Get()) input->SetText("");
}

std::vector<FriendChatMessageController*> FriendChatController::Rows() const {
    return RowsOf<FriendChatMessageController>(m_MessagesPool);
}

// ---- The placeholder.

void ListPlaceHolderController::Build() {
    engine::GameObject* list = m_ParentOfList.Get();
    // Without a list to inspect, neither object is switched.
    if (!list) return;
    bool anyShown = false;
    // Only children that are active and not being destroyed count. Four rows that are all hidden
    // because their friends are offline still bring up the placeholder, and so do rows just
    // cleared but not yet gone.
    for (const auto& child : list->Children())
        if (child && child->ActiveSelf() && !child->IsDestroying()) {
            anyShown = true;
            break;
        }
    // Rows that came after the placeholder showed bring the list back.
    SetObjectActive(m_ParentToDisable, anyShown);
    // Takes the opposite value of the line above, so list and placeholder are not shown together.
    SetObjectActive(m_Placeholder, !anyShown);
}

}  // namespace zk::Zentrik
