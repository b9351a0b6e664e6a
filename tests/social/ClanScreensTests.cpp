// The clan screen as the lobby builds it, played through its widgets' paths against the local backend: the
// clan list page by page, a clan opened with its members, joining and leaving it, and founding a clan from the
// form (name, requirements, pictures) that then shows as the player's own, with the player among its members.
#include <gtest/gtest.h>

#include <string>

#include "ClanFixture.hpp"
#include "content/scenes/ClanScreens.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/ui/InputDriver.hpp"
#include "framework/SpriteTables.hpp"

namespace {

using clantest::Player;
using engine::InputDriver;
using namespace zk::Zentrik;

// Root of the paths that At builds. Parts outside the clan screen, such as the Canvas/Clans
// button, are given by their full path.
constexpr const char* kScreen = "Canvas/ClanScreen";

std::string At(const std::string& path) { return std::string(kScreen) + "/" + path; }

class ClanScreensTest : public clantest::ClanFixture {
protected:
    // Builds the whole screen and opens it through its button. The tests call it after ActAs and
    // StoreProfile, so the screen starts with the acting player and a profile already shared.
    void Open() {
        engine::GameObject& tables = scene->CreateGameObject("SpriteTables");
        tables.AddComponent<zk::IconClanSprites>();
        tables.AddComponent<zk::BackgroundSprites>();
        engine::GameObject& canvas = content::parts::Screen(*scene);
        content::BuildClanScreens(canvas, *services, *injector);
        Click("Canvas/Clans");
    }

    // The tests read a null from FindObject as hidden: Browse stops being found once a clan is
    // opened and is found again after Back.
    static bool Shows(const std::string& path) { return InputDriver::FindObject(path) != nullptr; }

    // Returns a marker holding the path when the object or its Text is absent, rather than
    // failing. That lets Until poll a row that has not come yet, and a failed EXPECT_EQ prints
    // which path was absent.
    static std::string TextOf(const std::string& path) {
        engine::GameObject* object = InputDriver::FindObject(path);
        auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : "<not shown: " + path + ">";
    }

    static std::string SpriteOf(const std::string& path) {
        engine::GameObject* object = InputDriver::FindObject(path);
        auto* image = object ? object->GetComponent<engine::Image>() : nullptr;
        return image ? image->SpriteId() : "<not shown: " + path + ">";
    }

    // A failed ASSERT leaves this helper but not the test that called it, so later steps still run
    // and may fail too; the first failure in the output is the one to read.
    static void Click(const std::string& path) {
        const engine::UiResult result = InputDriver::Click(path);
        ASSERT_TRUE(result.Ok()) << result.message;
    }

    static void Type(const std::string& path, const std::string& text) {
        const engine::UiResult result = InputDriver::Type(path, text);
        ASSERT_TRUE(result.Ok()) << result.message;
    }

    // Presses "Yes" on the confirmation that must be the last notice, then waits for the outcome's title.
    void ConfirmUntil(const std::string& asked, const std::string& outcome) {
        // The title is checked before the press, so the action of an unexpected notice is not run.
        // Notices are appended, so the last one is the newest.
        ASSERT_FALSE(notices.empty());
        ASSERT_EQ(notices.back().title, asked);
        Confirm();
        // Printing the last title on a timeout tells a refusal, such as "Error", from an outcome
        // that did not come.
        ASSERT_TRUE(Until([&] { return notices.back().title == outcome; })) << "last notice " << notices.back().title;
    }

    // The row of the clan list showing that clan's name.
    std::string RowOf(const std::string& name) {
        // Rows count from 1 without gaps, so the first absent number ends the search. Seeded clan
        // names count from 0, so "Clan 3" need not stand in row 3, and the whole name is compared
        // so that "Clan 13" does not match it.
        for (int i = 1; Shows(At("Browse/Clans/Content/Clan " + std::to_string(i))); ++i) {
            std::string row = At("Browse/Clans/Content/Clan " + std::to_string(i));
            if (TextOf(row + "/Name") == name) return row;
        }
        // Passed on to Click, this is a path that no row has, so the click fails there.
        return "<no row of " + name + ">";
    }
};

TEST_F(ClanScreensTest, BrowsingPageByPageOpeningAClanJoiningAndLeavingIt) {
    Player& owner = NewPlayer("Owner", false);
    Player& player = NewPlayer("Player", false);
    // 25 clans make a full page of 20 and a second one of 5. The requirements equal the player's
    // level 5 and 50 trophies below, so the join also shows that meeting them exactly is enough.
    SeedClans(owner, 25, /*minLevel=*/5, /*minCups=*/50);
    // Seeding a clan names its owner but the membership is added here, which gives clan-3 the one
    // member that the card and the member list must show.
    state->Social().AddClanMember("clan-3", owner.Id());
    ActAs(player);
    StoreProfile(player, 5, 50, 0);
    Open();

    ASSERT_TRUE(Until([&] { return Shows(At("Browse/Clans/Content/Clan 20")); }));
    // Row 21 would mean that page 2 was asked for before any scroll.
    EXPECT_FALSE(Shows(At("Browse/Clans/Content/Clan 21")));
    ASSERT_TRUE(Until([&] {
        // The path is compared whole, because the prefix count of Requests would also take in the
        // /clan/list/ pages.
        for (const localbackend::Request& r : GameRequests())
            if (r.method == "GET" && r.path == "/clan/") return true;
        return false;
    })) << "the player's own clan is read";
    EXPECT_FALSE(Shows(At("Mine"))) << "in no clan: no own-clan card";
    // A vertical position of 0 is the bottom of the list, where the next page is asked for.
    ASSERT_TRUE(InputDriver::Scroll(At("Browse/Clans"), 0.0f).Ok());
    ASSERT_TRUE(Until([&] { return Shows(At("Browse/Clans/Content/Clan 25")); })) << "page 2 at the bottom";

    Click(RowOf("Clan 3") + "/Select");
    EXPECT_EQ(TextOf(At("Browse/Selected/Name")), "Clan 3");
    Click(At("Browse/Selected/See"));
    EXPECT_FALSE(Shows(At("Browse"))) << "the list gives way to the opened clan";
    EXPECT_EQ(TextOf(At("Clan/Card/Name")), "Clan 3");
    EXPECT_EQ(TextOf(At("Clan/Card/Members")), "1");
    EXPECT_EQ(TextOf(At("Clan/Card/Requirements/MinLevel")), "5");
    EXPECT_EQ(TextOf(At("Clan/Card/Requirements/MinTrophies")), "50");
    EXPECT_TRUE(Shows(At("Clan/Card/Join")));
    EXPECT_FALSE(Shows(At("Clan/Card/Leave")));
    // The member rows arrive after the card is shown, so they are waited for, while the card's own
    // texts are read at once.
    ASSERT_TRUE(Until([&] { return TextOf(At("Clan/Members/Content/Member 1/Name")) == "Owner"; }));
    EXPECT_FALSE(Shows(At("Clan/Members/Content/Member 2")));

    // The button just raises the question; the join is sent when ConfirmUntil presses the notice's
    // action.
    Click(At("Clan/Card/Join"));
    ConfirmUntil("ensure_join_clan_notification_title", "enter_clan_succesfull_notification_title");
    EXPECT_EQ(state->Social().ClanOf(player.Id()).value_or(""), "clan-3");
    // Read without a wait: both the opened card and the own-clan card must already be up to date
    // when the success notice is there.
    EXPECT_TRUE(Shows(At("Clan/Card/Leave")));
    EXPECT_FALSE(Shows(At("Clan/Card/Join")));
    EXPECT_EQ(TextOf(At("Mine/Name")), "Clan 3");

    Click(At("Clan/Card/Leave"));
    ConfirmUntil("ensure_exit_clan_notification_title", "exit_clan_succesfull_title");
    EXPECT_FALSE(state->Social().ClanOf(player.Id()));
    EXPECT_TRUE(Shows(At("Clan/Card/Join")));
    EXPECT_FALSE(Shows(At("Mine")));
    ASSERT_TRUE(Until([&] { return TextOf(At("Clan/Members/Content/Member 1/Name")) == "Owner"; }));
    EXPECT_FALSE(Shows(At("Clan/Members/Content/Member 2")));

    Click(At("Clan/Back"));
    // Going back keeps both loaded pages and the earlier selection, rather than starting the list
    // again from page 1.
    EXPECT_TRUE(Shows(At("Browse/Clans/Content/Clan 25")));
    EXPECT_EQ(TextOf(At("Browse/Selected/Name")), "Clan 3");
    EXPECT_FALSE(Shows(At("Clan")));
}

TEST_F(ClanScreensTest, AClanFoundedFromTheFormIsThePlayersOwnWithThePlayerAsItsMember) {
    Player& player = NewPlayer("Founder", false);
    ActAs(player);
    // Founding costs 20 gems, so these 100 must end as the 80 checked below.
    StoreProfile(player, 3, 0, 100);
    Open();

    Click(At("Found"));
    // The wait is for the icons alone; the backgrounds are then expected to be there as well.
    ASSERT_TRUE(Until([&] { return Shows(At("CreateForm/Icons/Icon 4")); })) << "one option per insignia";
    EXPECT_TRUE(Shows(At("CreateForm/Backgrounds/Background 4")));
    EXPECT_FALSE(Shows(At("CreateForm/Preview"))) << "no preview before the first edit";
    Type(At("CreateForm/Name"), "Wolves");
    EXPECT_EQ(TextOf(At("CreateForm/Preview/Name")), "Wolves");
    Type(At("CreateForm/MinLevel"), "2");
    Type(At("CreateForm/MinTrophies"), "50");
    // The icon and the background get different numbers, 3 and 2, so a mix-up between them would
    // show in the preview and in the stored clan.
    Click(At("CreateForm/Icons/Icon 3/Pick"));
    Click(At("CreateForm/Backgrounds/Background 2/Pick"));
    EXPECT_EQ(SpriteOf(At("CreateForm/Preview/Insignia/Icon")), "ui/clans/icon_3");
    EXPECT_EQ(SpriteOf(At("CreateForm/Preview/Insignia/Background")), "ui/clans/background_2");
    EXPECT_EQ(TextOf(At("CreateForm/Preview/Requirements/MinLevel")), "2");
    EXPECT_EQ(TextOf(At("CreateForm/Preview/Requirements/MinTrophies")), "50");

    Click(At("CreateForm/Create"));
    ConfirmUntil("ensure_create_clan_notification_title", "clan_created_notification_title");
    EXPECT_FALSE(Shows(At("CreateForm"))) << "the form closes once founded";
    // The backend gives the new clan its id, so the clan is found through its member.
    const std::optional<std::string> clanId = state->Social().ClanOf(player.Id());
    ASSERT_TRUE(clanId);
    const std::optional<localbackend::ClanRecord> clan = state->Social().Clan(*clanId);
    ASSERT_TRUE(clan);
    EXPECT_EQ(clan->name, "Wolves");
    EXPECT_EQ(clan->icon, 3);
    EXPECT_EQ(clan->background, 2);
    EXPECT_EQ(clan->minLevel, 2);
    EXPECT_EQ(clan->minCups, 50);
    EXPECT_EQ(state->Profile(player.Id())->profile.wallet.balances.gems, 80);
    // Unlike after a join, the own-clan card is waited for here and may come later than the
    // success notice.
    ASSERT_TRUE(Until([&] { return TextOf(At("Mine/Name")) == "Wolves"; }));
    EXPECT_EQ(SpriteOf(At("Mine/Insignia/Icon")), "ui/clans/icon_3");

    // The own-clan card fills the same Selected panel as a row of the list, so See opens the clan
    // in the same way.
    Click(At("Mine/Select"));
    Click(At("Browse/Selected/See"));
    EXPECT_TRUE(Shows(At("Clan/Card/Leave")));
    EXPECT_FALSE(Shows(At("Clan/Card/Join")));
    ASSERT_TRUE(Until([&] { return TextOf(At("Clan/Members/Content/Member 1/Name")) == "Founder"; }));
}

// Another backend may hand out a clan name with markup: every label and notice shows it as typed.
TEST_F(ClanScreensTest, AClanNameWithMarkupShowsAsTypedOnTheCardsAndInTheNotices) {
    Player& owner = NewPlayer("Owner", false);
    Player& player = NewPlayer("Player", false);
    // Put straight into the state, since the backend's create route refuses names with tags.
    state->Social().AddClan({"clan-x", "<color=red>Red</color>", owner.Id(), 1, 1, 0, 0});
    ActAs(player);
    StoreProfile(player, 1, 0, 0);
    Open();
    const std::string shown = "\u2039color=red\u203ARed\u2039/color\u203A";
    ASSERT_TRUE(Until([&] { return Shows(At("Browse/Clans/Content/Clan 1")); }));
    EXPECT_EQ(TextOf(At("Browse/Clans/Content/Clan 1/Name")), shown);
    Click(At("Browse/Clans/Content/Clan 1/Select"));
    Click(At("Browse/Selected/See"));
    EXPECT_EQ(TextOf(At("Clan/Card/Name")), shown);
    Click(At("Clan/Card/Join"));
    ASSERT_FALSE(notices.empty());
    // Checked before ConfirmUntil, which leaves the outcome as the last notice. The question
    // carries the name under newClan and the outcome under clanName.
    EXPECT_EQ(notices.back().placeholders["newClan"], shown);
    ConfirmUntil("ensure_join_clan_notification_title", "enter_clan_succesfull_notification_title");
    EXPECT_EQ(notices.back().placeholders["clanName"], shown);
    EXPECT_EQ(TextOf(At("Mine/Name")), shown);
}

}  // namespace
