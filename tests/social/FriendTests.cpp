// Friends and chat against the local backend with real clients: requests by tag and by user id, the answer of
// the one asked, the friends with who is online, the chat in order, and the pushes of each on the channel of
// the player they concern.
#include <gtest/gtest.h>

#include "SocialFixture.hpp"
#include "social/friends/FriendRepository.hpp"

namespace {

using socialtest::Player;
using namespace zk::Zentrik;

class FriendTest : public socialtest::SocialFixture {
protected:
    void SetUp() override {
        SocialFixture::SetUp();
        repository = &services->AddComponent<APIFriendRepository>();
        repository->_request = request;
    }

    std::string TagOf(const Player& player) const { return state->Profile(player.Id())->profile.tag; }

    APIFriendRepository* repository = nullptr;
};

TEST_F(FriendTest, ARequestByTagIsAnsweredByTheOneAskedAndTheChatKeepsItsOrder) {
    Player& ann = NewPlayer("Ann");
    Player& bob = NewPlayer("Bob");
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
    EXPECT_EQ(pending->PendingFriends()[0]->Id(), pushed.at("friendRelationId"));
    // Nobody but the one asked answers a request.
    ActAs(eve);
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
    EXPECT_TRUE(bobAsFriend->Online());

    for (const char* text : {"hi", "how are you", "see you"}) Await(repository->SendMessage(bobAsFriend, text));
    ASSERT_TRUE(Until([&] { return bob.Count("/send-message") == 3; }));
    EXPECT_EQ(bob.Of("/send-message")[0].at("from"), ann.Id());

    ActAs(bob);
    const FriendPtr annAsFriend = Await(repository->Friends())->Friends().at(0);
    Await(repository->SendMessage(annAsFriend, "bye"));
    ChatMessageCollectionPtr chat = Await(repository->Messages(1, annAsFriend));
    ASSERT_EQ(chat->Messages().size(), 4u);
    EXPECT_EQ(chat->Messages()[0]->Message(), "bye") << "the newest first";
    EXPECT_EQ(chat->Messages()[0]->FriendId(), bob.Id());
    EXPECT_EQ(chat->Messages()[3]->Message(), "hi");
    EXPECT_EQ(chat->Messages()[3]->FriendId(), ann.Id());
    EXPECT_EQ(Await(repository->LastMessage(annAsFriend))->Message(), "bye");
    EXPECT_TRUE(eve.pushes.empty());

    // Eve is no friend: she reads no chat and sends none.
    ActAs(eve);
    EXPECT_THROW(Await(repository->Messages(1, annAsFriend)), std::exception);
    EXPECT_THROW(Await(repository->SendMessage(annAsFriend, "spam")), std::exception);
}

TEST_F(FriendTest, FriendsHearEachOtherComeOnlineAndGoOffline) {
    Player& ann = NewPlayer("Ann");
    Player& bob = NewPlayer("Bob", false);
    BefriendOverWithoutChannel(ann, bob);
    Connect(bob);
    ASSERT_TRUE(Until(
        [&] { return ann.Count("/friend-connected") > 0 && ann.Of("/friend-connected").back().at("online") == true; }));
    EXPECT_EQ(ann.Of("/friend-connected").back().at("userConnected"), bob.Id());
    EXPECT_EQ(ann.Of("/online").back().at("connected"), true);
    bob.channel->Close();
    ASSERT_TRUE(Until([&] { return ann.Of("/friend-connected").back().at("online") == false; }));
    ActAs(ann);
    EXPECT_FALSE(Await(repository->Friends())->Friends().at(0)->Online());
}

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
    EXPECT_EQ(PostAs(ann, "/friend/send-message", {{"friendId", bob.Id()}, {"message", "   "}}), 400);
    EXPECT_EQ(PostAs(ann, "/friend/send-message", {{"friendId", bob.Id()}, {"message", std::string(501, 'x')}}), 400);
    EXPECT_TRUE(state->Social().Messages(ann.Id(), bob.Id(), 1, 50).empty());
}

// The chat's path carries the friend's id as one segment, whatever it holds.
TEST_F(FriendTest, TheChatPathEncodesTheFriendsId) {
    Player& ann = NewPlayer("Ann", false);
    ActAs(ann);
    backend.ClearRequests();
    const auto odd = std::make_shared<Friend>("r", "a/b?c#d", "Odd", false);
    EXPECT_THROW(Await(repository->Messages(2, odd)), std::exception);  // not a friend: refused
    const std::vector<localbackend::Request> sent = GameRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/friend/messages/a%2Fb%3Fc%23d/2");
}

TEST(ChatMessageTest, TheSenderAndTheTimeReadAsTheAnswerGivesThem) {
    MessageHttpResponse message;
    message.from.id = "id-1";
    message.from.userId = "   ";
    message.message = "hello";
    message.when = "0";
    EXPECT_EQ(ChatMessageFromResponse(message)->FriendId(), "id-1") << "a blank user id falls back to the id";
    message.from.userId = " u-2";
    EXPECT_EQ(ChatMessageFromResponse(message)->FriendId(), " u-2") << "the untrimmed user id";
    message.when = "12x";
    EXPECT_THROW(ChatMessageFromResponse(message), std::exception);
}

}  // namespace
