// Friends and chat against the local backend with real clients: requests by tag and by user id, the answer of
// the one asked, the friends with who is online, the chat in order, and the pushes of each on the channel of
// the player they concern.
#include <gtest/gtest.h>

#include "FriendNotices.hpp"
#include "SocialFixture.hpp"
#include "engine/Templates.hpp"
#include "social/friends/FriendRepository.hpp"
#include "social/friends/FriendServices.hpp"

namespace {

using socialtest::Player;
using namespace zk::Zentrik;

// A single repository serves all players: ActAs decides whose session its calls use, so every
// block of a test has to switch to the right player first.
class FriendTest : public socialtest::SocialFixture {
protected:
    void SetUp() override {
        SocialFixture::SetUp();
        repository = &services->AddComponent<APIFriendRepository>();
        // The repository sends through this component and has to have it before its first call.
        repository->_request = request;
    }

    std::string TagOf(const Player& player) const { return state->Profile(player.Id())->profile.tag; }

    APIFriendRepository* repository = nullptr;
};

TEST_F(FriendTest, ARequestByTagIsAnsweredByTheOneAskedAndTheChatKeepsItsOrder) {
    Player& ann = NewPlayer("Ann");
    Player& bob = NewPlayer("Bob");
    // Eve takes no part in the friendship. She is there to show what an outsider is refused, and
    // that nothing is pushed to her.
    Player& eve = NewPlayer("Eve");

    ActAs(ann);
    Await(repository->SendRequest(" #" + TagOf(bob) + " "));  // as typed: blanks, a hash, any case
    ASSERT_TRUE(Until([&] { return bob.Count("/friend-request") == 1; }));
    const nlohmann::json pushed = bob.Of("/friend-request")[0];
    EXPECT_EQ(pushed.at("requesterUserId"), ann.Id());
    EXPECT_EQ(pushed.at("requesterNickname"), "Ann");

    ActAs(bob);
    PendingFriendListPtr pending = Await(repository->Pending());
    ASSERT_EQ(pending->PendingFriends().size(), 1u);
    EXPECT_EQ(pending->PendingFriends()[0]->UserId(), ann.Id());
    // The relation id in the push is the same one the list gives, so a request can be answered
    // from either.
    EXPECT_EQ(pending->PendingFriends()[0]->Id(), pushed.at("friendRelationId"));
    // Nobody but the one asked answers a request.
    ActAs(eve);
    // Eve passes the real pending request, so she is refused for who she is and not for an unknown
    // id. Bob's accept of that same request right after shows that her attempt left it pending.
    EXPECT_THROW(Await(repository->Accept(pending->PendingFriends()[0])), std::exception);
    ActAs(bob);
    Await(repository->Accept(pending->PendingFriends()[0]));
    EXPECT_TRUE(Await(repository->Pending())->PendingFriends().empty());

    ActAs(ann);
    FriendListPtr friends = Await(repository->Friends());
    ASSERT_EQ(friends->Friends().size(), 1u);
    const FriendPtr bobAsFriend = friends->Friends()[0];
    EXPECT_EQ(bobAsFriend->UserId(), bob.Id());
    EXPECT_EQ(bobAsFriend->Nickname(), "Bob");
    // Bob counts as online because his channel is open; the next test closes it and sees the
    // opposite.
    EXPECT_TRUE(bobAsFriend->Online());

    // Each send is awaited before the next begins, which fixes the order that is checked further
    // down.
    for (const char* text : {"hi", "how are you", "see you"}) Await(repository->SendMessage(bobAsFriend, text));
    ASSERT_TRUE(Until([&] { return bob.Count("/send-message") == 3; }));
    EXPECT_EQ(bob.Of("/send-message")[0].at("from"), ann.Id());

    ActAs(bob);
    const FriendPtr annAsFriend = Await(repository->Friends())->Friends().at(0);
    Await(repository->SendMessage(annAsFriend, "bye"));
    ChatMessageCollectionPtr chat = Await(repository->Messages(1, annAsFriend));
    // Ann's three messages and Bob's one make 4. Index 0 is the last sent, "bye", and index 3 the
    // first, "hi".
    ASSERT_EQ(chat->Messages().size(), 4u);
    EXPECT_EQ(chat->Messages()[0]->Message(), "bye") << "the newest first";
    // FriendId names the sender of the message, not the other side of the chat: Bob reads his own
    // id on the message he sent.
    EXPECT_EQ(chat->Messages()[0]->FriendId(), bob.Id());
    EXPECT_EQ(chat->Messages()[3]->Message(), "hi");
    EXPECT_EQ(chat->Messages()[3]->FriendId(), ann.Id());
    EXPECT_EQ(Await(repository->LastMessage(annAsFriend))->Message(), "bye");
    EXPECT_TRUE(eve.pushes.empty());

    // Eve is no friend: she reads no chat and sends none.
    ActAs(eve);
    // The friend object comes from Bob's list and is valid for him, so the refusal depends on the
    // session that asks.
    EXPECT_THROW(Await(repository->Messages(1, annAsFriend)), std::exception);
    EXPECT_THROW(Await(repository->SendMessage(annAsFriend, "spam")), std::exception);
}

TEST_F(FriendTest, FriendsHearEachOtherComeOnlineAndGoOffline) {
    Player& ann = NewPlayer("Ann");
    Player& bob = NewPlayer("Bob", false);
    // They become friends while Bob has no channel, so that connecting him afterwards is the
    // change Ann hears about.
    BefriendOverWithoutChannel(ann, bob);
    Connect(bob);
    // Each change comes as two pushes, "/friend-connected" then "/online": both are awaited.
    ASSERT_TRUE(Until([&] {
        // The counts are tested before back(), which must not be called on an empty list. The
        // later wait can leave them out, since both kinds of push have arrived by then.
        return ann.Count("/friend-connected") > 0 && ann.Of("/friend-connected").back().at("online") == true &&
               ann.Count("/online") > 0;
    }));
    EXPECT_EQ(ann.Of("/friend-connected").back().at("userConnected"), bob.Id());
    EXPECT_EQ(ann.Of("/online").back().at("connected"), true);
    bob.channel->Close();
    ASSERT_TRUE(Until([&] {
        return ann.Of("/friend-connected").back().at("online") == false &&
               ann.Of("/online").back().at("connected") == false;
    }));
    ActAs(ann);
    // The friend list is asked as well, because it has to agree with the pushes.
    EXPECT_FALSE(Await(repository->Friends())->Friends().at(0)->Online());
}

// The cases run before the two become friends. The 403 for a message to Bob depends on that, so
// BefriendOver has to stay below the loop.
TEST_F(FriendTest, RefusedRequestsAndMessagesChangeNothing) {
    Player& ann = NewPlayer("Ann");
    Player& bob = NewPlayer("Bob");
    struct Case {
        const char* what;
        std::string path;
        std::vector<std::pair<std::string, std::string>> form;
        int status;
    };
    const std::vector<Case> cases = {
        {"an unknown tag", "/friend/send", {{"tag", "NOSUCHTAG"}}, 404},
        {"itself", "/friend/send-userid", {{"userId", ann.Id()}}, 400},
        {"an unknown user", "/friend/send-userid", {{"userId", "nobody"}}, 404},
        {"a message to no friend", "/friend/send-message", {{"friendId", bob.Id()}, {"message", "hi"}}, 403},
        {"declining a request never made", "/friend/decline", {{"friendRelationId", "r1"}}, 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PostAs(ann, c.path, c.form), c.status);
    }
    BefriendOver(ann, bob);
    EXPECT_EQ(PostAs(ann, "/friend/send-userid", {{"userId", bob.Id()}}), 409) << "already friends";
    // As friends they may write to each other, so these two refusals are about the text alone: one
    // holds nothing but blanks, the other 501 characters.
    EXPECT_EQ(PostAs(ann, "/friend/send-message", {{"friendId", bob.Id()}, {"message", "   "}}), 400);
    EXPECT_EQ(PostAs(ann, "/friend/send-message", {{"friendId", bob.Id()}, {"message", std::string(501, 'x')}}), 400);
    // Asked of the backend directly: none of the refused messages was kept, including the one sent
    // before the friendship.
    EXPECT_TRUE(state->Social().Messages(ann.Id(), bob.Id(), 1, 50).empty());
}

// The chat's path carries the friend's id as one segment, whatever it holds.
TEST_F(FriendTest, TheChatPathEncodesTheFriendsId) {
    Player& ann = NewPlayer("Ann", false);
    ActAs(ann);
    backend.ClearRequests();
    // Unencoded, the slash would split the segment, the question mark would start a query and the
    // hash would cut off the rest. Encoded, "a/b?c#d" becomes "a%2Fb%3Fc%23d" and the page number
    // 2 remains a segment of its own.
    const auto odd = std::make_shared<Friend>("r", "a/b?c#d", "Odd", false);
    EXPECT_THROW(Await(repository->Messages(2, odd)), std::exception);  // not a friend: refused
    const std::vector<localbackend::Request> sent = GameRequests();
    // The refused call still went out, and as the record was cleared just before, it is the only
    // one.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/friend/messages/a%2Fb%3Fc%23d/2");
}

// Works on a bare response without a backend, as the conversion needs nothing but the message.
TEST(ChatMessageTest, TheSenderAndTheTimeReadAsTheAnswerGivesThem) {
    MessageHttpResponse message;
    message.from.id = "id-1";
    message.from.userId = "   ";
    message.message = "hello";
    message.when = "0";
    EXPECT_EQ(ChatMessageFromResponse(message)->FriendId(), "id-1") << "a blank user id falls back to the id";
    message.from.userId = " u-2";
    // Blanks only matter for deciding whether there is a user id. When there is one, it is passed
    // on as it came, with its leading blank.
    EXPECT_EQ(ChatMessageFromResponse(message)->FriendId(), " u-2") << "the untrimmed user id";
    message.when = "12x";
    // The time has to be a number from end to end: "12x" throws instead of being read as 12.
    EXPECT_THROW(ChatMessageFromResponse(message), std::exception);
}

}  // namespace

namespace {

using socialtest::Player;
using namespace zk::Zentrik;

// The friends screen's services over the real repository.
class FriendScreenTest : public socialtest::SocialFixture {
protected:
    void SetUp() override {
        SocialFixture::SetUp();
        repository = &services->AddComponent<APIFriendRepository>();
        repository->_request = request;
        injector = &services->AddComponent<zk::DependencyInjector>();
        // Each use case is registered before any service is added, so the services find them
        // through the injector when they start.
        Wire<PendingFriendsFinder>();
        Wire<PendingFriendAccepter>();
        Wire<PendingFriendDecliner>();
        Wire<ChatMessagesFinder>();
        Wire<ChatMessageSender>();
        Wire<FriendRequestSender>();
    }
    void TearDown() override {
        ReceiveMessageService::SelectedFriend = nullptr;
        SocialFixture::TearDown();
    }

    template <typename UseCase>
    void Wire() {
        // The use case is a component of the services object and the injector only holds a pointer
        // to it, so destroying that object takes both away.
        auto& useCase = services->AddComponent<UseCase>();
        useCase.m_FriendRepository = repository;
        injector->m_Injections.emplace_back(&useCase);
    }

    // A row template: an inactive object made from a template, with a label (and the components asked for; a
    // chat row shows its text on that label).
    template <typename... Components>
    engine::GameObject* Template(engine::GameObject& parent) {
        engine::InstantiateOptions options;
        options.parent = &parent;
        options.active = false;
        return engine::Templates::InstantiateFrom(
            "Row",
            [](engine::GameObject& root) {
                auto& label = root.AddComponent<engine::Text>("");
                (root.AddComponent<Components>(), ...);
                // Linked inside the builder, so that each row made from the template points to its
                // own label and not to that of the original.
                if (auto* message = root.GetComponent<FriendChatMessageController>()) message->m_Message = &label;
            },
            options);
    }

    APIFriendRepository* repository = nullptr;
    zk::DependencyInjector* injector = nullptr;
    socialtest::NoticeLog notices;
};

TEST_F(FriendScreenTest, AChatMessageLeavesTheInputOnlyOnceSent) {
    Player& ann = NewPlayer("Ann", false);
    Player& bob = NewPlayer("Bob", false);
    Player& eve = NewPlayer("Eve", false);
    BefriendOverWithoutChannel(ann, bob);
    ActAs(ann);
    engine::GameObject& screen = scene->CreateGameObject("Chat");
    auto& chat = screen.AddComponent<FriendChatController>();
    chat.m_InputMessage = &screen.AddComponent<engine::InputField>();
    // One template stands for both the player's and the friend's rows, since only the text of a
    // row is checked here.
    chat.m_MeMesssageController = chat.m_FriendMesageController = Template<FriendChatMessageController>(screen);
    auto& friends = services->AddComponent<FriendsService>();
    friends.m_DependencyInjector = injector;
    friends.m_FriendChatController = &chat;
    auto& sender = services->AddComponent<SendMessageService>();
    sender.m_DependencyInjector = injector;

    chat.m_Friend = std::make_shared<Friend>("", eve.Id(), "Eve", false);  // no friend: refused
    chat.m_InputMessage->SetText("hello there");
    // The text is not typed again for the second send below, so that one proves that what was left
    // after the refusal can be sent as it is.
    sender.Send(&chat);
    ASSERT_TRUE(Until([&] { return !notices.empty(); }));
    EXPECT_EQ(notices.back().title, "Error");
    EXPECT_EQ(chat.Message(), "hello there") << "a refused message stays for another try";

    chat.m_Friend = std::make_shared<Friend>("", bob.Id(), "Bob", false);
    sender.Send(&chat);
    ASSERT_TRUE(Until([&] { return chat.Rows().size() == 1; })) << "the chat reloads once sent";
    EXPECT_EQ(chat.Message(), "");
    EXPECT_EQ(chat.Rows()[0]->m_Message->GetText(), "hello there");
    // The static selection has followed the chat to Bob and is not left on Eve, whose message was
    // refused.
    EXPECT_EQ(ReceiveMessageService::SelectedFriend->UserId(), bob.Id());
}

// Accepting and reading again are two requests, and the second only gives the right list if it
// follows the first one's answer.
TEST_F(FriendScreenTest, TheRequestsAreReadAgainOnlyOnceTheAcceptIsAnswered) {
    Player& ann = NewPlayer("Ann", false);
    Player& bob = NewPlayer("Bob", false);
    ASSERT_EQ(PostAs(ann, "/friend/send-userid", {{"userId", bob.Id()}}), 200);
    ActAs(bob);
    // A slow accept: a reload started with it would still find the request.
    auto state = this->state;
    // The scripted route makes the real friendship before it answers, so the list read afterwards
    // comes back empty. The 300 ms leave room for a reload sent too early to be seen.
    backend.Script("POST", "/friend/accept", localbackend::Handler([state](const localbackend::Request& r) {
                       state->Social().AcceptRequest(r.form.at("friendRelationId"));
                       return localbackend::Response::Json(200, R"({"statusCode":200,"success":true,"message":""})");
                   }),
                   std::chrono::milliseconds(300));
    engine::GameObject& screen = scene->CreateGameObject("Pending");
    auto& list = screen.AddComponent<PendingListController>();
    list.m_PendingItem = Template<PendingItemController>(screen);
    auto& friends = services->AddComponent<FriendsService>();
    friends.m_DependencyInjector = injector;
    friends.m_PendingListController = &list;
    auto& accept = services->AddComponent<AcceptFriendRequestService>();
    accept.m_DependencyInjector = injector;
    accept.m_FriendsService = &friends;
    // The first read of the requests has to be over before the record is cleared, or it would
    // count as one of the two expected below.
    ASSERT_TRUE(Until([&] { return list.Items().size() == 1; }));
    backend.ClearRequests();
    accept.Accept(list.Items()[0]);
    ASSERT_TRUE(Until([&] {
        // Exactly two requests are expected. A further reload would take the count past 2 and the
        // wait would fail.
        return state->Social().AreFriends(ann.Id(), bob.Id()) && GameRequests().size() == 2 && list.Items().empty();
    }));
    // The order is the point of the test: the accept goes first and the read second.
    EXPECT_EQ(GameRequests()[0].path, "/friend/accept");
    EXPECT_EQ(GameRequests()[1].path, "/friend/requests");
}

// A notice can stay up longer than the services that were there when it was raised, so its button
// has to look for the accepter at the moment it is pressed.
TEST_F(FriendScreenTest, ARequestNoticeAcceptsThroughTheScenesLoadedWhenPressed) {
    Player& ann = NewPlayer("Ann", false);
    Player& bob = NewPlayer("Bob", false);
    ASSERT_EQ(PostAs(ann, "/friend/send-userid", {{"userId", bob.Id()}}), 200);
    const std::string relation = state->Social().IncomingRequests(bob.Id()).at(0).id;
    ActAs(bob);
    // The notice's own scene goes before the button is pressed.
    engine::GameObject& popup = scene->CreateGameObject("Popup");
    auto& notice = popup.AddComponent<NotificationOnFriendRequest>();
    notice.m_DependencyInjector = injector;
    // Called directly, without a push, so the notice depends only on the ids and the nickname
    // given here.
    notice.OnFriendRequest(relation, ann.Id(), "<b>Ann</b>");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Friend request");
    EXPECT_EQ(notices[0].message.find("<b>"), std::string::npos) << "another player's markup shows as text";
    // The injector given to the notice goes with this object. An action that had kept hold of it
    // would have nothing left to call. The frames after it let the destruction take effect.
    engine::Destroy(services);
    Frames(2);
    // The new services are not handed to the notice, so they can only be found by searching what
    // is loaded. The accepter is the one use case the action needs.
    services = &scene->CreateGameObject("OtherServices");
    auto& request2 = services->AddComponent<zk::APIRequest>();
    auto& repository2 = services->AddComponent<APIFriendRepository>();
    repository2._request = &request2;
    auto& injector2 = services->AddComponent<zk::DependencyInjector>();
    auto& accepter = services->AddComponent<PendingFriendAccepter>();
    accepter.m_FriendRepository = &repository2;
    injector2.m_Injections.emplace_back(&accepter);
    // The action takes an argument of any type, and an empty one is enough: the relation to accept
    // was fixed when the notice was raised.
    notices[0].action->Action()(std::any());
    ASSERT_TRUE(Until([&] { return state->Social().AreFriends(ann.Id(), bob.Id()); }));
}

}  // namespace
