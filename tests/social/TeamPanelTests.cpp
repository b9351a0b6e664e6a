// The lobby's team panel for a player whose push channel is the client's own (WSClient) against the local
// backend: the observer's first read, an invitation notice accepted with its button, the member list and the
// team button following the pushes, and the exit button.
#include <gtest/gtest.h>

#include "SocialFixture.hpp"
#include "backend/WSClient.hpp"
#include "engine/Templates.hpp"
#include "framework/NotificationBridge.hpp"
#include "social/TeamServices.hpp"
#include "social/friends/FriendRepository.hpp"
#include "social/teams/TeamPanel.hpp"
#include "social/teams/TeamPushes.hpp"

namespace {

using socialtest::Player;

// Runs the lobby's panel as a client would: pushes come in through WSClient, reads and actions go
// out over REST, and notices are collected from the bridge. Tests then look at the resulting
// objects, mainly which are active and how many member rows are shown.
class TeamPanelTest : public socialtest::SocialFixture {
protected:
    void SetUp() override {
        SocialFixture::SetUp();
        // The callback holds this fixture's pointer while the bridge is a singleton that outlives
        // it, so the id is kept for TearDown to unlisten with.
        listener = zk::NotificationBridge::Instance().Listen([this](const std::string& title,
                                                                    const std::string& message, std::optional<bool>,
                                                                    const zk::NotificationActionPtr& action) {
            notices.push_back({title, message, action});
        });
    }
    void TearDown() override {
        zk::NotificationBridge::Instance().Unlisten(listener);
        SocialFixture::TearDown();
    }

    // The lobby of `me`: its channel through WSClient and the panel's parts.
    void OpenLobby(Player& me) {
        // The parts are created inside the callback, in the lobby's own scene. The members set
        // here point into that scene and are null until a test opens the lobby.
        client = &OpenLobbyOf(me, [this](engine::Scene& lobby) {
            engine::GameObject& wiring = lobby.CreateGameObject("Services");
            // The lobby gets a request component of its own, shared by its two repositories.
            auto& rest = wiring.AddComponent<zk::APIRequest>();
            auto& teams = wiring.AddComponent<zk::APITeamRepository>();
            teams._request = &rest;
            auto& friendRepository = wiring.AddComponent<zk::Zentrik::APIFriendRepository>();
            friendRepository._request = &rest;
            auto& injector = wiring.AddComponent<zk::DependencyInjector>();
            // Just the use cases go into the injector; the repositories are handed to them
            // directly.
            auto add = [&injector](zk::Service& s) { injector.m_Injections.emplace_back(&s); };
            auto& finder = wiring.AddComponent<zk::CurrentTeamFinder>();
            finder.m_Repository = &teams;
            add(finder);
            auto& accepter = wiring.AddComponent<zk::TeamAccepter>();
            accepter.m_Repository = &teams;
            add(accepter);
            auto& exiter = wiring.AddComponent<zk::TeamExiter>();
            exiter.m_Repository = &teams;
            add(exiter);
            auto& friends = wiring.AddComponent<zk::Zentrik::FriendsFinder>();
            friends.m_FriendRepository = &friendRepository;
            add(friends);

            lobby.CreateGameObject("TeamNotice").AddComponent<zk::NotificationOnTeamRequest>();
            engine::GameObject& panel = lobby.CreateGameObject("TeamPanel");
            engine::GameObject& listObject = engine::GameObject::Create("Members", &panel);
            members = &listObject.AddComponent<zk::TeamListController>();
            engine::InstantiateOptions options;
            options.parent = &listObject;
            // The row is a template to copy from, so it stays inactive and does not appear as a
            // member.
            options.active = false;
            members->m_ListItemController = engine::Templates::InstantiateFrom(
                "MemberRow",
                [](engine::GameObject& row) {
                    row.AddComponent<zk::TeamListItemController>().m_Nickname = &row.AddComponent<engine::Text>("");
                },
                options);
            placeholder = &engine::GameObject::Create("NoTeam", &panel);
            teamButton = &lobby.CreateGameObject("TeamButton");
            findTeam = &panel.AddComponent<zk::FindCurrentTeam>();
            findTeam->m_DependencyInjector = &injector;
            findTeam->m_TeamListController = members;
            findTeam->m_PlaceHolder = placeholder;
            auto& button = panel.AddComponent<zk::TeamButtonStatusOnTeam>();
            button.m_DependencyInjector = &injector;
            button.m_TeamButton = teamButton;
            exit = &panel.AddComponent<zk::ExitTeamService>();
            exit->m_DependencyInjector = &injector;
            // The exit is tied to the same reader that fills the list, so leaving and reloading
            // work on one panel.
            exit->m_FindCurrentTeam = findTeam;
            // Created after the panel's parts, so they are in place when the observer's first read
            // of the team comes back.
            lobby.CreateGameObject("Observer").AddComponent<zk::TeamObserverService>().m_DependencyInjector = &injector;
        });
    }

    // Counts active rows, since the pool may also hold rows that are switched off or references
    // whose object is gone.
    std::size_t MemberRows() const {
        std::size_t n = 0;
        for (const engine::Ref<engine::GameObject>& row : members->m_Pool) n += row && row->ActiveSelf() ? 1 : 0;
        return n;
    }

    // The action is kept with the texts so that a test can press the notice's button later.
    struct Notice {
        std::string title;
        std::string message;
        zk::NotificationActionPtr action;
    };

    zk::WSClient* client = nullptr;
    zk::TeamListController* members = nullptr;
    zk::FindCurrentTeam* findTeam = nullptr;
    zk::ExitTeamService* exit = nullptr;
    engine::GameObject* placeholder = nullptr;
    engine::GameObject* teamButton = nullptr;
    std::vector<Notice> notices;
    zk::NotificationBridge::ListenerId listener = 0;
};

TEST_F(TeamPanelTest, AnInvitationAcceptedFromItsNoticeFillsThePanelAndTheExitEmptiesIt) {
    Player& lead = NewPlayer("Lead");
    // Me gets no test channel, because its pushes are to arrive through the lobby's WSClient. Lead
    // keeps one, which is what the push counts further down read.
    Player& me = NewPlayer("Me", false);
    BefriendOverWithoutChannel(lead, me);
    OpenLobby(me);
    // Waiting for the empty state first makes sure that the filled panel seen later comes from the
    // invitation and not from a late first read.
    ASSERT_TRUE(Until([&] { return placeholder->ActiveSelf() && !teamButton->ActiveSelf(); }))
        << "the observer's first read: no team";

    ASSERT_EQ(PostAs(lead, "/team/", {}), 200);
    const std::string teamId = *state->Social().TeamOf(lead.Id());
    ASSERT_EQ(PostAs(lead, "/team/invite", {{"friendId", me.Id()}, {"teamId", teamId}}), 200);
    // The posts above were made as the lead, so the session goes back to the lobby's player before
    // its button accepts the invitation.
    ActAs(me);
    ASSERT_TRUE(Until([&] { return !notices.empty(); })) << "the invitation reaches the lobby";
    EXPECT_EQ(notices.back().title, "Team request");
    EXPECT_EQ(notices.back().message, "Lead has invited you to a team");
    ASSERT_TRUE(notices.back().action);
    EXPECT_EQ(notices.back().action->Text(), "ACCEPT");
    // Presses the notice's button; the empty any stands for an argument this action does not need.
    notices.back().action->Action()(std::any());

    // Two rows are the creator and the player who just joined. Nothing here reloads the panel by
    // hand.
    ASSERT_TRUE(Until([&] { return MemberRows() == 2 && teamButton->ActiveSelf(); }))
        << "the enter push reloads the members and shows the team button";
    EXPECT_FALSE(placeholder->ActiveSelf());
    ASSERT_TRUE(Until([&] { return lead.Count("/accept-team") == 1; }));

    exit->Execute();
    ASSERT_TRUE(Until([&] { return placeholder->ActiveSelf() && !teamButton->ActiveSelf(); }));
    // Checks the backend too, since a panel that merely hid its members would look the same.
    EXPECT_FALSE(state->Social().TeamOf(me.Id()));
    ASSERT_TRUE(Until([&] { return lead.Count("/player-exit-team") == 1; }));
}

}  // namespace

namespace {

// The panel's tabs: one page open, its tab marked; a change marks only the two tabs it concerns.
TEST_F(TeamPanelTest, TheTabsShowOnePageAndAChangeTouchesOnlyTheTwoTabsItConcerns) {
    engine::GameObject& panel = scene->CreateGameObject("Tabs");
    // The object stays inactive while its fields are filled, so the controller wakes with all
    // three tabs and pages in its lists.
    panel.SetActive(false);
    auto& tabs = panel.AddComponent<zk::TeamSwitchController>();
    tabs.m_ActiveTabSprite = "on";
    tabs.m_UnactiveTabSprite = "off";
    tabs.m_Index = 0;
    std::vector<engine::Image*> images;
    std::vector<engine::GameObject*> pages;
    for (int i = 0; i < 3; ++i) {
        // The starting sprite is neither "on" nor "off", so a tab that still shows it was not
        // written to.
        images.push_back(
            &engine::GameObject::Create("Tab" + std::to_string(i), &panel).AddComponent<engine::Image>("untouched"));
        pages.push_back(&engine::GameObject::Create("Page" + std::to_string(i), &panel));
        // Tabs and pages are matched by position, so both lists must grow together.
        tabs.m_Tabs.emplace_back(images.back());
        tabs.m_Childs.emplace_back(pages.back());
    }
    panel.SetActive(true);
    EXPECT_TRUE(pages[0]->ActiveSelf());
    EXPECT_FALSE(pages[1]->ActiveSelf());
    EXPECT_FALSE(pages[2]->ActiveSelf());
    EXPECT_EQ(images[0]->SpriteId(), "on");

    // Going from 0 to 2 turns tab 0 off and tab 2 on; tab 1 keeps its starting sprite.
    tabs.Change(2);
    EXPECT_EQ(images[0]->SpriteId(), "off");
    EXPECT_EQ(images[2]->SpriteId(), "on");
    EXPECT_EQ(images[1]->SpriteId(), "untouched");
    EXPECT_FALSE(pages[0]->ActiveSelf());
    EXPECT_FALSE(pages[1]->ActiveSelf());
    EXPECT_TRUE(pages[2]->ActiveSelf());

    tabs.Change(3);  // no such tab: nothing changes
    // With three tabs the valid indexes are 0 to 2, so 3 is the first one past the end, and the
    // open page stays.
    EXPECT_EQ(tabs.m_Index, 2);
    EXPECT_TRUE(pages[2]->ActiveSelf());
}

}  // namespace
