// The clan screen's services and lists against the local backend: the clan list page by page to its end, a
// page that fails and is asked again, joining within the requirements, leaving, founding with the gem check
// and the name guard, and the members of a clan.
#include <gtest/gtest.h>

#include "ClanFixture.hpp"
#include "engine/Templates.hpp"
#include "social/clans/ClanScreen.hpp"

namespace {

using clantest::Player;
using namespace zk::Zentrik;

// A list with a scroll view and a row template holding a clan card.
struct ClanList {
    // Both pointers are null until MakeClanList fills them, and they point to components of an
    // object in the scene, so they must not be used after it is gone.
    ClanListController* list = nullptr;
    engine::ScrollRect* scroll = nullptr;
};

class ClanTest : public clantest::ClanFixture {
protected:
    // The clan list over `count` clans of a new owner, loading its first page.
    ClanListService& OpenClanList(const ClanList& made, int count);
};

// The object stays inactive until the row template and the scroll view are set, so the list does
// not become active half wired.
ClanList MakeClanList(engine::Scene& scene) {
    engine::GameObject& object = scene.CreateGameObject("ClanList");
    object.SetActive(false);
    ClanList made;
    made.scroll = &object.AddComponent<engine::ScrollRect>();
    engine::InstantiateOptions options;
    options.parent = &object;
    // The template is a child of the list but inactive itself, so it stays hidden when the list is
    // switched on. It does not count as a row: a first page gives a RowCount of 20.
    options.active = false;
    engine::GameObject* row = engine::Templates::InstantiateFrom(
        "Row", [](engine::GameObject& root) { root.AddComponent<ClanListItemController>(); }, options);
    made.list = &object.AddComponent<ClanListController>();
    made.list->m_ItemTemplate = row;
    made.list->m_ScrollRect = made.scroll;
    object.SetActive(true);
    return made;
}

// Returns before any row is there, so callers wait for the 20 rows of page 1. The service is given
// the injector rather than the finder, which is why Wire registers ClansFinder first.
ClanListService& ClanTest::OpenClanList(const ClanList& made, int count) {
    Player& owner = NewPlayer("Owner", false);
    ActAs(owner);
    SeedClans(owner, count);
    Wire<ClansFinder>();
    auto& service = services->AddComponent<ClanListService>();
    service.m_DependencyInjector = injector;
    service.m_ClanListController = made.list;
    return service;
}

// Goes by way of the top so that the position changes from 1 to 0 on each call. With the list
// already at the bottom, setting 0 alone would change nothing.
void ScrollToBottom(engine::ScrollRect& scroll) {
    scroll.SetVerticalNormalizedPosition(1.0f);
    scroll.SetVerticalNormalizedPosition(0.0f);
}

TEST_F(ClanTest, TheClanListPagesToItsEndAndAsksOnlyAtTheBottom) {
    ClanList made = MakeClanList(*scene);
    ClanListService& service = OpenClanList(made, 25);
    ASSERT_TRUE(Until([&] { return made.list->RowCount() == 20; }));

    made.scroll->SetVerticalNormalizedPosition(0.5f);  // half way: no page
    made.scroll->SetVerticalNormalizedPosition(0.3f);
    ASSERT_TRUE(Until([] { return true; }));
    // Neither 0.5 nor 0.3 is the bottom, so the one request is still that of page 1.
    EXPECT_EQ(Requests("GET", "/clan/list/"), 1u);

    ScrollToBottom(*made.scroll);
    ASSERT_TRUE(Until([&] { return made.list->RowCount() == 25; }));
    ScrollToBottom(*made.scroll);  // page 3 is empty: the end
    // Page 2 with its 5 clans is short but not taken as the end; the empty page 3 is what sets
    // m_ReachedEnd.
    ASSERT_TRUE(Until([&] { return service.m_ReachedEnd; }));
    ScrollToBottom(*made.scroll);
    ScrollToBottom(*made.scroll);
    ASSERT_TRUE(Until([&] { return !service.m_Loading; }));
    // The three requests brought 20, 5 and 0 clans; the two scrolls after the end added none.
    EXPECT_EQ(Requests("GET", "/clan/list/"), 3u) << "nothing is asked past an empty page";
    EXPECT_EQ(made.list->RowCount(), 25u);
}

TEST_F(ClanTest, APageThatFailsIsAskedAgainOnTheNextReachOfTheBottom) {
    ClanList made = MakeClanList(*scene);
    ClanListService& service = OpenClanList(made, 25);
    ASSERT_TRUE(Until([&] { return made.list->RowCount() == 20; }));

    // A refusal, then an answer that does not read as a page: each leaves the list as it was.
    const char* failures[][2] = {{"500", R"({"statusCode":500,"success":false,"message":"down"})"},
                                 {"200", R"({"statusCode":200,"success":true,"message":"ok","data":{"clans":7}})"}};
    // Goes up by one for each scroll, so a failed page that was asked again without a scroll would
    // break the exact count.
    std::size_t asked = 0;
    for (const auto& [status, body] : failures) {
        SCOPED_TRACE(body);
        backend.Script("GET", "/clan/list/2", {std::stoi(status), body});
        ScrollToBottom(*made.scroll);
        ++asked;
        // The request is counted before its answer is handled, so m_Loading must be false as well
        // before the page and the rows are looked at.
        ASSERT_TRUE(Until([&] { return Requests("GET", "/clan/list/2") == asked && !service.m_Loading; }));
        // Staying at 1 is what makes the next reach of the bottom ask for page 2 again instead of
        // skipping to page 3.
        EXPECT_EQ(service.m_CurrentPage, 1);
        EXPECT_EQ(made.list->RowCount(), 20u);
    }
    // The scripted answer holds until it is taken away; from here the backend answers page 2
    // itself.
    backend.Unscript("GET", "/clan/list/2");
    ScrollToBottom(*made.scroll);
    ASSERT_TRUE(Until([&] { return made.list->RowCount() == 25; })) << "page 2 asked again";
    EXPECT_EQ(Requests("GET", "/clan/list/2"), asked + 1);
}

TEST_F(ClanTest, JoiningWithinTheRequirementsThenLeaving) {
    Player& owner = NewPlayer("Owner", false);
    Player& player = NewPlayer("Player", false);
    SeedClans(owner, 1, /*minLevel=*/10, /*minCups=*/100);
    // With the owner as a member, the count after the join is two.
    state->Social().AddClanMember("clan-0", owner.Id());
    ActAs(player);
    Wire<ClanEnterer>();
    Wire<ClanExiter>();
    Wire<CurrentClanFinder>();
    Wire<ClanMembersFinder>();
    auto& current = services->AddComponent<CurrentClanService>();
    current.m_DependencyInjector = injector;
    auto& join = services->AddComponent<ClanJoinService>();
    join.m_DependencyInjector = injector;
    // The join and exit services share one CurrentClanService, so both work on the same idea of
    // the player's clan.
    join.m_CurrentClanService = &current;
    auto& exit = services->AddComponent<ClanExitService>();
    exit.m_DependencyInjector = injector;
    exit.m_CurrentClanService = &current;
    // Waits for the read of the player's own clan before the list is fetched, as this prefix would
    // count the list request too.
    ASSERT_TRUE(Until([&] { return Requests("GET", "/clan/") == 1; }));
    ClanPtr clan = Await(repository->Clans(1))->Clans().at(0);

    // Level 10 with a total of 1090 trophies but 90 now: the current trophies count.
    StoreProfile(player, 10, 90, 0);
    backend.ClearRequests();
    // Raises the event that the join service listens to, in place of a press on the card. The
    // notice is there when Invoke returns, so no wait is needed.
    ClanSeenController::OnClanJoin.Invoke(clan);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().title, "cant_enter_clan_notification_title");
    // The refusal is made on the client, from the shared profile, and nothing is posted.
    EXPECT_EQ(Requests("POST", "/clan/"), 0u);

    // 100 trophies equal the clan's minimum, which is enough.
    StoreProfile(player, 10, 100, 0);
    ClanSeenController::OnClanJoin.Invoke(clan);
    EXPECT_EQ(notices.back().title, "ensure_join_clan_notification_title");
    Confirm();
    ASSERT_TRUE(Until([&] { return notices.back().title == "enter_clan_succesfull_notification_title"; }));
    ClanPtr stored = zk::SharedData<Clan>::Instance().GetStored(zk::SharedDataKeys::Clan);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Id(), "clan-0");
    EXPECT_EQ(Await(repository->Members(clan, 1))->Members().size(), 2u);

    // Leaving: forgotten even though the refresh of the player's clan then fails.
    backend.Script("GET", "/clan/", {500, R"({"statusCode":500,"success":false,"message":"down"})"});
    ClanSeenController::OnClanExit.Invoke(clan);
    EXPECT_EQ(notices.back().title, "ensure_exit_clan_notification_title");
    Confirm();
    ASSERT_TRUE(Until([&] { return notices.back().title == "exit_clan_succesfull_title"; }));
    // An empty pointer means that no clan is stored. It holds although the scripted 500 keeps the
    // refresh from confirming it.
    EXPECT_FALSE(zk::SharedData<Clan>::Instance().GetStored(zk::SharedDataKeys::Clan));
    EXPECT_FALSE(state->Social().ClanOf(player.Id()));
}

TEST_F(ClanTest, AFailedEnterIsToldToThePlayer) {
    Player& owner = NewPlayer("Owner", false);
    Player& player = NewPlayer("Player", false);
    SeedClans(owner, 1);
    ActAs(player);
    Wire<ClanEnterer>();
    Wire<CurrentClanFinder>();
    auto& join = services->AddComponent<ClanJoinService>();
    join.m_DependencyInjector = injector;
    // Level 5 and 5 trophies meet the seeded defaults of 1 and 0, so the client's own check passes
    // and the question is asked.
    StoreProfile(player, 5, 5, 0);
    // Fetched before the requirements change, so this copy still carries the old ones.
    ClanPtr clan = Await(repository->Clans(1))->Clans().at(0);
    // The clan asks for more since the list was read: the backend refuses.
    state->Social().RemoveClan("clan-0");
    // Puts back the same id, now asking for level 50 and 5000 trophies. The client judges by the
    // copy it holds and sends the request, which the backend then turns down.
    SeedClans(owner, 1, 50, 5000);
    ClanSeenController::OnClanJoin.Invoke(clan);
    Confirm();
    ASSERT_TRUE(Until([&] { return notices.back().title == "Error"; }));
    EXPECT_NE(notices.back().message.find("Could not enter"), std::string::npos);
    EXPECT_FALSE(zk::SharedData<Clan>::Instance().GetStored(zk::SharedDataKeys::Clan));
}

TEST_F(ClanTest, FoundingChecksTheNameAndTellsAShortBalance) {
    Player& player = NewPlayer("Founder", false);
    ActAs(player);
    Wire<ClanCreator>();
    Wire<CurrentClanFinder>();
    auto& create = services->AddComponent<ClanCreateService>();
    create.m_DependencyInjector = injector;

    // A name of spaces counts as no name. Create answers at once with a plain notice that has no
    // action, so there is nothing to confirm.
    create.SetName("   ");
    create.Create();
    EXPECT_EQ(notices.back().message, "Enter clan name first!");
    EXPECT_FALSE(notices.back().action);

    // One hundredth short of the price of 20, so a balance rounded up would wrongly pass.
    StoreProfile(player, 1, 0, 19.99);
    create.SetName("  Wolves  ");
    create.SetIcon("3");
    create.SetRequirements(2, 50);
    create.Create();
    // The question comes even with too few gems; the short balance is told after the confirmation,
    // and the gems stay as they were.
    Confirm();
    ASSERT_TRUE(Until([&] { return notices.back().title == "Error"; }));
    EXPECT_EQ(notices.back().message, "You don't have enough balance, stop by the store to get some gems");
    EXPECT_EQ(state->Profile(player.Id())->profile.wallet.balances.gems, 19.99);

    // Just the balance changes: the name, icon and requirements set earlier are still held by the
    // service, so Create can be called again directly.
    StoreProfile(player, 1, 0, 100);
    // Cleared so that the first request found below is the founding itself.
    backend.ClearRequests();
    create.Create();
    Confirm();
    ASSERT_TRUE(Until([&] { return notices.back().title == "clan_created_notification_title"; }));
    const localbackend::Request sent = GameRequests().at(0);
    EXPECT_EQ(sent.form.at("clanName"), "  Wolves  ") << "sent as typed";
    EXPECT_EQ(sent.form.at("clanIcon"), "3");
    EXPECT_EQ(sent.form.at("minCups"), "50");
    EXPECT_EQ(sent.form.at("minLevel"), "2");
    ClanPtr stored = zk::SharedData<Clan>::Instance().GetStored(zk::SharedDataKeys::Clan);
    ASSERT_TRUE(stored);
    // The spaces sent with the name are gone in the clan that comes back, so the trimming is done
    // on the backend's side.
    EXPECT_EQ(stored->Name(), "Wolves");
    EXPECT_EQ(stored->Requirements().MinTrophies(), 50);
    EXPECT_EQ(state->Profile(player.Id())->profile.wallet.balances.gems, 80);
}

TEST_F(ClanTest, AFoundingWhoseScreenGoesWhileTheBackendAnswersStopsThere) {
    Player& player = NewPlayer("Founder", false);
    ActAs(player);
    StoreProfile(player, 1, 0, 100);
    Wire<ClanCreator>();
    auto& finder = Wire<CurrentClanFinder>();
    auto& create = services->AddComponent<ClanCreateService>();
    create.m_DependencyInjector = injector;
    create.SetName("Wolves");
    create.Create();
    Confirm();
    // The founding has been confirmed but not yet answered. The finder and the service go while
    // ClanCreator stays, so the answer arrives with nobody left to tell the player or refresh the
    // clan.
    engine::Destroy(&finder);
    engine::Destroy(&create);
    // Losing the screen does not cancel the founding: the backend still makes the player a member.
    ASSERT_TRUE(Until([&] { return state->Social().ClanOf(player.Id()).has_value(); }));
    // The condition is false on purpose, so the wait runs to its limit, and its result is ignored.
    Until([] { return false; }, 60);  // the answer reaches the client
    EXPECT_EQ(notices.back().title, "ensure_create_clan_notification_title") << "nothing told after the screen went";
    // No read of the player's clan followed the answer.
    EXPECT_EQ(Requests("GET", "/clan/"), 0u);
}

TEST_F(ClanTest, TheBackendGuardsClanNamesAndMembership) {
    Player& player = NewPlayer("Founder", false);
    Player& other = NewPlayer("Other", false);
    // Both can pay the 20 gems, so the refusals below come from the name or the membership and not
    // from the balance.
    for (const Player* p : {&player, &other})
        ASSERT_TRUE(
            state->EditProfile(p->Id(), [](zk::ProfileHttpResponseData& d) { d.profile.wallet.balances.gems = 100; }));
    // Posts straight to the route, past the client's own name check, and gives back the status.
    auto create = [&](const Player& as, const std::string& name) {
        return PostAs(
            as, "/clan/create",
            {{"clanName", name}, {"clanIcon", "1"}, {"clanBackground", "1"}, {"minCups", "0"}, {"minLevel", "0"}});
    };
    struct Case {
        const char* what;
        std::string name;
        int status;
    };
    // " ab " is two letters once its outer spaces are dropped, so padding does not help a short
    // name.
    const std::vector<Case> cases = {
        {"rich-text tags", "<b>Bold</b>", 400},
        {"too short", " ab ", 400},
        {"too long", std::string(21, 'x'), 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(create(player, c.name), c.status);
    }
    // Must succeed before the next two lines: it takes the name that "wolves" clashes with and
    // gives the player the clan that rules out "Bears".
    EXPECT_EQ(create(player, "Wolves"), 200);
    EXPECT_EQ(create(other, "wolves"), 409) << "names compare without case";
    EXPECT_EQ(create(player, "Bears"), 409) << "one clan per player";
    // The refused founding left this player without a clan, so there is none to leave, and the
    // check below shows that it cost no gems.
    EXPECT_EQ(PostAs(other, "/clan/exit", {}), 404);
    EXPECT_EQ(state->Profile(other.Id())->profile.wallet.balances.gems, 100);
}

}  // namespace
