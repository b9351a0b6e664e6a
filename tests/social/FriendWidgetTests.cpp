// The friends screen's widgets on their own: rows made from their templates, the request badge, the tab switch,
// the chat's two row kinds, the empty-list placeholder, a friend row following who is online, and the chat
// times in the device's time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

#include "backend/WSClient.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Templates.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"
#include "social/friends/FriendServices.hpp"
#include "social/friends/FriendWidgets.hpp"
#include "support/EngineFixture.hpp"

namespace {

using namespace zk::Zentrik;
using engine::GameObject;

// The relation id is the user id behind "rel-", so Pal("a", "Ann") has the relation "rel-a" and
// the user "a". The online pushes further down name the user id.
FriendPtr Pal(const std::string& id, const std::string& nickname, bool online = false) {
    return std::make_shared<Friend>("rel-" + id, id, nickname, online);
}

// Gives each test an empty scene and builds the controllers by hand, with their fields linked as
// the tests need them. The profile store and the channel's list of callers are shared by the whole
// process, so they are cleared around each test.
class FriendWidgetTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // A caller left by an earlier test would be counted in the size checks of this one.
        zk::WSClient::Callers.clear();
        scene = &EmptyScene();
    }
    void TearDown() override {
        // A profile left in the store would turn rows sent by "me" into the player's own in a
        // later test that stores none.
        zk::SharedData<zk::Profile>::Instance().Remove(zk::SharedDataKeys::Profile);
        zk::WSClient::Callers.clear();
        EngineFixture::TearDown();
    }

    // A hidden row template under `parent`.
    static GameObject* Template(GameObject& parent, const char* name, const engine::TemplateBuilder& builder) {
        engine::InstantiateOptions options;
        options.parent = &parent;
        // The template is inactive from the start, so it is no visible row, but it remains a child
        // of `parent` and counts there: a list with two rows has three children.
        options.active = false;
        return engine::Templates::InstantiateFrom(name, builder, options);
    }

    // The controller sits on `parent` itself, and its rows become children of that object, beside
    // the template.
    FriendListController& FriendList(GameObject& parent) {
        auto& list = parent.AddComponent<FriendListController>();
        list.m_FriendItem = Template(parent, "Friend", [](GameObject& root) {
            auto& row = root.AddComponent<FriendItemController>();
            row.m_Nickname = &GameObject::Create("Nickname", &root).AddComponent<engine::Text>("");
            GameObject& status = GameObject::Create("Status", &root);
            // The status controller and the text it writes share one object; a test reaches the
            // text through the row's controller.
            row.m_FriendStatusController = &status.AddComponent<FriendStatusController>();
            row.m_FriendStatusController->m_Status = &status.AddComponent<engine::Text>("");
        });
        return list;
    }

    FriendChatController& Chat(GameObject& parent) {
        auto& chat = parent.AddComponent<FriendChatController>();
        // One builder serves both kinds of row, so the template's name, "Mine" or "Theirs", is
        // what tells them apart in the checks.
        const auto row = [](GameObject& root) {
            auto& message = root.AddComponent<FriendChatMessageController>();
            message.m_Nickname = &GameObject::Create("Nickname", &root).AddComponent<engine::Text>("");
            message.m_Message = &GameObject::Create("Message", &root).AddComponent<engine::Text>("");
            message.m_When = &GameObject::Create("When", &root).AddComponent<engine::Text>("");
        };
        chat.m_MeMesssageController = Template(parent, "Mine", row);
        chat.m_FriendMesageController = Template(parent, "Theirs", row);
        chat.m_FriendNickname = &GameObject::Create("Nickname", &parent).AddComponent<engine::Text>("");
        chat.m_InputMessage = &GameObject::Create("Input", &parent).AddComponent<engine::InputField>();
        chat.m_SendButton = &GameObject::Create("Send", &parent).AddComponent<engine::Button>();
        return chat;
    }

    // Only the id and the nickname are filled in. The id decides which messages are the player's
    // own, and the nickname is what those rows show.
    static void StoreProfile(const std::string& id, const std::string& nickname) {
        zk::ProfileHttpResponseData data;
        data.profile.id = id;
        data.profile.nickname = nickname;
        zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, zk::Profile::FromResponse(data));
    }

    // Each message is named by its position: the senders {"me", "ann"} give "m0" from me and "m1"
    // from ann, both with the time 0. A row's text therefore proves its place in the order.
    static ChatMessageCollectionPtr Page(const FriendPtr& withFriend, const std::vector<std::string>& senders) {
        std::vector<ChatMessagePtr> messages;
        for (std::size_t i = 0; i < senders.size(); ++i)
            messages.push_back(std::make_shared<ChatMessage>(senders[i], "m" + std::to_string(i), 0));
        return std::make_shared<ChatMessageCollection>(std::move(messages), withFriend);
    }

    engine::Scene* scene = nullptr;
};

TEST_F(FriendWidgetTest, AFriendListFilledTwiceKeepsOnlyTheSecondListsRowsEachWithAPathOfItsOwn) {
    GameObject& object = scene->CreateGameObject("List");
    FriendListController& list = FriendList(object);
    // The first list is the longer one, three rows against two, so a row that stayed behind would
    // show in the counts.
    list.Initialize(std::make_shared<zk::Zentrik::FriendList>(
        std::vector<FriendPtr>{Pal("a", "Ann", true), Pal("b", "Bob"), Pal("c", "Cid")}));
    list.Initialize(std::make_shared<zk::Zentrik::FriendList>(
        std::vector<FriendPtr>{Pal("d", "<i>Dee</i>", true), Pal("e", "Eve")}));
    // The counts are read after a frame, so the first list's rows need not be gone the moment the
    // second call returns.
    Frames(1);
    const std::vector<FriendItemController*> rows = list.Items();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(object.Children().size(), 3u) << "the template and the second list's two rows";
    // The numbering starts again with each list: the second list's first row is "Friend 1", not
    // "Friend 4". Distinct names give siblings distinct paths.
    EXPECT_EQ(rows[0]->GetGameObject().Name(), "Friend 1");
    EXPECT_EQ(rows[1]->GetGameObject().Name(), "Friend 2");
    // Dee's nickname carries markup. The check asks only that no '<' is left and leaves open what
    // stands in its place.
    EXPECT_EQ(rows[0]->m_Nickname->GetText().find('<'), std::string::npos) << "a nickname shows as text";
    EXPECT_EQ(rows[0]->m_FriendStatusController->m_Status->GetText(), "Online");
    EXPECT_EQ(rows[1]->m_FriendStatusController->m_Status->GetText(), "Offline");
    EXPECT_TRUE(rows[0]->Online);
    EXPECT_FALSE(rows[1]->Online);
    EXPECT_FALSE(list.m_FriendItem->ActiveSelf()) << "the template stays as it is";
}

TEST_F(FriendWidgetTest, TheRequestBadgeShowsItsCountOnlyWhileThereIsARequest) {
    GameObject& object = scene->CreateGameObject("Badge");
    auto& badge = object.AddComponent<PendingIndicatorController>();
    // The text is on the same object that the badge hides, and it can still be read while
    // inactive. This is how the "0" below is seen although the badge is gone from the screen.
    badge.m_PendingsText = &object.AddComponent<engine::Text>("");
    // All n requests are alike, so the badge must count entries and not distinct ids: three equal
    // requests show "3".
    const auto requests = [](int n) {
        std::vector<PendingFriendPtr> out;
        for (int i = 0; i < n; ++i) out.push_back(std::make_shared<PendingFriend>("r", "u", "N"));
        return std::make_shared<PendingFriendList>(std::move(out));
    };
    badge.Initialize(requests(3));
    EXPECT_EQ(badge.m_PendingsText->GetText(), "3");
    EXPECT_TRUE(object.ActiveSelf());
    badge.Initialize(requests(0));
    EXPECT_EQ(badge.m_PendingsText->GetText(), "0");
    EXPECT_FALSE(object.ActiveSelf());
    // The badge is hidden from the step before, so this shows that a list of friends does not
    // bring it back.
    badge.Initialize(std::make_shared<zk::Zentrik::FriendList>(std::vector<FriendPtr>{}));
    EXPECT_FALSE(object.ActiveSelf()) << "a record of another kind changes nothing";
}

TEST_F(FriendWidgetTest, TheTabSwitchMarksTheChosenTabAndTellsItsListeners) {
    GameObject& object = scene->CreateGameObject("Tabs");
    auto& tabs = object.AddComponent<FriendPendingSwitchController>();
    tabs.m_FriendButtonImage = &GameObject::Create("Friends", &object).AddComponent<engine::Image>();
    tabs.m_PendingButtonImage = &GameObject::Create("Requests", &object).AddComponent<engine::Image>();
    std::vector<int> heard;
    // OnChange belongs to the class and not to this one switch, so the listener outlives the
    // scene's objects unless it is removed.
    const engine::EventToken token = FriendPendingSwitchController::OnChange.Add([&](int i) { heard.push_back(i); });
    struct Case {
        int index;
        const char* friends;
        const char* pending;
    };
    // The index 5 belongs to neither tab: both images turn inactive, yet the listeners still hear
    // the number.
    for (const Case& c : {Case{1, "tab_inactive", "tab_active"}, Case{0, "tab_active", "tab_inactive"},
                          Case{5, "tab_inactive", "tab_inactive"}}) {
        SCOPED_TRACE(c.index);
        tabs.Change(c.index);
        EXPECT_EQ(tabs.m_FriendButtonImage->SpriteId(), c.friends);
        EXPECT_EQ(tabs.m_PendingButtonImage->SpriteId(), c.pending);
    }
    // The listener holds `heard` by reference, so it has to be removed before the test returns.
    FriendPendingSwitchController::OnChange.Remove(token);
    EXPECT_EQ(heard, (std::vector<int>{1, 0, 5}));
}

TEST_F(FriendWidgetTest, TheChatPutsThePlayersOwnMessagesOnTheirOwnRowsWithThePlayersNickname) {
    StoreProfile("me", "Myself");
    GameObject& object = scene->CreateGameObject("Chat");
    FriendChatController& chat = Chat(object);
    // The controls are read after a frame in which no chat was set, so the lock is the chat's own
    // starting state.
    Frames(1);
    EXPECT_FALSE(chat.m_InputMessage->Interactable()) << "nothing to send before a chat is open";
    EXPECT_FALSE(chat.m_SendButton->Interactable());

    const FriendPtr ann = Pal("ann", "Ann");
    // The senders alternate, beginning with the player, so the even rows are the player's own and
    // the odd ones the friend's.
    chat.Initialize(Page(ann, {"me", "ann", "me", "ann"}));
    std::vector<FriendChatMessageController*> rows = chat.Rows();
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const bool mine = i % 2 == 0;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; whatever follows the template's name is left open.
        EXPECT_EQ(rows[i]->GetGameObject().Name().rfind(mine ? "Mine" : "Theirs", 0), 0u);
        EXPECT_EQ(rows[i]->m_Nickname->GetText(), mine ? "Myself" : "Ann");
        EXPECT_EQ(rows[i]->m_Message->GetText(), "m" + std::to_string(i));
    }
    EXPECT_EQ(chat.m_FriendNickname->GetText(), "Ann");
    // This compares pointers: the chat gives back the very friend object the page was made with.
    EXPECT_EQ(chat.Friend(), ann);
    EXPECT_TRUE(chat.m_InputMessage->Interactable());
    EXPECT_TRUE(chat.m_SendButton->Interactable());

    chat.Append(ChatMessage("me", "late", 0), ann);
    // `rows` is a copy of the list, so it is read again after each change to the chat.
    rows = chat.Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.back()->m_Nickname->GetText(), "Myself");
    EXPECT_EQ(rows.back()->m_Message->GetText(), "late");

    // With no profile stored every row is the friend's.
    zk::SharedData<zk::Profile>::Instance().Remove(zk::SharedDataKeys::Profile);
    // A new page replaces the rows instead of adding to them: the five from before become two,
    // without a frame in between.
    chat.Initialize(Page(ann, {"me", "ann"}));
    rows = chat.Rows();
    ASSERT_EQ(rows.size(), 2u);
    for (FriendChatMessageController* row : rows) {
        EXPECT_EQ(row->GetGameObject().Name().rfind("Theirs", 0), 0u);
        EXPECT_EQ(row->m_Nickname->GetText(), "Ann");
    }
}

TEST_F(FriendWidgetTest, ThePlaceholderShowsWhileNoRowDoesAndGivesWayWhenRowsCome) {
    GameObject& page = scene->CreateGameObject("Page");
    GameObject& rows = GameObject::Create("Rows", &page);
    GameObject& hidden = GameObject::Create("Template", &rows);
    // This child stands for a row template: it is under the list's parent but must not count as a
    // row.
    hidden.SetActive(false);
    GameObject& none = GameObject::Create("Empty", &page);
    none.SetActive(false);
    auto& placeholder = page.AddComponent<ListPlaceHolderController>();
    placeholder.m_ParentOfList = &rows;
    // The object that is searched for rows is also the one that gets hidden, so the next row is
    // created under an inactive parent.
    placeholder.m_ParentToDisable = &rows;
    placeholder.m_Placeholder = &none;
    Frames(1);
    EXPECT_TRUE(none.ActiveSelf()) << "only an inactive template: nothing shown";
    EXPECT_FALSE(rows.ActiveSelf());

    GameObject::Create("Row 1", &rows);
    // No frame follows, so Build has to find the new row and switch both objects by itself, while
    // the row's parent is still hidden.
    placeholder.Build();
    EXPECT_FALSE(none.ActiveSelf()) << "a row came: the list shows again";
    EXPECT_TRUE(rows.ActiveSelf());
}

TEST_F(FriendWidgetTest, AFriendRowFollowsOnlyItsOwnFriendsOnlinePushes) {
    GameObject& object = scene->CreateGameObject("List");
    FriendListController& list = FriendList(object);
    list.Initialize(
        std::make_shared<zk::Zentrik::FriendList>(std::vector<FriendPtr>{Pal("a", "Ann"), Pal("b", "Bob", true)}));
    std::vector<EnableDisableFriendListItemOnPlayerOnline*> handlers;
    for (FriendItemController* row : list.Items()) {
        auto& handler = row->GetGameObject().AddComponent<EnableDisableFriendListItemOnPlayerOnline>();
        // The link names the row, and through it the friend, whose pushes count. It is set before
        // the frame in which the handler starts, because the start already reads whether the
        // friend is online.
        handler.m_FriendItemController = row;
        handlers.push_back(&handler);
    }
    Frames(1);
    GameObject& ann = list.Items()[0]->GetGameObject();
    GameObject& bob = list.Items()[1]->GetGameObject();
    EXPECT_FALSE(ann.ActiveSelf()) << "an offline friend's row hides at its start";
    EXPECT_TRUE(bob.ActiveSelf());
    // Ann's row is hidden and still listed. Were it dropped on hiding, a later online push could
    // not reach it to show it again.
    EXPECT_EQ(zk::WSClient::Callers.size(), 2u) << "each row hears the channel";

    // The push goes straight to the handlers, without a socket. Both get every push, so each has
    // to pick out its own friend by the user id.
    const auto push = [&](const nlohmann::json& response) {
        for (auto* handler : handlers) handler->OnResponse(response);
    };
    push({{"userId", "a"}, {"connected", true}});
    EXPECT_TRUE(ann.ActiveSelf());
    EXPECT_TRUE(bob.ActiveSelf()) << "another player's push changes nothing";
    push({{"userId", "b"}, {"connected", false}});
    EXPECT_FALSE(bob.ActiveSelf());
    // Bob's row is hidden at this point, so a "yes" taken for true would bring it back. The first
    // push lacks the user id, the second has a string where a boolean belongs.
    push({{"connected", true}});
    push({{"userId", "b"}, {"connected", "yes"}});
    EXPECT_FALSE(bob.ActiveSelf()) << "a push without its player or a flag is left out";
    EXPECT_TRUE(Logged("an online push without its player or state"));

    // The empty list removes both rows, so `handlers`, `ann` and `bob` must not be used from here
    // on.
    list.Initialize(std::make_shared<zk::Zentrik::FriendList>(std::vector<FriendPtr>{}));
    Frames(1);
    EXPECT_TRUE(zk::WSClient::Callers.empty()) << "gone rows leave the channel's list";
}

// The sending time in the zone the device is set to.
TEST(ChatMessageTimeTest, TheTimeFollowsTheDevicesZone) {
    const char* saved = std::getenv("TZ");
    // The text is copied at once, since a later setenv may change what getenv pointed to.
    // Afterwards `saved` only tells whether the variable was set.
    const std::string before = saved ? saved : "";
    struct Case {
        const char* zone;
        std::int32_t when;
        const char* shown;
    };
    // In these zone strings a positive offset lies west of Greenwich. "IST-5:30" is therefore
    // ahead of UTC, and the time 0 shows as 05:30; "EST5" is five hours behind, and the same time
    // falls on the evening before, 19:00 on 31 December 1969.
    for (const Case& c : {Case{"UTC0", 0, "01/01/1970 00:00"}, Case{"IST-5:30", 0, "01/01/1970 05:30"},
                          Case{"EST5", 0, "31/12/1969 19:00"}, Case{"UTC0", 1767225600, "01/01/2026 00:00"}}) {
        SCOPED_TRACE(c.zone);
        setenv("TZ", c.zone, 1);
        // setenv changes only the environment; tzset makes the C library read the zone again.
        tzset();
        EXPECT_EQ(ChatMessage("u", "m", c.when).WhenFormatted(), c.shown);
    }
    // An unset variable is not the same as an empty one, so it is removed again where there was
    // none before.
    if (saved)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
