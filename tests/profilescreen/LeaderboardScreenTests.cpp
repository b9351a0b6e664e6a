// The leaderboard tab against the local backend: pages of rows with medals and the own row, paging on scroll,
// type changes only from the screen's own tabs, other players' social links shown and opened only on their
// network's own host, and failed friend requests told to the player.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProfileFixture.hpp"
#include "content/scenes/LeaderboardScreen.hpp"
#include "engine/device/UrlOpener.hpp"
#include "engine/ui/Widgets.hpp"
#include "lobby/shell/Tabs.hpp"
#include "profile/ProfileService.hpp"
#include "profile/SocialNetworks.hpp"
#include "profile/screen/LeaderboardScreen.hpp"

namespace {

using engine::GameObject;

// Fixture for the leaderboard tab. A test signs up the other players first and then calls Open,
// because the rows come from what the backend holds when a page is requested. The opener is
// replaced by a recording one, so opened addresses can be compared and no browser starts.
class LeaderboardScreenTest : public profiletest::ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        opener = std::make_shared<engine::RecordingUrlOpener>();
        engine::UrlOpener::Install(opener);
    }

    void TearDown() override {
        engine::UrlOpener::Install(nullptr);
        // The chosen player's id is static and outlives the fixture, so it is emptied here to keep
        // one test's choice out of the next.
        zk::PlayerProfileService::ProfileUserId.clear();
        ProfileFixture::TearDown();
    }

    // `others` more players, with trophies from high to low; the test's own player has none.
    void Players(int others) {
        for (int i = 0; i < others; ++i) {
            const std::string id = state->SignUpGuest().tokens.userId;
            ASSERT_TRUE(state->EditProfile(id, [i](zk::ProfileHttpResponseData& data) {
                // Falling trophies fix the order: player 0 has 1000 and comes first, player 3 has
                // 997 and comes fourth. The nickname carries the same index, so a row can be
                // matched to its player.
                data.profile.cups.value = 1000 - i;
                data.profile.nickname = "P" + std::to_string(i);
                data.stats.kills = i;
            }));
            // Kept in sign-up order, so ids[0] is the player with the most trophies and the
            // expected first row.
            ids.push_back(id);
        }
    }

    void Open() {
        page = &Page("Leaderboard");
        content::BuildLeaderboardScreen(*page, *services, *injector);
        page->SetActive(true);
        service = page->GetComponentInChildren<zk::LeaderboardService>();
        list = page->GetComponentInChildren<zk::LeaderboardListController>();
        ASSERT_TRUE(service && list);
        // Loads() counts the pages shown, so a value of 1 means the rows exist and can be read
        // without further waiting.
        ASSERT_TRUE(UntilIo([this] { return service->Loads() == 1; })) << "the first page never showed";
        Settle();  // the scroll listener comes after the first page
    }

    // The rows on screen in list order. Empty entries and rows already marked for destruction are
    // skipped, since a list that has just been restarted may still hold old rows that would spoil
    // the counts.
    std::vector<zk::LeaderboardItemController*> Rows() const {
        std::vector<zk::LeaderboardItemController*> rows;
        for (const auto& row : list->Rows())
            if (row && !row->IsDestroying()) rows.push_back(row->GetComponent<zk::LeaderboardItemController>());
        return rows;
    }

    // Runs 20 short waits on a condition that is never true, so each one goes to its limit. Tests
    // call it before checking that something did not happen, giving an unwanted request time to
    // show up.
    void Settle() {
        for (int i = 0; i < 20; ++i) UntilIo([] { return false; }, 1);
    }

    GameObject* page = nullptr;
    zk::LeaderboardService* service = nullptr;
    zk::LeaderboardListController* list = nullptr;
    std::shared_ptr<engine::RecordingUrlOpener> opener;
    std::vector<std::string> ids;
};

// 24 players plus the test's own make 25 entries: 20 on the first page, 5 on the second and none
// on the third.
TEST_F(LeaderboardScreenTest, PagesShowMedalsAndTheOwnRowAndTheNextPageComesOnceOnScroll) {
    Players(24);
    Open();
    std::vector<zk::LeaderboardItemController*> rows = Rows();
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_TRUE(rows[0]->m_GoldMedal->ActiveSelf());
    // The winner's medal stands in place of the position number, so that text is switched off. The
    // first row with a number is the fourth, at index 3.
    EXPECT_FALSE(rows[0]->m_Position->Enabled());
    EXPECT_TRUE(rows[2]->m_BronzeMedal->ActiveSelf());
    EXPECT_EQ(rows[3]->m_Position->GetText(), "4");
    EXPECT_EQ(rows[3]->m_Nickname->GetText(), "P3");
    EXPECT_EQ(rows[3]->m_Icon->SpriteId(), "icon_trophies");
    ASSERT_TRUE(list->m_MyLeaderboardItemController->Player());
    EXPECT_EQ(list->m_MyLeaderboardItemController->Player()->UserId(), user);

    // Forgets the first page's request, so the counts below cover just the requests caused by
    // scrolling.
    backend.ClearRequests();
    // Both scroll positions are set without a wait between them, so the second arrives while the
    // page asked for by the first is still on its way.
    service->m_Scroll->SetVerticalNormalizedPosition(0.4f);
    service->m_Scroll->SetVerticalNormalizedPosition(0.3f);  // while it loads: nothing more
    // Waits for the loading flag to clear as well as for the count, because a scroll made during a
    // load is ignored and the next step scrolls again.
    ASSERT_TRUE(UntilIo([this] { return service->Loads() == 2 && !service->LoadingPage(); }))
        << GameRequests().size() << " requests, page " << service->Page() << ", loading " << service->LoadingPage()
        << ", finished " << service->FinishFetch();
    EXPECT_EQ(Count("GET", "/leaderboard/leaderboard/2/0"), 1u);
    // The second page is appended to the first: 20 rows plus the remaining 5, the own row among
    // them.
    EXPECT_EQ(Rows().size(), 25u);

    // Past the end: an empty page ends the paging for good.
    service->m_Scroll->SetVerticalNormalizedPosition(0.2f);
    // The service learns that the list is over from the empty third page, not from the short
    // second one, so one more request is expected before the flag is set.
    ASSERT_TRUE(UntilIo([this] { return service->FinishFetch(); }));
    service->m_Scroll->SetVerticalNormalizedPosition(0.1f);
    Settle();
    // Page 3 was asked for once, and the scroll after the end led neither to a repeat nor to page
    // 4.
    EXPECT_EQ(Count("GET", "/leaderboard/leaderboard/3/0"), 1u);
    EXPECT_EQ(Count("GET", "/leaderboard/leaderboard/4/0"), 0u);
}

// Only the screen's own type tabs change the type, and only for the four types.
TEST_F(LeaderboardScreenTest, TheTypeFollowsOnlyItsOwnTabsAndOnlyTheFourTypes) {
    Players(3);
    Open();
    backend.ClearRequests();
    struct Notice {
        int index;
        int group;
        const char* request;  // nullptr: no request
    };
    // The order matters, because the cases share one service. The list opens on type 0, the fifth
    // case switches it to 1, and the sixth can then show that repeating the current type sends
    // nothing.
    const Notice cases[] = {
        {2, 1, nullptr},                              // the lobby's Profile tab
        {1, 2, nullptr},                              // a settings tab
        {7, content::kLeaderboardTabGroup, nullptr},  // no such type
        {-1, content::kLeaderboardTabGroup, nullptr},
        {1, content::kLeaderboardTabGroup, "/leaderboard/leaderboard/1/1"},
        {1, content::kLeaderboardTabGroup, nullptr},  // the shown type again
        {3, content::kLeaderboardTabGroup, "/leaderboard/leaderboard/1/3"},
    };
    // A running total, since the requests are not cleared between cases: it stays 0 through the
    // first four, becomes 1 at the fifth and 2 at the last.
    std::size_t expected = 0;
    for (const Notice& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " of group " + std::to_string(c.group));
        // The event is static and shared by the tab groups, so it is raised directly with a group
        // number in place of a click.
        zk::TabController::_onChange.Invoke(c.index, c.group);
        if (c.request) {
            ++expected;
            ASSERT_TRUE(UntilIo([&] { return Count("GET", c.request) == 1; }));
        }
        // Settling after the awaited request, too, lets a surplus one arrive before the total is
        // compared.
        Settle();
        EXPECT_EQ(GameRequests().size(), expected);
    }
    EXPECT_EQ(service->m_CurrentType, zk::LeaderboardType::KD);
    // Three players plus the own one. Had the rows of the earlier types been kept, there would be
    // more than 4.
    EXPECT_EQ(Rows().size(), 4u) << "a type change starts the list again";
}

// Goes through the real button, where the test above raises the event itself, and so covers the
// link between a tab and its type number.
TEST_F(LeaderboardScreenTest, TheTypeTabButtonsChangeTheType) {
    Players(2);
    Open();
    page->GetTransform().Find("Types/Kills")->GetGameObject().GetComponent<engine::Button>()->Click();
    ASSERT_TRUE(UntilIo([this] { return Count("GET", "/leaderboard/leaderboard/1/1") == 1; }));
    EXPECT_EQ(service->m_CurrentType, zk::LeaderboardType::KILLS);
}

// Another player's links: shown and opened only as http(s) addresses on the network's own host.
TEST_F(LeaderboardScreenTest, SocialIconsShowAndOpenOnlyLinksOnTheNetworksOwnHost) {
    struct Case {
        const char* link;
        bool shown;
    };
    // The accepted links differ in scheme, letter case and subdomain. Among the refused ones, a
    // host that merely begins with or ends in the network's name does not count, text before an @
    // is user information and not the host, and a link without a scheme is refused as well.
    const Case cases[] = {
        {"https://www.twitch.tv/nova", true},
        {"http://twitch.tv/nova", true},
        {"HTTPS://WWW.TWITCH.TV/nova", true},
        {"https://m.twitch.tv/nova", true},
        {"https://twitch.tv.evil.example/nova", false},
        {"https://eviltwitch.tv/nova", false},
        {"https://www.twitch.tv@evil.example/nova", false},
        {"https://user:pw@www.twitch.tv/nova", false},
        {"javascript:alert(1)//twitch.tv", false},
        {"ftp://www.twitch.tv/nova", false},
        {"file:///etc/passwd", false},
        {"www.twitch.tv/nova", false},
        {"", false},
    };
    // The controller is built by hand with three bare icon objects, so the link rules are tested
    // without a page, a row or a request.
    GameObject& object = GameObject::Create("Links", canvas);
    auto& social = object.AddComponent<zk::SocialNetworkController>();
    social.m_TwitchIcon = &GameObject::Create("Twitch", &object);
    social.m_TiktokIcon = &GameObject::Create("Tiktok", &object);
    social.m_YoutubeIcon = &GameObject::Create("Youtube", &object);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The opener's record grows over the whole loop, so each case is measured against its
        // length beforehand.
        const std::size_t opened = opener->Opened().size();
        // The same link under the other two networks is never theirs.
        social.Initialize(std::make_shared<zk::SocialNetworks>(c.link, c.link, c.link));
        EXPECT_EQ(social.m_TwitchIcon->ActiveSelf(), c.shown);
        EXPECT_FALSE(social.m_TiktokIcon->ActiveSelf());
        EXPECT_FALSE(social.m_YoutubeIcon->ActiveSelf());
        // Called even when the icon is hidden: the opening methods must refuse a bad link
        // themselves and not rely on the player being unable to click.
        social.OpenTwitch();
        social.OpenTiktok();
        social.OpenYoutube();
        EXPECT_EQ(opener->Opened().size(), opened + (c.shown ? 1 : 0));
    }
}

TEST_F(LeaderboardScreenTest, ARowShowsTheLinksThePlayerSavedOnlyWhereTheyAreTheNetworks) {
    Players(1);
    zk::SocialNetworksResponse links;
    links.tiktokURL = "https://www.tiktok.com/@nova";
    links.youtubeURL = "https://evil.example/@nova";
    ASSERT_TRUE(state->SetSocialLinks(ids[0], links));
    Open();
    // Player 0 has 1000 trophies and the own player none, so the first row belongs to ids[0]; the
    // next line confirms it.
    zk::LeaderboardItemController* row = Rows().at(0);
    ASSERT_EQ(row->Player()->UserId(), ids[0]);
    zk::SocialNetworkController& social = *row->m_SocialNetworkController;
    EXPECT_FALSE(social.m_TwitchIcon->ActiveSelf());
    EXPECT_TRUE(social.m_TiktokIcon->ActiveSelf());
    EXPECT_FALSE(social.m_YoutubeIcon->ActiveSelf());
    row->GetGameObject().GetTransform().Find("Social/Tiktok")->GetGameObject().GetComponent<engine::Button>()->Click();
    // This icon is hidden, yet its button is clicked all the same; the list compared below must
    // still hold the Tiktok address alone.
    row->GetGameObject().GetTransform().Find("Social/Youtube")->GetGameObject().GetComponent<engine::Button>()->Click();
    EXPECT_EQ(opener->Opened(), std::vector<std::string>{"https://www.tiktok.com/@nova"});

    // The row's profile button fills the card of that player.
    row->GetGameObject().GetTransform().Find("View")->GetGameObject().GetComponent<engine::Button>()->Click();
    EXPECT_EQ(zk::PlayerProfileService::ProfileUserId, ids[0]);
    ASSERT_TRUE(UntilIo([this] { return Count("GET", "/profile/player/" + ids[0]) == 1; }));
    // The wait above ends at the first request, so a second one for the same card would show up
    // only after some more time.
    Settle();
    EXPECT_EQ(Count("GET", "/profile/player/" + ids[0]), 1u);
    EXPECT_TRUE(page->GetTransform().Find("PlayerCard")->GetGameObject().ActiveSelf());
}

TEST_F(LeaderboardScreenTest, AFailedFriendRequestIsToldToThePlayer) {
    Players(1);
    Open();
    // The scripted answer replaces the backend's own for this route until the scripts are cleared.
    backend.Script("POST", "/friend/send-userid",
                   {409, R"({"statusCode":409,"success":false,"message":"already friends"})"});
    Rows().at(0)->SendFriendRequest();
    ASSERT_TRUE(UntilIo([this] { return Told("Request not sent"); }));
    // Told compares whole titles, so the text here has to match the notice letter for letter,
    // spelling included.
    EXPECT_FALSE(Told("Request sended"));
    EXPECT_NE(notices.back().message.find("already friends"), std::string::npos);
    ASSERT_EQ(Count("POST", "/friend/send-userid"), 1u);
    EXPECT_EQ(GameRequests().back().form.at("userId"), ids[0]);

    // The refusal must go before the accepting answer is set. The notices need no clearing,
    // because the success title was shown to be absent above.
    backend.ClearScripts();
    backend.Script("POST", "/friend/send-userid", {200, R"({"statusCode":200,"success":true,"message":"sent"})"});
    Rows().at(0)->SendFriendRequest();
    ASSERT_TRUE(UntilIo([this] { return Told("Request sended"); }));
}

}  // namespace
