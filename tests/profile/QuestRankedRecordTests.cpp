// The quest and league records: statuses, category order, remaining-time texts, rewards by position.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "profile/Profile.hpp"
#include "profile/Quest.hpp"
#include "profile/Ranked.hpp"

namespace {

// Builds a quest at 0 of 1 with the given status text unchanged. It carries one reward because the
// constructor refuses an empty list.
zk::QuestPtr MakeQuest(const std::string& id, const std::string& status) {
    return std::make_shared<zk::Quest>(id, "", 0, 1, "kills", status,
                                       std::vector<zk::Zentrik::InventoryItemPtr>{
                                           std::make_shared<zk::Zentrik::InventoryItem>(1, "", 5.0f, 0, false)});
}

// The status is compared as exact text, including case. An unknown one is accepted by the
// constructor but answers false to all three questions.
TEST(QuestRecordTest, StatusesAreExactAndAQuestNeedsAReward) {
    EXPECT_TRUE(MakeQuest("a", "completed")->Completed());
    EXPECT_TRUE(MakeQuest("a", "claimed")->Claimed());
    EXPECT_TRUE(MakeQuest("a", "in_progress")->InProgress());
    const zk::QuestPtr odd = MakeQuest("a", "Completed");
    EXPECT_FALSE(odd->Completed() || odd->Claimed() || odd->InProgress());
    // Everything but the reward list is usable here, so the exception is due to the empty list.
    EXPECT_THROW(zk::Quest("q", "", 0, 1, "t", "completed", {}), std::invalid_argument);
}

// The input order is daily with 2 quests, weekly with 1, a null entry and crypto with 1. The null
// is dropped, the two categories of one quest keep their order, and daily goes last.
TEST(QuestRecordTest, CategoriesGoFewestQuestsFirstAndOnlyCompletedOnesCount) {
    auto daily = std::make_shared<zk::QuestCategory>(
        "daily", 0, false, std::vector<zk::QuestPtr>{MakeQuest("1", "completed"), MakeQuest("2", "claimed")});
    auto weekly =
        std::make_shared<zk::QuestCategory>("weekly", 0, false, std::vector<zk::QuestPtr>{MakeQuest("3", "completed")});
    auto crypto = std::make_shared<zk::QuestCategory>("crypto", 0, true,
                                                      std::vector<zk::QuestPtr>{MakeQuest("4", "in_progress")});
    zk::QuestCollection quests({daily, weekly, nullptr, crypto});
    const std::vector<zk::QuestCategoryPtr> all = quests.Categories();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->Name(), "weekly");  // one quest, before crypto's one by the answer's order
    EXPECT_EQ(all[1]->Name(), "crypto");
    EXPECT_EQ(all[2]->Name(), "daily");
    ASSERT_EQ(quests.CryptoCategories().size(), 1u);
    EXPECT_EQ(quests.NormalCategories().size(), 2u);
    // Quests 1 and 3 are completed. Quest 2 is claimed already and doesn't count.
    EXPECT_EQ(quests.Completeds(), 2);
}

TEST(QuestRecordTest, TheRemainingTimeTextFollowsTheSpan) {
    // Ends at second 1,000,000. A category may be empty, unlike a quest's reward list.
    const zk::QuestCategory category("c", 1000000, false, {});
    struct Case {
        std::int64_t now;
        const char* text;
    };
    // Below a day the text shows hours, minutes and seconds: 18,423 seconds left give 05h 07m 03s.
    // From a day on it shows days, hours and minutes and drops the seconds. The end itself still
    // reads as zero, and only the second after it reads "Ended".
    const Case cases[] = {
        {1000000 - 59, "00h 00m 59s"},
        {1000000 - (3600 * 5 + 60 * 7 + 3), "05h 07m 03s"},
        {1000000 - (86400 * 3 + 3600 * 2 + 60), "03 Days 02h 01m"},
        {1000000, "00h 00m 00s"},
        {1000001, "Ended"},
    };
    for (const Case& c : cases) EXPECT_EQ(category.EndsAtFormatted(c.now), c.text) << c.now;
    // End minus now: 1,000,000 - 999,000.
    EXPECT_EQ(category.EndsAtTimeDifference(999000), 1000);
}

// The fixed values are what the tests below count on: id "1", minimum level 5, cost 50, end at
// second 1000. The rewards may be empty.
zk::RankedPtr MakeLeague(zk::RankedCategory category, std::vector<zk::RankedRewardPtr> rewards) {
    return std::make_shared<zk::Ranked>("1", zk::RankedType::NORMAL, category, zk::RankedRequirements{5}, 50, 1000,
                                        std::move(rewards));
}

// The participator's third argument is the stored position, counted from 0. HasReward looks for a
// reward at that position and also wants it unclaimed.
TEST(RankedRecordTest, RewardsGoByStoredPositionAndCountOnlyUnclaimed) {
    const zk::RankedPtr league = MakeLeague(
        zk::RankedCategory::SILVER,
        {std::make_shared<zk::RankedReward>(1, 0, 100, false), std::make_shared<zk::RankedReward>(1, 1, 50, true)});
    EXPECT_TRUE(league->HasReward(zk::RankedParticipator("u", "n", 0, 10, "1")));
    EXPECT_FALSE(league->HasReward(zk::RankedParticipator("u", "n", 1, 10, "1")));  // claimed
    EXPECT_FALSE(league->HasReward(zk::RankedParticipator("u", "n", 7, 10, "1")));  // no reward there
    // The position for display is one higher than the stored one.
    EXPECT_EQ(zk::RankedParticipator("u", "n", 0, 10, "1").Position(), 1);
    // The total is 100 + 50, so the claimed reward is still part of it.
    EXPECT_EQ(league->TotalReward(), 150);
    EXPECT_EQ(league->RankedName(), "SILVER");
    // The DEFAULT category has no name of its own and reads as DIAMOND.
    EXPECT_EQ(MakeLeague(zk::RankedCategory::DEFAULT, {})->RankedName(), "DIAMOND");
}

TEST(RankedRecordTest, TheEndIsTextAndIsEnded) {
    const zk::RankedPtr league = MakeLeague(zk::RankedCategory::GOLD, {});
    // With days left, the text shows days and hours only: 183,600 seconds are 2 days and 3 hours.
    // Below a day it shows hours and minutes. The negative value of now is harmless, since only
    // the difference counts.
    EXPECT_EQ(league->EndsAtFormatted(1000 - (86400 * 2 + 3600 * 3)), "02 d 03h");
    EXPECT_EQ(league->EndsAtFormatted(1000 - (3600 + 60 * 9)), "01h 09m");
    // The end is inclusive: at second 1000 the league has ended, though one second earlier it had
    // not.
    EXPECT_FALSE(league->IsEnded(999));
    EXPECT_TRUE(league->IsEnded(1000));
    zk::RankedCollection collection({league});
    EXPECT_EQ(collection.RankedOfId("1"), league);
    // An unknown id gives null, so callers have to check before using the league.
    EXPECT_EQ(collection.RankedOfId("2"), nullptr);
}

// A profile holding just what the entry rules read: the level and the wallet's balances.
zk::Profile ProfileOf(int level, double zeko, double gems) {
    // The arguments go by position: the level is the eighth, and in the balances zeko comes first
    // and gems last. Several parts are null, so the profile serves for the entry rules and little
    // else.
    return zk::Profile(
        "p", "p", "", "Nick", 0, 0.0f, 0, level, false, false, nullptr, "", nullptr, {},
        std::make_shared<zk::ProfileWallet>("", false, std::make_shared<zk::ProfileWalletBalances>(zeko, 0.0, gems)),
        zk::ProfileLeague(-1, 0, false), 0, false, false, nullptr, zk::ProfileStats(0, 0, 0, 0, "p"), false, 0);
}

// CanEnter needs the level and the balance, while CanEnterOfLevel looks at the level alone. The
// two columns differ exactly where the level is enough but the money is not.
TEST(RankedRecordTest, EntryNeedsTheLevelAndTheBalanceOfTheLeaguesCurrency) {
    struct Case {
        zk::RankedType type;
        int level;
        double zeko;
        double gems;
        bool canEnter;
        bool ofLevel;
    };
    // Minimum level 5, cost 50.
    const Case cases[] = {
        {zk::RankedType::NORMAL, 5, 0, 50, true, true},             // both exactly met
        {zk::RankedType::NORMAL, 4, 0, 1000, false, false},         // one level short
        {zk::RankedType::NORMAL, 9, 1e30, 49.5, false, true},       // gems short; zeko does not count
        {zk::RankedType::CRYPTO, 5, 50e18, 0, true, true},          // 50 whole tokens (balance / 10^18)
        {zk::RankedType::CRYPTO, 5, 50, 0, false, true},            // 50 units are far less than a token
        {zk::RankedType::CRYPTO, 5, 49.99e18, 1e9, false, true},    // zeko short; gems do not count
        {static_cast<zk::RankedType>(7), 6, 50e18, 0, true, true},  // any other type pays in zeko
        {zk::RankedType::CRYPTO, 0, 1e30, 1e30, false, false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since the type decides which balance is compared with the
        // cost.
        const zk::Ranked league("1", c.type, zk::RankedCategory::GOLD, zk::RankedRequirements{5}, 50, 1000, {});
        const zk::Profile profile = ProfileOf(c.level, c.zeko, c.gems);
        EXPECT_EQ(league.CanEnter(profile), c.canEnter) << static_cast<int>(c.type) << " level " << c.level;
        EXPECT_EQ(league.CanEnterOfLevel(profile), c.ofLevel) << static_cast<int>(c.type) << " level " << c.level;
    }
}

// Unlike a quest category, a league has no "Ended" text. Callers that don't want negative times
// shown must ask IsEnded first.
TEST(RankedRecordTest, AnEndedLeagueShowsNegativeComponentsWithTheirSign) {
    const zk::RankedPtr league = MakeLeague(zk::RankedCategory::GOLD, {});  // ends at 1000
    struct Case {
        std::int64_t now;
        const char* text;
    };
    // Division truncates toward zero, so each part carries the sign. At 7,620 seconds past the end
    // the hours are -2 and the remaining -420 seconds give -7 minutes. In the last case the three
    // full days vanish from the text and only the hour remains.
    const Case cases[] = {
        {1000, "00h 00m"},
        {1000 + 59, "00h 00m"},       // under a minute truncates to zero
        {1000 + 60 * 5, "00h -05m"},  // a negative minute keeps its sign
        {1000 + 3600 * 2 + 60 * 7, "-02h -07m"},
        {1000 + 86400 * 3 + 3600, "-01h 00m"},  // days below zero are never "1 or more"
    };
    for (const Case& c : cases) EXPECT_EQ(league->EndsAtFormatted(c.now), c.text) << c.now;
}

}  // namespace
