/*
 * Turns JSON texts into wire records and those into profile objects, then checks the objects field
 * by field, with no backend or scene involved. `Own()` is the usual way in: it reads the text,
 * takes its `data` and hands it to `Profile::FromResponse`. Later tests query the finished
 * objects: season lookups, the top level, changes seen through shared pointers and the countdown
 * to a reset. The last ones build another player's card, whose four heroes are converted along
 * with it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/json/JsonRecord.hpp"
#include "heroes/Hero.hpp"
#include "profile/PlayerProfile.hpp"
#include "profile/Profile.hpp"
#include "profile/ProfileHttpResponse.hpp"

namespace {

using zk::Profile;
using zk::ProfileBattlePassProgress;
using zk::ProfileHttpResponse;

// The values are chosen to expose mix-ups. Three different user ids (`id`, `userId` and the one in
// `stats`) show which one is taken, `total` and `value` of the cups differ, and season 1 appears
// twice with different points. `online` is true so that the false expected later cannot come from
// the wire.
constexpr const char* kOwnProfile = R"({
  "statusCode": 200, "success": true, "message": "ok",
  "data": {
    "profile": {
      "id": "p-id", "userId": "other-user-id", "email": "a@b.c", "nickname": "Nick", "experience": 1200,
      "experienceProgress": 0.25, "nextLevelExperience": 1500, "verified": true, "level": 12,
      "cryptoProgram": true, "cups": {"total": 640, "value": 610, "position": 33}, "tag": "ab12",
      "battlePassPoints": {"value": 7, "firstPointObtainedOn": 100, "currentCounter": 3, "resetAt": 2000},
      "battlePassSeassons": [
        {"seassonId": 1, "battlePassPoint": {"value": 11}},
        {"seassonId": 2, "battlePassPoint": {"value": 22}},
        {"seassonId": 1, "battlePassPoint": {"value": 99}}
      ],
      "wallet": {"address": "0xabc", "isCrypto": true,
                 "balances": {"zeko": 2.5e18, "kv": 1e18, "gems": 340}},
      "league": {"leagueId": 0, "leagueScore": 55, "isCrypto": false},
      "kvMatches": 4, "rouletteTickets": 2, "isNew": false, "online": true, "isGuest": true
    },
    "avatar": {"image": "https://img/1.png", "id": "av1", "selected": true},
    "stats": {"kills": 5, "deaths": 6, "totalWins": 7, "totalLooses": 8, "userId": "stats-user"}
  }
})";

// A syntax or type error in the text throws out of `ReadRecord` and fails the test that called it;
// a missing field does not.
zk::ProfilePtr Own(const std::string& json) {
    return Profile::FromResponse(engine::json::ReadRecord<ProfileHttpResponse>(json).data);
}

TEST(ProfileFromResponse, BuildsTheOwnProfileFieldByField) {
    auto profile = Own(kOwnProfile);
    EXPECT_EQ(profile->Id(), "p-id");
    EXPECT_EQ(profile->UserId(), "p-id");  // the wire userId is not read
    EXPECT_EQ(profile->Email(), "a@b.c");
    EXPECT_EQ(profile->Nickname(), "Nick");
    EXPECT_EQ(profile->Experience(), 1200);
    EXPECT_FLOAT_EQ(profile->ExperienceProgress(), 0.25f);
    EXPECT_EQ(profile->NextLevelExperience(), 1500);
    EXPECT_EQ(profile->Level(), 12);
    EXPECT_TRUE(profile->CryptoProgram());
    EXPECT_TRUE(profile->Verified());
    EXPECT_EQ(profile->Cups()->Total(), 640);
    EXPECT_EQ(profile->Cups()->Value(), 610);
    EXPECT_EQ(profile->Cups()->Position(), 33);
    EXPECT_EQ(profile->Tag(), "ab12");
    EXPECT_EQ(profile->BattlePassProgress()->Value(), 7);
    EXPECT_EQ(profile->BattlePassProgress()->FirstPointObtainedOn(), 100);
    EXPECT_EQ(profile->BattlePassProgress()->CurrentCounter(), 3);
    EXPECT_EQ(profile->BattlePassProgress()->ResetAt(), 2000);
    // The repeated season is kept: the list is taken over entry by entry, and duplicates matter
    // only to the lookups.
    ASSERT_EQ(profile->BattlePassSeassons().size(), 3u);
    EXPECT_EQ(profile->BattlePassSeassons()[1]->SeassonId(), 2);
    EXPECT_EQ(profile->Wallet()->Address(), "0xabc");
    EXPECT_TRUE(profile->Wallet()->IsCrypto());
    EXPECT_DOUBLE_EQ(profile->Wallet()->Balances()->Zeko(), 2.5e18);
    EXPECT_DOUBLE_EQ(profile->Wallet()->Balances()->Kv(), 1e18);
    EXPECT_DOUBLE_EQ(profile->Wallet()->Balances()->Gems(), 340.0);
    EXPECT_EQ(profile->League().LeagueId(), 0);
    EXPECT_EQ(profile->League().LeagueScore(), 55);
    EXPECT_EQ(profile->KvMatches(), 4);
    EXPECT_FALSE(profile->IsNew());
    EXPECT_FALSE(profile->Online());  // the wire online is not read
    EXPECT_EQ(profile->Avatar()->Image(), "https://img/1.png");
    EXPECT_EQ(profile->Avatar()->AvatarId(), "av1");
    EXPECT_EQ(profile->Stats().Kills(), 5);
    EXPECT_EQ(profile->Stats().Deaths(), 6);
    EXPECT_EQ(profile->Stats().TotalWins(), 7);
    EXPECT_EQ(profile->Stats().TotalLooses(), 8);
    EXPECT_EQ(profile->Stats().UserId(), "p-id");  // not the stats record's own userId
    EXPECT_TRUE(profile->IsGuest());
    EXPECT_EQ(profile->RouletteTickets(), 2);
}

// A missing `isNew` reads as true, unlike `isGuest` and the like, which read as false. An answer
// that leaves the field out therefore describes a new account, and an explicit false is needed to
// say otherwise.
TEST(ProfileFromResponse, AnAnswerWithoutIsNewCountsAsANewAccount) {
    EXPECT_TRUE(Own(R"({"data": {"profile": {"id": "p"}}})")->IsNew());
    EXPECT_FALSE(Own(R"({"data": {"profile": {"id": "p", "isNew": false}}})")->IsNew());
    // An answer without data reads as empty records, not as a failure.
    auto empty = Own("{}");
    EXPECT_EQ(empty->UserId(), "");
    EXPECT_TRUE(empty->IsNew());
    EXPECT_TRUE(empty->BattlePassSeassons().empty());
    EXPECT_EQ(empty->Wallet()->Balances()->Gems(), 0.0);
}

// Uses the same wire profile as the own-profile test, so the differences come from the conversion.
// The wire says `isGuest` true and two roulette tickets, but the row shows false and 0. Avatar and
// statistics sit beside the profile in the answer, not inside it, so a row gets empty ones, down
// to an empty user id.
TEST(ProfileFromResponse, ALeaderboardRowGetsEmptyAvatarAndZeroStatistics) {
    auto wire = engine::json::ReadRecord<ProfileHttpResponse>(kOwnProfile).data.profile;
    auto row = Profile::FromLeaderboardRow(wire);
    EXPECT_EQ(row->UserId(), "p-id");
    EXPECT_EQ(row->Nickname(), "Nick");
    EXPECT_EQ(row->Cups()->Total(), 640);
    EXPECT_EQ(row->Avatar()->Image(), "");
    EXPECT_EQ(row->Avatar()->AvatarId(), "");
    EXPECT_EQ(row->Stats().Kills(), 0);
    EXPECT_EQ(row->Stats().TotalLooses(), 0);
    EXPECT_EQ(row->Stats().UserId(), "");
    EXPECT_FALSE(row->IsGuest());
    EXPECT_EQ(row->RouletteTickets(), 0);
    EXPECT_FALSE(row->Online());
}

// Season 1 is listed with 11 points and again with 99; the lookup must give 11.
TEST(ProfileQueries, SeasonLookupsTakeTheFirstMatchingEntry) {
    auto profile = Own(kOwnProfile);
    ASSERT_TRUE(profile->GetPointOfSeasson(1));
    EXPECT_EQ(profile->GetPointOfSeasson(1)->Value(), 11);
    // Compares pointers: the lookup returns the entry of the list itself, not a copy.
    EXPECT_EQ(profile->BattlePassSeassonOfSeassonId(1), profile->BattlePassSeassons()[0]);
    EXPECT_EQ(profile->GetPointOfSeasson(2)->Value(), 22);
    // An unknown season gives null, so a caller has to check the result before using it.
    EXPECT_EQ(profile->GetPointOfSeasson(5), nullptr);
    EXPECT_EQ(profile->BattlePassSeassonOfSeassonId(5), nullptr);
}

// The test is for equality, not for a minimum: 101 does not count as the top level.
TEST(ProfileQueries, MaxLevelIsExactlyLevelOneHundred) {
    for (auto [level, max] : {std::pair{99, false}, std::pair{100, true}, std::pair{101, false}, std::pair{0, false}}) {
        auto profile = Own(R"({"data": {"profile": {"level": )" + std::to_string(level) + "}}}");
        EXPECT_EQ(profile->MaxLevel(), max) << level;
    }
}

// `holder` shares the profile and `wallet` was taken before the changes, yet both see the same
// state, because the changes are made in place. 340 gems less 40 leaves 300, read back through the
// other holder.
TEST(ProfileQueries, ChangesAreSeenByEveryHolder) {
    auto profile = Own(kOwnProfile);
    auto holder = profile;
    auto wallet = profile->Wallet();
    profile->ChangeNickname("Renamed");
    profile->ChangeAvatar(std::make_shared<zk::ProfileAvatar>("https://img/2.png", "av2"));
    wallet->Balances()->DecreaseGems(40);
    EXPECT_EQ(holder->Nickname(), "Renamed");
    EXPECT_EQ(holder->Avatar()->AvatarId(), "av2");
    EXPECT_DOUBLE_EQ(holder->Wallet()->Balances()->Gems(), 300.0);
}

// Cups, progress, wallet and avatar are passed as null, and the getters still give objects that
// can be used without a null check. A change that let the null through would break callers that
// chain calls, such as `Wallet()->Balances()->Kv()`.
TEST(ProfileQueries, MissingPartsReadAsEmptyOnes) {
    Profile profile("i", "u", "", "", 0, 0.0f, 0, 0, false, false, nullptr, "", nullptr, {}, nullptr,
                    zk::ProfileLeague(-1, 0, false), 0, true, false, nullptr, zk::ProfileStats(0, 0, 0, 0, ""), false,
                    0);
    EXPECT_EQ(profile.Cups()->Total(), 0);
    EXPECT_EQ(profile.BattlePassProgress()->Value(), 0);
    EXPECT_FALSE(profile.Wallet()->IsCrypto());
    EXPECT_EQ(profile.Wallet()->Balances()->Kv(), 0.0);
    EXPECT_EQ(profile.Avatar()->Image(), "");
    zk::ProfileBattlePassSeasson season(3, nullptr);
    EXPECT_EQ(season.Progress()->Value(), 0);
}

TEST(BattlePassProgress, ResetTimeIsFormattedFromItsComponents) {
    // A fixed moment, so the expected texts do not depend on when the test runs. With the largest
    // offset added it still fits the 32-bit reset time.
    const std::int64_t now = 1'700'000'000;
    struct Case {
        std::int64_t secondsLeft;
        const char* text;
    };
    // 3725 s is 1 h, 2 min and 5 s. Whole days are dropped: 90000 s is 25 hours and shows as
    // `01h`, 93600 s is 26 hours and shows as `02h`. 86399 s is the last second before that wrap.
    // Any negative rest shows as zeros.
    const Case cases[] = {
        {-1, "00h:00m:00s"},    {-100000, "00h:00m:00s"}, {0, "00h:00m:00s"},  {3725, "01h:02m:05s"},
        {90000, "01h:00m:00s"}, {93600, "02h:00m:00s"},   {59, "00h:00m:59s"}, {86399, "23h:59m:59s"},
    };
    for (const Case& c : cases) {
        ProfileBattlePassProgress progress(0, 0, 0, static_cast<std::int32_t>(now + c.secondsLeft));
        // The plain difference keeps its sign, -100000 for a reset long past; the clamp to zero
        // belongs to the formatted text alone.
        EXPECT_EQ(progress.ResetAtTimeDifference(now), c.secondsLeft);
        EXPECT_EQ(progress.ResetAtFormatted(now), c.text) << c.secondsLeft;
    }
    // Against the real clock: a moment long past.
    EXPECT_EQ(ProfileBattlePassProgress(0, 0, 0, 1).ResetAtFormatted(), "00h:00m:00s");
    EXPECT_LT(ProfileBattlePassProgress(0, 0, 0, 1).ResetAtTimeDifference(), 0);
}

TEST(PlayerProfileTest, BuildsTheCardWithItsFourHeroes) {
    const std::string hero = R"({"id": "%", "genetic": {"type": "60", "asset": "3"},
        "stats": {"stat1": {}, "stat2": {}, "stat3": {}, "stat4": {}}, "skin": {"serie": "00", "asset": "1"}})";
    // Works on a copy, so the template keeps its `%` for the next hero. The template must contain
    // one: without it `find` gives `npos` and `replace` throws.
    auto heroWithId = [&hero](const std::string& id) {
        std::string text = hero;
        text.replace(text.find('%'), 1, id);
        return text;
    };
    // Four different ids, so a hero put into the wrong slot is noticed.
    const std::string json = R"({"statusCode": 200, "data": {"nickname": "Rival", "verified": true, "character": )" +
                             heroWithId("c") + ", \"primary\": " + heroWithId("p") +
                             ", \"secondary\": " + heroWithId("s") + ", \"complement\": " + heroWithId("x") + "}}";
    auto card = zk::PlayerProfile::FromResponse(engine::json::ReadRecord<zk::PlayerHttpResponse>(json));
    EXPECT_EQ(card->Nickname(), "Rival");
    EXPECT_TRUE(card->Verified());
    EXPECT_EQ(card->Character()->Id(), "c");
    EXPECT_EQ(card->Primary()->Id(), "p");
    EXPECT_EQ(card->Secondary()->Id(), "s");
    EXPECT_EQ(card->Complement()->Id(), "x");
    // The wire's serie "00" is shown as "S0".
    EXPECT_EQ(card->Complement()->Serie(), "S0");
}

// Two cases that look alike end differently. A hero missing from the answer becomes an empty hero,
// with an empty id and no skin, and the card is still built. A hero that is present but cannot be
// converted throws, and no card is returned.
TEST(PlayerProfileTest, AHeroRecordTheCardLacksIsAnEmptyHeroAndAMalformedOneFailsTheCard) {
    const auto card = zk::PlayerProfile::FromResponse(
        engine::json::ReadRecord<zk::PlayerHttpResponse>(R"({"data": {"nickname": "Rival"}})"));
    ASSERT_TRUE(card->Character());
    EXPECT_EQ(card->Character()->Id(), "");
    EXPECT_FALSE(card->Complement()->HasSkin());
    const std::string json = R"({"data": {"nickname": "Rival", "character": {"skin": {"serie": "x1"}}}})";
    EXPECT_THROW((void)zk::PlayerProfile::FromResponse(engine::json::ReadRecord<zk::PlayerHttpResponse>(json)),
                 zk::Zentrik::MalformedHeroRecord);
}

}  // namespace
