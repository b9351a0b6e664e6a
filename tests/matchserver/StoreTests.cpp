// The match store the queue routes and the room server's logic share: queues by mode, host and version,
// leaving and expiry, the rooms it opens, the loadouts it hands the logic, and claims that pay once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "localbackend/state/MatchStore.hpp"

namespace {

using localbackend::GameState;
using localbackend::MatchStore;
using localbackend::rooms::match::MatchReport;
using localbackend::rooms::match::MatchReportLine;

// Drives the match store without a room server: the fixture stands in for the code that opens
// rooms, and supplies the clock. Guests signed up in the game state enter queues, which opens or
// fills matches; finished matches are then handed in as reports, from which claims, cards and the
// best player are answered. The state and the store work on the same data, so tests often act
// through one and check through the other. SetUp has to install the opener and the clock before a
// test enters a queue.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Returning true tells the store that the room was opened. The arguments are kept so tests
        // can check what was asked for and how many rooms were opened.
        store->SetRoomOpener([this](const std::string& id, const engine::rooms::RoomMap& props, int places, int ttl) {
            opened.push_back({id, props, places, ttl});
            return true;
        });
        // The store reads the time through this function, so a test lets time pass by adding to
        // the field, without waiting.
        store->SetClock([this] { return now; });
    }
    std::string Guest() {
        localbackend::SignInResult r = state->SignUpGuest();
        EXPECT_TRUE(r);
        return r.tokens.userId;
    }
    std::vector<zk::MatchQueueHttp> Enter(const std::string& user, const std::vector<int>& modes, const std::string& host = "h") {
        // The version is fixed here, so in these tests the modes and the host decide which queue a
        // user lands in.
        auto queue = store->Enter(user, modes, host, "2.4.3", "");
        EXPECT_TRUE(queue);
        // A refused entry marks the test as failed and gives an empty list.
        return queue.value_or(std::vector<zk::MatchQueueHttp>{});
    }
    static MatchReport Report(const std::string& id, const std::vector<std::pair<std::string, int>>& players) {
        MatchReport report;
        report.matchId = id;
        report.modeId = 7;
        for (const auto& [user, position] : players) {
            MatchReportLine line;
            line.userId = user;
            // A line counts as a bot's when its id begins with "bot"; the text elsewhere in an id
            // does not count. Ids like "ghost" therefore stand for real players, which matters for
            // claims.
            line.bot = user.rfind("bot", 0) == 0;
            // The position comes from the pair, not from the order of the lines, so a report may
            // list its players in any order.
            line.position = position;
            line.characterAsset = "00";
            line.weaponAssets = {"17", "13", "07"};
            report.lines.push_back(line);
        }
        return report;
    }

    struct Opened {
        std::string id;
        // A copy, since the opener receives the properties by reference.
        engine::rooms::RoomMap props;
        int places;
        int ttl;
    };
    std::shared_ptr<GameState> state = std::make_shared<GameState>();
    // Initialised from the state, so it has to be declared after it.
    std::shared_ptr<MatchStore> store = MatchStore::Of(state);
    std::vector<Opened> opened;
    std::chrono::steady_clock::time_point now{};
};

TEST_F(StoreTest, OneStorePerStateSharedByWhoeverAsks) {
    // The same pointer, not an equal store: the queue routes and the match logic each ask for it
    // and must see the same matches.
    EXPECT_EQ(MatchStore::Of(state), store);
    auto other = std::make_shared<GameState>();
    EXPECT_NE(MatchStore::Of(other), store);
}

TEST_F(StoreTest, AQueueFillsOneMatchAtATimeAndListsWhatWasThereBeforeTheNewcomer) {
    const std::string u1 = Guest(), u2 = Guest(), u3 = Guest();
    std::vector<zk::MatchQueueHttp> first = Enter(u1, {1});
    ASSERT_EQ(first.size(), 1u);
    // The list is taken before the newcomer is added, so the first to arrive sees nobody, and the
    // second sees the first but not itself.
    EXPECT_TRUE(first[0].preloadPlayers.empty());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].id, first[0].id);
    EXPECT_EQ(opened[0].places, 2);
    EXPECT_EQ(opened[0].props.at("gm_id"), engine::rooms::RoomValue{1});
    EXPECT_EQ(opened[0].props.at("gm"), engine::rooms::RoomValue{1});
    EXPECT_EQ(opened[0].ttl, 60000);

    std::vector<zk::MatchQueueHttp> second = Enter(u2, {1});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].id, first[0].id);
    ASSERT_EQ(second[0].preloadPlayers.size(), 1u);
    EXPECT_EQ(second[0].preloadPlayers[0].userId, u1);
    EXPECT_EQ(second[0].preloadPlayers[0].asset, "01");
    EXPECT_TRUE(store->Entry(first[0].id)->full);  // two places, two players

    // Full: the next one starts a match of its own; another host or version is another queue.
    std::vector<zk::MatchQueueHttp> third = Enter(u3, {1});
    ASSERT_EQ(third.size(), 1u);
    EXPECT_NE(third[0].id, first[0].id);
    EXPECT_EQ(opened.size(), 2u);
    // The third match still has a free place in the same mode, so getting a different id shows
    // that the host keeps the queues apart.
    EXPECT_NE(Enter(Guest(), {1}, "other-host").front().id, third[0].id);
}

TEST_F(StoreTest, TheFewestPlayersComeFirstAndAUserWaitsInOneMatchOnly) {
    const std::string u1 = Guest(), u2 = Guest(), u3 = Guest(), u4 = Guest();
    const std::string m1 = Enter(u1, {1}).front().id;
    Enter(u2, {1});
    const std::string m2 = Enter(u3, {1}).front().id;
    // The first match was full with u1 and u2. With u2 gone, both matches hold one player and have
    // one free place, so both are offered to u4.
    store->LeftBeforeStart(m1, u2);  // m1 has one player again
    std::vector<zk::MatchQueueHttp> both = Enter(u4, {1});
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].preloadPlayers.size(), 1u);
    EXPECT_EQ(both[1].preloadPlayers.size(), 1u);
    EXPECT_TRUE(store->Entry(both[0].id)->full);  // u4 went into the first listed
    // Asking again moves a user: it leaves the match it waited in.
    Enter(u1, {7});
    // The sum over both matches is checked because either may have been listed first. If u4 joined
    // m1, each now holds one player; if it joined m2, that one holds two and m1 is empty. An
    // emptied match still has its entry.
    std::size_t waiting = 0;
    for (const std::string& m : {m1, m2}) {
        std::optional<zk::MatchQueueHttp> entry = store->Entry(m);
        ASSERT_TRUE(entry);
        waiting += entry->preloadPlayers.size();
        for (const zk::PreloadPlayer& p : entry->preloadPlayers) EXPECT_NE(p.userId, u1);
    }
    EXPECT_EQ(waiting, 2u);  // u2 left and u1 moved on: u3 and u4 wait
}

TEST_F(StoreTest, SearchingAllModesTakesAnyOfThemAndABegunMatchTakesNobody) {
    const std::string u1 = Guest(), u2 = Guest(), u3 = Guest();
    const std::string dm = Enter(u1, {7}).front().id;
    // Joining a match that already waits comes before the order of the modes: mode 1 is named
    // first, yet u2 joins the open match of mode 7 rather than starting a new one.
    EXPECT_EQ(Enter(u2, {1, 7}).front().id, dm);
    // From here the match is closed to the queue although it still has places, so u3 cannot be
    // sent into a running game.
    store->MatchStarted(dm);
    std::vector<zk::MatchQueueHttp> next = Enter(u3, {7, 1});
    EXPECT_NE(next.front().id, dm);
    EXPECT_EQ(store->Entry(next.front().id)->gameModeId, 7);  // a new one of the first mode
    EXPECT_FALSE(store->Enter(u3, {999}, "h", "v", ""));      // an unknown mode
    EXPECT_FALSE(store->Enter("nobody", {7}, "h", "v", ""));  // no loadout
}

TEST_F(StoreTest, AMatchNobodyBeganGoesWithItsRoomsTime) {
    const std::string id = Enter(Guest(), {7}).front().id;
    now += std::chrono::seconds(59);
    EXPECT_TRUE(store->Entry(id));
    // The limit itself counts as expired: at 59 seconds the entry is there, at exactly 60 it is
    // gone. This is the same span as the 60000 handed to the room opener, so the queue does not
    // offer a match whose room has run out.
    now += std::chrono::seconds(1);
    EXPECT_FALSE(store->Entry(id));
}

TEST_F(StoreTest, ThePlayersLoadoutIsWhatTheLogicBuildsItsCharacterFrom) {
    const std::string u = Guest();
    auto entrant = store->Entrant(u);
    ASSERT_TRUE(entrant);
    EXPECT_EQ(entrant->character.asset, "00");
    EXPECT_EQ(entrant->character.skin, "");
    // The order is that of the slots: primary, secondary, complement. The logic builds the
    // character's weapons by this index.
    EXPECT_EQ(entrant->weapons[0].asset, "02");
    EXPECT_EQ(entrant->weapons[1].asset, "03");
    EXPECT_EQ(entrant->weapons[2].asset, "07");
    EXPECT_EQ(entrant->weapons[1].name, "RUSTY");
    // The nickname is compared with the profile because a guest's name is not known beforehand.
    EXPECT_EQ(entrant->nickname, state->Profile(u)->profile.nickname);
    EXPECT_FALSE(store->Entrant("nobody"));
}

TEST_F(StoreTest, AClaimPaysThePlayersPositionOnceEvenWhenClaimedTwiceAtOnce) {
    const std::string winner = Guest(), loser = Guest();
    // The bot is second on purpose: it has a line in the report and still may not claim, while a
    // guest without a line is refused for the same reason. An unknown match is told apart from
    // both.
    store->MatchFinished(Report("m", {{winner, 0}, {loser, 2}, {"bot-m-1", 1}}));
    EXPECT_EQ(store->Claim("other", winner).refusal, MatchStore::ClaimRefusal::NoResult);
    EXPECT_EQ(store->Claim("m", "bot-m-1").refusal, MatchStore::ClaimRefusal::NotAPlayer);
    EXPECT_EQ(store->Claim("m", Guest()).refusal, MatchStore::ClaimRefusal::NotAPlayer);

    const std::size_t before = state->Inventory(winner)->items.size();
    std::atomic<int> paid{0};
    std::vector<std::thread> claims;
    claims.reserve(8);
    for (int i = 0; i < 8; ++i)
        claims.emplace_back([&] {
            // Checking for an earlier claim and marking the new one must happen as one step. If
            // two threads could both pass the check before either set the mark, more than one
            // would be paid.
            if (store->Claim("m", winner).refusal == MatchStore::ClaimRefusal::None) ++paid;
        });
    for (std::thread& t : claims) t.join();
    EXPECT_EQ(paid.load(), 1);
    // The inventory is counted as well as the answers, since a prize granted twice behind a single
    // success would otherwise go unnoticed.
    EXPECT_EQ(state->Inventory(winner)->items.size(), before + store->Rules().prizes.winner.size());
    EXPECT_EQ(store->Claim("m", winner).refusal, MatchStore::ClaimRefusal::AlreadyClaimed);

    MatchStore::ClaimResult lost = store->Claim("m", loser);
    ASSERT_EQ(lost.refusal, MatchStore::ClaimRefusal::None);
    EXPECT_FALSE(lost.data.winner);
    EXPECT_EQ(lost.data.position, 2);
    EXPECT_EQ(lost.data.gameModeId, 7);
    ASSERT_EQ(lost.data.prizes.size(), store->Rules().prizes.others.size());
    // A second report of the same match changes nothing.
    store->MatchFinished(Report("m", {{loser, 0}}));
    // The first report had three lines and the second has one, so a size of 3 shows the first was
    // kept. Replacing it would also reopen prizes that were already paid.
    EXPECT_EQ(store->Result("m")->lines.size(), 3u);
}

TEST_F(StoreTest, APlayersFirstStoredResultMakesItsProfileNoLongerNew) {
    const std::string played = Guest(), waiting = Guest();
    ASSERT_TRUE(state->Profile(played)->profile.isNew);
    store->MatchFinished(Report("first", {{played, 0}, {"bot-first-1", 1}}));
    EXPECT_FALSE(state->Profile(played)->profile.isNew);
    EXPECT_TRUE(state->Profile(waiting)->profile.isNew) << "a player who has not played stays new";
    // A result that was not kept (its database write fails) leaves the player new.
    state->Db()->Exec(
        "CREATE TEMP TRIGGER no_results BEFORE INSERT ON match_results BEGIN SELECT RAISE(ABORT, 'full'); END");
    // A temporary trigger belongs to the connection that created it, so it works here because the
    // store writes through the same database object. The insert aborts, and the profile must not
    // change when there is no stored result behind it.
    store->MatchFinished(Report("lost", {{waiting, 0}}));
    EXPECT_FALSE(store->Result("lost"));
    EXPECT_TRUE(state->Profile(waiting)->profile.isNew);
}

TEST_F(StoreTest, AClaimGrantsEveryPrizeOrNoneAndAFailedOneCanBeMadeAgain) {
    const std::string winner = Guest();
    store->MatchFinished(Report("m", {{winner, 0}, {"ghost", 1}}));
    auto count = [&](std::int32_t itemId) {
        // The inventory is read afresh on each call and held in a local, because the items below
        // are a reference into it.
        const auto inventory = state->Inventory(winner);
        const auto& items = inventory->items;
        return std::count_if(items.begin(), items.end(), [&](const auto& item) { return item.id == itemId; });
    };
    const auto boxes = count(7);
    // The inventory takes the box but not the tickets: the box goes back out with the claim's mark.
    state->Db()->Exec(
        "CREATE TEMP TRIGGER no_tickets BEFORE INSERT ON inventory_items WHEN NEW.item_id = 28"
        " BEGIN SELECT RAISE(ABORT, 'no room for tickets'); END");
    // Only item 28 is blocked, so item 7 can already have been inserted when the claim fails. The
    // unchanged count below shows that it was taken back.
    EXPECT_EQ(store->Claim("m", winner).refusal, MatchStore::ClaimRefusal::PrizeFailed);
    EXPECT_EQ(count(7), boxes);
    state->Db()->Exec("DROP TRIGGER no_tickets");
    MatchStore::ClaimResult paid = store->Claim("m", winner);
    // This also proves that the failed attempt left no mark, as the answer would otherwise be
    // AlreadyClaimed.
    ASSERT_EQ(paid.refusal, MatchStore::ClaimRefusal::None);
    EXPECT_EQ(paid.data.prizes.size(), 2u);
    EXPECT_EQ(count(7), boxes + 1);
    // A player the inventory does not know (its account is gone) gets no prize listed.
    EXPECT_EQ(store->Claim("m", "ghost").refusal, MatchStore::ClaimRefusal::PrizeFailed);
}

TEST_F(StoreTest, PastTheCapOnlyResultsWhosePrizesAreAllClaimedGo) {
    const std::string waiting = Guest(), paid = Guest();
    // The oldest result of all, so dropping by age alone would remove this one first and lose a
    // prize its player is still owed.
    store->MatchFinished(Report("unclaimed", {{waiting, 0}}));
    store->MatchFinished(Report("claimed", {{paid, 0}}));
    ASSERT_EQ(store->Claim("claimed", paid).refusal, MatchStore::ClaimRefusal::None);
    // 1000 results in all: the cap.
    for (int i = 0; i < 998; ++i) store->MatchFinished(Report("bots-" + std::to_string(i), {{"bot-x", 0}}));
    EXPECT_TRUE(store->Result("claimed"));
    store->MatchFinished(Report("one-more", {{"bot-x", 0}}));
    EXPECT_FALSE(store->Result("claimed"));  // the oldest with nothing left to claim
    // A match of bots has nothing to claim and could go as well, but it is younger than the
    // claimed one, and one result over the cap removes just one.
    EXPECT_TRUE(store->Result("bots-0"));
    EXPECT_EQ(store->Claim("unclaimed", waiting).refusal, MatchStore::ClaimRefusal::None);
}

TEST_F(StoreTest, CardsTheBestPlayerAndTeams) {
    const std::string u = Guest();
    MatchReport report = Report("m", {{u, 1}, {"bot-m-1", 0}});
    // Both have two kills, so damage decides: 150 against 100.
    report.lines[0].kills = 2;
    report.lines[0].damage = 100;
    report.lines[1].kills = 2;
    report.lines[1].damage = 150;
    report.lines[1].team = 1;
    store->MatchFinished(report);
    auto mvp = store->Mvp("m");
    ASSERT_TRUE(mvp);
    EXPECT_EQ(mvp->userId, "bot-m-1");                       // as many kills, more damage
    EXPECT_EQ(mvp->army.primary.genetic.asset, "17");      // a bot's card made of its assets
    auto card = store->Card("m", u);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->army.character.id, state->SelectedHeroes(u)->character.id);  // the player's own heroes
    auto team = store->Team("m", 1);
    ASSERT_TRUE(team);
    // Only the bot was put in team 1; the player keeps the line's default team and must not
    // appear.
    ASSERT_EQ(team->size(), 1u);
    EXPECT_FALSE(store->Card("m", "nobody"));
    EXPECT_FALSE(store->Mvp("other"));
}

}  // namespace
