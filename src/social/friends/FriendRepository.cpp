/*
 * Carries out the friend and chat operations over HTTP, or answers them from five built-in names
 * with no network. On the HTTP side the repository methods are thin: each hands a copy of its
 * request reference and its arguments to a free coroutine, which awaits the client and, for reads,
 * maps the wire answer into records. The running task therefore does not depend on the repository
 * object. The demo side returns finished tasks and keeps no state, so its writes leave later reads
 * unchanged. The use cases at the end reach either one through the common base.
 */
#include "social/friends/FriendRepository.hpp"

#include <array>
#include <charconv>
#include <stdexcept>

#include "backend/RepositorySupport.hpp"
#include "engine/Log.hpp"

namespace zk::Zentrik {

namespace {

constexpr const char* kRequestField = "APIFriendRepository._request";

// from_chars takes no leading blanks or plus sign and reports overflow, and the end check refuses
// trailing text. "1700000000" parses; "12a", "" and "3000000000" (above the int32 range) throw.
std::int32_t ParseWhen(const std::string& when) {
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(when.data(), when.data() + when.size(), value);
    if (when.empty() || error != std::errc() || end != when.data() + when.size())
        throw std::runtime_error("[friends] a message's time is not a whole number: \"" + when + "\"");
    return value;
}

// An empty string counts as blank too, since the search then finds nothing.
bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// The returned reference borrows from the caller's pointer. The read coroutines call this in their
// own bodies, so a null friend surfaces through the task, before any request is sent.
template <typename T>
const T& Required(const std::shared_ptr<T>& value, const char* what) {
    if (!value) throw std::invalid_argument(std::string("[friends] no ") + what);
    return *value;
}

// The parameters are taken by value so that they live in the coroutine frame while it is
// suspended; references to a caller's locals could dangle by then. The answer's content is
// dropped, and only a failure of the await reaches the caller.
engine::Task<void> Post(engine::Ref<APIRequest> request, std::string path, engine::WebForm form) {
    APIRequest& client = RequireReference(request, kRequestField);
    engine::Task<std::shared_ptr<APIResponse>> pending = client.Post<APIResponse>(path, std::move(form));
    co_await pending;
}

// A plain function, not a coroutine: the initializer list's backing array dies with the caller's
// full expression, so it has to be read before returning. Fields are added in the order listed.
engine::WebForm Form(std::initializer_list<std::pair<const char*, std::string>> fields) {
    engine::WebForm form;
    for (const auto& [name, value] : fields) form.AddField(name, value);
    return form;
}

// A request sent by tag or by id: the answer is only logged.
engine::Task<void> PostRequest(engine::Ref<APIRequest> request, std::string path, engine::WebForm form) {
    APIRequest& client = RequireReference(request, kRequestField);
    engine::Task<std::shared_ptr<ErrorResponse>> pending = client.Post<ErrorResponse>(path, std::move(form));
    std::shared_ptr<ErrorResponse> answer = co_await pending;
    // A null answer ends the task normally with nothing logged. The statusCode below is logged
    // too, without being turned into an exception.
    if (!answer) co_return;
    engine::Log::Info("[friends] " + path + " statusCode " + std::to_string(answer->statusCode));
    engine::Log::Info("[friends] " + path + " message " + answer->message);
    engine::Log::Info("[friends] " + path + " error " + answer->data.error.value_or(""));
}

engine::Task<FriendListPtr> ReadFriends(engine::Ref<APIRequest> request) {
    APIRequest& client = RequireReference(request, kRequestField);
    engine::Task<std::shared_ptr<FriendListHttpResponse>> pending =
        client.Get<FriendListHttpResponse>("/friend/accepted");
    std::shared_ptr<FriendListHttpResponse> answer = co_await pending;
    std::vector<FriendPtr> friends;
    // A null answer gives an empty list, so the result itself is never null. For an accepted
    // relation the other player is read from the friend_ side of the record.
    if (answer)
        for (const FriendHttpResponse& f : answer->data.friends)
            friends.push_back(std::make_shared<Friend>(f.friendRelationId, f.friend_, f.friendNickname, f.online));
    co_return std::make_shared<FriendList>(std::move(friends));
}

engine::Task<PendingFriendListPtr> ReadPending(engine::Ref<APIRequest> request) {
    APIRequest& client = RequireReference(request, kRequestField);
    engine::Task<std::shared_ptr<FriendRequestsHttpResponse>> pending =
        client.Get<FriendRequestsHttpResponse>("/friend/requests");
    std::shared_ptr<FriendRequestsHttpResponse> answer = co_await pending;
    std::vector<PendingFriendPtr> requests;
    // Here the other player is on the user side, the one who asked: a record with user "7" and
    // friend_ "3" becomes a pending entry for "7".
    if (answer)
        for (const FriendHttpResponse& f : answer->data.requests)
            requests.push_back(std::make_shared<PendingFriend>(f.friendRelationId, f.user, f.userNickname));
    co_return std::make_shared<PendingFriendList>(std::move(requests));
}

engine::Task<std::vector<ChatMessagePtr>> ReadMessages(engine::Ref<APIRequest> request, std::string friendUserId,
                                                       std::int32_t page) {
    APIRequest& client = RequireReference(request, kRequestField);
    // User id "42" and page 1 give "/friend/messages/42/1". The page number goes out unchecked.
    const std::string path = "/friend/messages/" + EncodeSegment(friendUserId) + "/" + std::to_string(page);
    engine::Task<std::shared_ptr<MessagesHttpResponse>> pending = client.Get<MessagesHttpResponse>(path);
    std::shared_ptr<MessagesHttpResponse> answer = co_await pending;
    std::vector<ChatMessagePtr> messages;
    // Messages keep the order of the answer, which ReadLast relies on. One message with an
    // unreadable time throws and fails the whole page.
    if (answer)
        for (const MessageHttpResponse& message : answer->data.messages)
            messages.push_back(ChatMessageFromResponse(message));
    co_return messages;
}

// There is no separate call for the last message: page 1 is fetched whole and its first entry
// taken, which is right only while the backend answers newest first.
engine::Task<ChatMessagePtr> ReadLast(engine::Ref<APIRequest> request, FriendPtr withFriend) {
    const std::string userId = Required(withFriend, "friend").UserId();
    engine::Task<std::vector<ChatMessagePtr>> pending = ReadMessages(std::move(request), userId, 1);
    std::vector<ChatMessagePtr> messages = co_await pending;
    // An empty chat yields a placeholder instead of null, so callers can use the result without a
    // check; time 0 with empty text marks it.
    if (messages.empty()) co_return std::make_shared<ChatMessage>(userId, "", 0);
    co_return messages.front();
}

engine::Task<ChatMessageCollectionPtr> ReadPage(engine::Ref<APIRequest> request, std::int32_t page,
                                                FriendPtr withFriend) {
    const std::string userId = Required(withFriend, "friend").UserId();
    engine::Task<std::vector<ChatMessagePtr>> pending = ReadMessages(std::move(request), userId, page);
    std::vector<ChatMessagePtr> messages = co_await pending;
    // The friend is moved only here, after its last use, so the collection shares the very object
    // the caller passed.
    co_return std::make_shared<ChatMessageCollection>(std::move(messages), std::move(withFriend));
}

}  // namespace

ChatMessagePtr ChatMessageFromResponse(const MessageHttpResponse& message) {
    // With userId "  " and id "9" the sender is "9". If both are blank, from.id is still used as
    // it stands.
    const std::string& sender = Blank(message.from.userId) ? message.from.id : message.from.userId;
    return std::make_shared<ChatMessage>(sender, message.message, ParseWhen(message.when));
}

engine::Task<FriendListPtr> APIFriendRepository::Friends() { return ReadFriends(_request); }
engine::Task<PendingFriendListPtr> APIFriendRepository::Pending() { return ReadPending(_request); }

// A null request does not throw, unlike a null friend in the chat reads: an empty friendRelationId
// is posted and the backend decides.
engine::Task<void> APIFriendRepository::Accept(PendingFriendPtr m_Pending) {
    const std::string id = m_Pending ? m_Pending->Id() : std::string();
    return Post(_request, "/friend/accept", Form({{"friendRelationId", id}}));
}

engine::Task<void> APIFriendRepository::Decline(PendingFriendPtr m_Pending) {
    const std::string id = m_Pending ? m_Pending->Id() : std::string();
    return Post(_request, "/friend/decline", Form({{"friendRelationId", id}}));
}

// The null check waits until ReadLast runs, so this method itself does not test the friend.
engine::Task<ChatMessagePtr> APIFriendRepository::LastMessage(FriendPtr m_Friend) {
    return ReadLast(_request, std::move(m_Friend));
}

engine::Task<ChatMessageCollectionPtr> APIFriendRepository::Messages(std::int32_t m_Page, FriendPtr m_Friend) {
    return ReadPage(_request, m_Page, std::move(m_Friend));
}

// The form's friendId carries the friend's user id, not the relation id. A null friend posts it
// empty, and the text is sent untrimmed.
engine::Task<void> APIFriendRepository::SendMessage(FriendPtr m_Friend, std::string m_Message) {
    const std::string id = m_Friend ? m_Friend->UserId() : std::string();
    return Post(_request, "/friend/send-message", Form({{"friendId", id}, {"message", std::move(m_Message)}}));
}

engine::Task<void> APIFriendRepository::SendRequest(std::string m_FriendTag) {
    return PostRequest(_request, "/friend/send", Form({{"tag", std::move(m_FriendTag)}}));
}

engine::Task<void> APIFriendRepository::SendRequestUserId(std::string m_UserId) {
    return PostRequest(_request, "/friend/send-userid", Form({{"userId", std::move(m_UserId)}}));
}

// ---- The demo players.

namespace {

// The array's size drives the demo loops and a name's position gives its id, so reordering the
// names changes who owns which id.
constexpr std::array<const char*, 5> kDemoNames = {"Ana", "Bruno", "Carla", "Diego", "Elena"};

// Ids start at 1: index 0 gives "1" and index 4 gives "5".
std::string DemoId(std::size_t i) { return std::to_string(i + 1); }

}  // namespace

engine::Task<FriendListPtr> MemoryFriendRepository::Friends() {
    std::vector<FriendPtr> friends;
    for (std::size_t i = 0; i < kDemoNames.size(); ++i)
        friends.push_back(std::make_shared<Friend>("", DemoId(i), kDemoNames[i], false));
    return engine::Task<FriendListPtr>::FromResult(std::make_shared<FriendList>(std::move(friends)));
}

// The same five players as in Friends(), also with empty relation ids. Accepting or declining one
// does not remove it from here.
engine::Task<PendingFriendListPtr> MemoryFriendRepository::Pending() {
    std::vector<PendingFriendPtr> pending;
    for (std::size_t i = 0; i < kDemoNames.size(); ++i)
        pending.push_back(std::make_shared<PendingFriend>("", DemoId(i), kDemoNames[i]));
    return engine::Task<PendingFriendListPtr>::FromResult(std::make_shared<PendingFriendList>(std::move(pending)));
}

engine::Task<void> MemoryFriendRepository::Accept(PendingFriendPtr) { return engine::Task<void>::CompletedTask(); }
engine::Task<void> MemoryFriendRepository::Decline(PendingFriendPtr) { return engine::Task<void>::CompletedTask(); }

engine::Task<ChatMessagePtr> MemoryFriendRepository::LastMessage(FriendPtr) {
    // The literal "5" must match DemoId(4), the id of the name at index 4. The same message comes
    // back for every friend.
    return engine::Task<ChatMessagePtr>::FromResult(std::make_shared<ChatMessage>("5", kDemoNames[4], 0));
}

engine::Task<ChatMessageCollectionPtr> MemoryFriendRepository::Messages(std::int32_t, FriendPtr m_Friend) {
    std::vector<ChatMessagePtr> messages;
    // Ids are distinct, so at most one message results: friend "3" gets the single text "Carla". A
    // null or unknown friend gets an empty page. The page number is ignored, so page 2 repeats
    // page 1.
    for (std::size_t i = 0; i < kDemoNames.size(); ++i)
        if (m_Friend && m_Friend->UserId() == DemoId(i))
            messages.push_back(std::make_shared<ChatMessage>(DemoId(i), kDemoNames[i], 0));
    return engine::Task<ChatMessageCollectionPtr>::FromResult(
        std::make_shared<ChatMessageCollection>(std::move(messages), std::move(m_Friend)));
}

engine::Task<void> MemoryFriendRepository::SendMessage(FriendPtr, std::string) {
    return engine::Task<void>::CompletedTask();
}
engine::Task<void> MemoryFriendRepository::SendRequest(std::string) { return engine::Task<void>::CompletedTask(); }
engine::Task<void> MemoryFriendRepository::SendRequestUserId(std::string) {
    return engine::Task<void>::CompletedTask();
}

// ---- Use cases: the repository's task unchanged.

#define ZK_FRIEND_FORWARD(UseCase, Call) \
    ForwardTo(m_FriendRepository, #UseCase ".m_FriendRepository", [&](FriendRepository& r) { return r.Call; })

// The macro builds the field name by joining literals, here "FriendsFinder.m_FriendRepository".
// Its lambda captures by reference, so ForwardTo has to run it before returning, while the
// parameters still exist.
engine::Task<FriendListPtr> FriendsFinder::Execute() { return ZK_FRIEND_FORWARD(FriendsFinder, Friends()); }
engine::Task<PendingFriendListPtr> PendingFriendsFinder::Execute() {
    return ZK_FRIEND_FORWARD(PendingFriendsFinder, Pending());
}
// The move sits inside the lambda, so the argument is given up only when the repository is
// actually called.
engine::Task<void> PendingFriendAccepter::Execute(PendingFriendPtr m_Pending) {
    return ZK_FRIEND_FORWARD(PendingFriendAccepter, Accept(std::move(m_Pending)));
}
engine::Task<void> PendingFriendDecliner::Execute(PendingFriendPtr m_Pending) {
    return ZK_FRIEND_FORWARD(PendingFriendDecliner, Decline(std::move(m_Pending)));
}
engine::Task<ChatMessagePtr> LastChatMessageFinder::Execute(FriendPtr m_Friend) {
    return ZK_FRIEND_FORWARD(LastChatMessageFinder, LastMessage(std::move(m_Friend)));
}
// The comma between the two arguments is inside the call's parentheses, so the preprocessor still
// sees one macro argument.
engine::Task<ChatMessageCollectionPtr> ChatMessagesFinder::Execute(std::int32_t m_Page, FriendPtr m_Friend) {
    return ZK_FRIEND_FORWARD(ChatMessagesFinder, Messages(m_Page, std::move(m_Friend)));
}
engine::Task<void> ChatMessageSender::Execute(FriendPtr m_Friend, std::string m_Message) {
    return ZK_FRIEND_FORWARD(ChatMessageSender, SendMessage(std::move(m_Friend), std::move(m_Message)));
}
engine::Task<void> FriendRequestSender::Execute(std::string m_Tag) {
    return ZK_FRIEND_FORWARD(FriendRequestSender, SendRequest(std::move(m_Tag)));
}
engine::Task<void> FriendUserIdRequestSender::Execute(std::string m_UserId) {
    return ZK_FRIEND_FORWARD(FriendUserIdRequestSender, SendRequestUserId(std::move(m_UserId)));
}

#undef ZK_FRIEND_FORWARD

}  // namespace zk::Zentrik
