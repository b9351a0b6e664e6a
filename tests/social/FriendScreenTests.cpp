// The lobby's friends pop-up as "Main" builds it, for a player whose push channel is the client's own
// (WSClient), against the local backend and another player acting over REST: a request arriving with its
// badge and notice, its accept from the requests tab, the new friend in the list, the chat both ways with the
// pushes reloading it, and a request by tag that stays in its input until it went.
#include <gtest/gtest.h>

#include <cctype>

#include "FriendNotices.hpp"
#include "SocialFixture.hpp"
#include "backend/WSClient.hpp"
#include "content/scenes/FriendsScreen.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/json/JsonWriter.hpp"
#include "engine/net/WebRequest.hpp"
#include "social/friends/FriendServices.hpp"

namespace {

using socialtest::Player;
using namespace zk::Zentrik;

class FriendsPopupTest : public socialtest::SocialFixture {
protected:
    void TearDown() override {
        // The selected friend is static and would otherwise carry over into the next test.
        ReceiveMessageService::SelectedFriend = nullptr;
        SocialFixture::TearDown();
    }

    // The lobby of `me` with the friends pop-up, its channel connected through WSClient.
    void OpenLobby(Player& me) {
        // The canvas is set inside this callback, and At uses it without a check, so no path
        // helper may run before OpenLobby.
        client = &OpenLobbyOf(me, [this](engine::Scene& lobby) {
            engine::GameObject& wiring = lobby.CreateGameObject("LobbyServices");
            wiring.AddComponent<zk::APIRequest>();
            auto& injector = wiring.AddComponent<zk::DependencyInjector>();
            canvas = &content::parts::Screen(lobby);
            content::BuildFriendsScreen(*canvas, wiring, injector);
        });
    }

    engine::GameObject* At(const std::string& path) const {
        engine::Transform* found = canvas->GetTransform().Find(path);
        return found ? &found->GetGameObject() : nullptr;
    }
    template <typename T>
    T* Get(const std::string& path) const {
        engine::GameObject* object = At(path);
        return object ? object->GetComponent<T>() : nullptr;
    }
    bool Shown(const std::string& path) const {
        engine::GameObject* object = At(path);
        // The whole chain of parents has to be active: a row that is on itself but sits in a
        // closed tab does not count as shown.
        return object && object->ActiveInHierarchy();
    }
    std::string TextAt(const std::string& path) const {
        auto* text = Get<engine::Text>(path);
        return text ? text->GetText() : "<none>";
    }
    void Click(const std::string& path) {
        auto* button = Get<engine::Button>(path);
        // A failed assertion ends only this helper. The test records the failure and goes on with
        // its next line.
        ASSERT_TRUE(button) << path;
        ASSERT_TRUE(button->Click()) << path << " is not clickable";
    }
    void Type(const std::string& path, const std::string& text) {
        auto* input = Get<engine::InputField>(path);
        ASSERT_TRUE(input) << path;
        input->SetText(text);
    }
    std::vector<FriendChatMessageController*> ChatRows() const {
        auto* chat = Get<FriendChatController>("FriendsPopup/Chat");
        // With no chat object the list is empty, so waiting for a number of rows simply goes on.
        return chat ? chat->Rows() : std::vector<FriendChatMessageController*>{};
    }
    // A POST of another player, with its own session: the client's cookie stays the lobby's, so the lobby's
    // own reads never go out as that player. The answer's statusCode.
    int PostOf(const Player& player, const std::string& path,
               const std::vector<std::pair<std::string, std::string>>& fields) {
        engine::WebForm form;
        for (const auto& [name, value] : fields) form.AddField(name, value);
        auto post = engine::WebRequest::Post(backend.BaseUrl() + path, form);
        post->SetRequestHeader("cookie", "session=" + player.tokens.session);
        post->SendWebRequest();
        EXPECT_TRUE(Until([&] { return post->IsDone(); }));
        // Exceptions are switched off for the parse: text that is not JSON gives a value that is
        // no object, and the result is 0, which no expected status matches.
        const nlohmann::json answer = nlohmann::json::parse(post->Text(), nullptr, false);
        return answer.is_object() ? answer.value("statusCode", 0) : 0;
    }
    std::string TagOf(const Player& player) const { return state->Profile(player.Id())->profile.tag; }

    zk::WSClient* client = nullptr;
    engine::GameObject* canvas = nullptr;
    socialtest::NoticeLog notices;
};

TEST_F(FriendsPopupTest, ARequestIsAcceptedFromItsTabAndTheFriendsChatBothWays) {
    Player& ann = NewPlayer("Ann");
    // The second argument keeps the fixture from opening a channel for this player, because the
    // lobby's own client connects it. Ann keeps hers and can be asked what was pushed to her.
    Player& me = NewPlayer("Me", false);
    OpenLobby(me);
    Click("Friends");
    ASSERT_TRUE(Until([&] { return Shown("FriendsPopup/FriendList/Empty"); })) << "no friends yet";
    EXPECT_FALSE(Shown("Friends/Requests")) << "no request: no badge";
    EXPECT_FALSE(Shown("FriendsPopup/Requests"));
    std::string ownTag = TagOf(me);
    // The label shows the tag in capitals behind a hash. The cast to unsigned char is needed
    // because toupper is undefined for negative char values.
    for (char& c : ownTag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(Until([&] { return TextAt("FriendsPopup/MyTag") == "#" + ownTag; })) << "the player's own tag";

    ASSERT_EQ(PostOf(ann, "/friend/send", {{"tag", TagOf(me)}}), 200);
    ASSERT_TRUE(Until([&] { return Shown("Friends/Requests"); })) << "the push reaches the badge";
    EXPECT_EQ(TextAt("Friends/Requests"), "1");
    // Only the badge is awaited, so the notice has to be there by the time the badge shows.
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().title, "Friend request");
    EXPECT_EQ(notices.back().message, "Ann has send you a friend request");

    Click("FriendsPopup/Tabs/Requests");
    EXPECT_TRUE(Shown("FriendsPopup/Requests"));
    EXPECT_FALSE(Shown("FriendsPopup/FriendList"));
    EXPECT_EQ(Get<engine::Image>("FriendsPopup/Tabs/Requests")->SpriteId(), "tab_active");
    EXPECT_EQ(Get<engine::Image>("FriendsPopup/Tabs/Friends")->SpriteId(), "tab_inactive");
    ASSERT_TRUE(Shown("FriendsPopup/Requests/Rows/Request 1"));
    EXPECT_EQ(TextAt("FriendsPopup/Requests/Rows/Request 1/Nickname"), "Ann");
    Click("FriendsPopup/Requests/Rows/Request 1/Accept");
    // Both the emptied tab and the vanished badge are awaited, as the two are separate objects fed
    // by the same requests.
    ASSERT_TRUE(Until([&] { return Shown("FriendsPopup/Requests/Empty") && !Shown("Friends/Requests"); }))
        << "the requests read again once the accept was answered";
    EXPECT_TRUE(state->Social().AreFriends(ann.Id(), me.Id()));

    Click("FriendsPopup/Tabs/Friends");
    ASSERT_TRUE(Until([&] { return Shown("FriendsPopup/FriendList/Rows/Friend 1"); }))
        << "the backend's push on the accept reloads the friend list";
    EXPECT_FALSE(Shown("FriendsPopup/FriendList/Empty"));
    EXPECT_EQ(TextAt("FriendsPopup/FriendList/Rows/Friend 1/Nickname"), "Ann");
    EXPECT_EQ(TextAt("FriendsPopup/FriendList/Rows/Friend 1/Status"), "Online");

    // Sent before the chat is opened, so the first row comes from opening it and not from a push
    // into an open chat.
    ASSERT_EQ(PostOf(ann, "/friend/send-message", {{"friendId", me.Id()}, {"message", "hi <b>you</b>"}}), 200);
    EXPECT_FALSE(Get<engine::Button>("FriendsPopup/Chat/Send")->Interactable()) << "no chat open: nothing to send";
    Click("FriendsPopup/FriendList/Rows/Friend 1/Chat");
    ASSERT_TRUE(Until([&] { return ChatRows().size() == 1; }));
    EXPECT_EQ(TextAt("FriendsPopup/Chat/Nickname"), "Ann");
    EXPECT_EQ(ChatRows()[0]->GetGameObject().Name(), "Theirs 1");
    EXPECT_EQ(ChatRows()[0]->m_Nickname->GetText(), "Ann");
    EXPECT_EQ(ChatRows()[0]->m_Message->GetText().find('<'), std::string::npos) << "markup shows as text";
    // The time depends on when the test runs, so only its length is compared: 16 characters for
    // that pattern.
    EXPECT_EQ(ChatRows()[0]->m_When->GetText().size(), std::string("dd/MM/yyyy HH:mm").size());

    Type("FriendsPopup/Chat/Message", "hello Ann");
    Click("FriendsPopup/Chat/Send");
    ASSERT_TRUE(Until([&] { return ChatRows().size() == 2; })) << "the chat reloads once sent";
    EXPECT_EQ(ChatRows()[0]->GetGameObject().Name(), "Mine 1") << "the newest first";
    EXPECT_EQ(ChatRows()[0]->m_Nickname->GetText(), "Me");
    EXPECT_EQ(ChatRows()[0]->m_Message->GetText(), "hello Ann");
    EXPECT_EQ(Get<engine::InputField>("FriendsPopup/Chat/Message")->GetText(), "");
    // Ann's own channel shows that the message went out to her and did not just appear on the
    // sender's screen.
    ASSERT_TRUE(Until([&] { return ann.Count("/send-message") == 1; }));

    ASSERT_EQ(PostOf(ann, "/friend/send-message", {{"friendId", me.Id()}, {"message", "bye"}}), 200);
    // Nothing is clicked between Ann's message and this wait, so the third row can only come from
    // the push.
    ASSERT_TRUE(Until([&] { return ChatRows().size() == 3; })) << "a chat push reloads the open chat";
    EXPECT_EQ(ChatRows()[0]->m_Message->GetText(), "bye");
}

TEST_F(FriendsPopupTest, ARequestByTagLeavesItsInputOnlyOnceSent) {
    Player& ann = NewPlayer("Ann");
    Player& me = NewPlayer("Me", false);
    OpenLobby(me);
    Click("Friends");
    Type("FriendsPopup/AddFriend/Tag", "NOSUCHTAG");
    Click("FriendsPopup/AddFriend/Send");
    // The refusal is awaited through its notice. Checking the input straight after the click would
    // pass before any answer had come.
    ASSERT_TRUE(Until([&] { return !notices.empty(); }));
    EXPECT_EQ(notices.back().title, "Error");
    EXPECT_EQ(Get<engine::InputField>("FriendsPopup/AddFriend/Tag")->GetText(), "NOSUCHTAG")
        << "a refused tag stays for another try";

    Type("FriendsPopup/AddFriend/Tag", TagOf(ann));
    Click("FriendsPopup/AddFriend/Send");
    ASSERT_TRUE(Until([&] { return ann.Count("/friend-request") == 1; }));
    // Awaited apart from Ann's push, because that push can reach her before the client has handled
    // the answer that empties the input.
    ASSERT_TRUE(Until([&] { return Get<engine::InputField>("FriendsPopup/AddFriend/Tag")->GetText().empty(); }));
    EXPECT_EQ(ann.Of("/friend-request")[0].at("requesterUserId"), me.Id());
}

}  // namespace

namespace {

using socialtest::Player;

TEST_F(FriendsPopupTest, ADeclinedRequestLeavesNoFriendshipAndABrokenPushChangesNothing) {
    Player& ann = NewPlayer("Ann");
    Player& me = NewPlayer("Me", false);
    OpenLobby(me);
    Click("Friends");
    // A request push without its relation id: one error line, no notice, no read of the requests.
    backend.ClearRequests();
    state->Pushes().Push(me.Id(), "/friend-request",
                         engine::json::JsonWriter().Add("userId", me.Id()).Add("requesterNickname", "Nobody"));
    ASSERT_TRUE(Until([&] { return Logged("of route /friend-request was dropped"); }));
    // The absence of a notice or a read cannot be waited for, so a few frames are run to give a
    // late one time to show.
    Frames(5);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(GameRequests().empty());
    EXPECT_FALSE(Shown("Friends/Requests"));

    // A complete request follows on the same channel, which shows that the dropped push did not
    // stop later ones from being heard.
    ASSERT_EQ(PostOf(ann, "/friend/send", {{"tag", TagOf(me)}}), 200);
    ASSERT_TRUE(Until([&] { return Shown("Friends/Requests"); }));
    Click("FriendsPopup/Tabs/Requests");
    ASSERT_TRUE(Shown("FriendsPopup/Requests/Rows/Request 1"));
    Click("FriendsPopup/Requests/Rows/Request 1/Decline");
    ASSERT_TRUE(Until([&] { return Shown("FriendsPopup/Requests/Empty") && !Shown("Friends/Requests"); }));
    EXPECT_FALSE(state->Social().AreFriends(ann.Id(), me.Id()));
    // A declined request has to be gone from the backend too, not only from the tab. Otherwise the
    // next read would bring it back.
    EXPECT_TRUE(state->Social().IncomingRequests(me.Id()).empty());
}

}  // namespace
