/*
 * Drives the static members of GameDataManager and compares what they return with expected values.
 * Most cases first put heroes, a profile or a game mode into the process-wide SharedData stores
 * through the small Store helpers, then call a static method that reads those stores back. Because
 * the stores and the chosen modes outlive a single case, the first fixture clears the stores
 * before and after and puts the modes back. The grid cases run on the engine fixture instead, as
 * they also look into the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/MatchPrize.hpp"
#include "engine/json/JsonRecord.hpp"
#include "framework/GameDataManager.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/GameModeData.hpp"
#include "heroes/HeroesCollection.hpp"
#include "profile/Profile.hpp"
#include "support/EngineFixture.hpp"

namespace {

using zk::GameDataManager;
using zk::GameMode;
using zk::GridType;
using zk::StageMode;
using zk::Zentrik::Hero;
using zk::Zentrik::HeroPtr;

// Heroes differ just in the fields the manager sorts, groups or searches by. The genetic record
// takes its arguments in another order than this helper: MakeHero("w3a", "60", "3", "9700") builds
// it with rarity "9700", type "60" and asset "3". All are strings, so a swapped pair would still
// compile.
HeroPtr MakeHero(std::string id, std::string type, std::string asset, std::string rarity, int trainingLevel = 0) {
    return std::make_shared<Hero>(
        std::move(id), "n", "", "", trainingLevel, false, nullptr,
        std::make_shared<zk::Zentrik::HeroGenetic>(std::move(rarity), std::move(type), std::move(asset), "", ""),
        nullptr, nullptr);
}

// Wraps the list in a new collection under the Heroes key, so a case may call this again to
// replace the heroes it stored before.
void StoreHeroes(std::vector<HeroPtr> heroes) {
    zk::SharedData<zk::Zentrik::HeroesCollection>::Instance().Store(
        zk::SharedDataKeys::Heroes, std::make_shared<zk::Zentrik::HeroesCollection>(std::move(heroes)));
}

// Goes through the JSON reader instead of setting fields, so the flag takes the path of a server
// response. With false the text is {"profile": {"id": "p1", "isNew": false}}.
void StoreProfile(bool isNew) {
    auto profile = zk::Profile::FromResponse(engine::json::ReadRecord<zk::ProfileHttpResponseData>(
        std::string(R"({"profile": {"id": "p1", "isNew": )") + (isNew ? "true" : "false") + "}}"));
    zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, profile);
}

// Sets the id alone; the other fields of the mode keep their defaults, so a case can't rely on
// them.
void StoreGameMode(int modeId) {
    auto mode = std::make_shared<zk::GameModeData>();
    mode->m_ModeId = modeId;
    zk::SharedData<zk::GameModeData>::Instance().Store(zk::SharedDataKeys::GameModeData, mode);
}

std::vector<std::string> Ids(const std::vector<HeroPtr>& heroes) {
    std::vector<std::string> ids;
    for (const auto& hero : heroes) ids.push_back(hero ? hero->Id() : "<none>");
    return ids;
}

// The stored session data and the chosen mode are process-wide: each case starts without the others'.
class GameDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override { zk::ClearAllSharedData(); }
    // The two modes are plain static fields outside the shared stores, so clearing the stores
    // doesn't reset them and they are put back by hand.
    void TearDown() override {
        zk::ClearAllSharedData();
        GameDataManager::gameMode = m_GameMode;
        GameDataManager::stageMode = m_StageMode;
    }

private:
    // Read while the fixture object is constructed, which googletest does anew for each test
    // before SetUp, so these hold the values from before the test body changed them.
    GameMode m_GameMode = GameDataManager::gameMode;
    StageMode m_StageMode = GameDataManager::stageMode;
};

TEST_F(GameDataManagerTest, FieldsStartEmptyOrAtTheirDefaults) {
    EXPECT_FALSE(GameDataManager::session.has_value());
    EXPECT_FALSE(GameDataManager::email.has_value());
    EXPECT_FALSE(GameDataManager::password.has_value());
    EXPECT_FALSE(GameDataManager::googleAuth);
    EXPECT_EQ(GameDataManager::heroSelected, nullptr);
    // Asserted rather than expected, because the next line dereferences the army.
    ASSERT_TRUE(GameDataManager::currentArmy);
    EXPECT_TRUE(GameDataManager::currentArmy->IsEmpty());
    EXPECT_TRUE(GameDataManager::pooledPrizes.empty());
    EXPECT_EQ(GameDataManager::gameMode, GameMode::ThreeVSThree);
    EXPECT_EQ(GameDataManager::stageMode, StageMode::FRIENDLY);
}

// A prize built in code and one read from JSON must be usable side by side. The JSON amount is the
// integer 2 and has to arrive as the float 2.0.
TEST_F(GameDataManagerTest, PooledPrizesHoldMatchPrizesReadOrBuilt) {
    GameDataManager::pooledPrizes.push_back(zk::MatchPrize(7, 3.5f));
    GameDataManager::pooledPrizes.push_back(engine::json::ReadRecord<zk::MatchPrize>(R"({"id": 12, "amount": 2})"));
    ASSERT_EQ(GameDataManager::pooledPrizes.size(), 2u);
    EXPECT_EQ(GameDataManager::pooledPrizes[0].id, 7);
    EXPECT_FLOAT_EQ(GameDataManager::pooledPrizes[0].amount, 3.5f);
    EXPECT_EQ(GameDataManager::pooledPrizes[1].id, 12);
    EXPECT_FLOAT_EQ(GameDataManager::pooledPrizes[1].amount, 2.0f);
    const zk::MatchPrize empty;
    EXPECT_EQ(empty.id, 0);
    EXPECT_EQ(empty.amount, 0.0f);
}

TEST_F(GameDataManagerTest, ModeSettingsByGameMode) {
    struct Case {
        int gameMode;
        const char* name;
        int players;
        float seconds;
        GameMode mode;
    };
    // Ids 1 to 7 have settings of their own. The ids just outside that range (0 and 8) and a
    // negative one fall back to the 1V1 settings, and the returned mode is then OneVSOne, not the
    // number that was put in.
    const Case cases[] = {
        {1, "1V1", 2, 300, GameMode::OneVSOne},          {2, "2V2", 4, 420, GameMode::TwoVSTwo},
        {3, "3V3", 6, 600, GameMode::ThreeVSThree},      {4, "5V5", 10, 900, GameMode::FiveVSFive},
        {5, "Survival", 6, 300, GameMode::Survival},     {6, "MiniRoyale", 30, 900, GameMode::MiniRoyale},
        {7, "Deathmach", 12, 600, GameMode::Deathmatch}, {0, "1V1", 2, 300, GameMode::OneVSOne},
        {8, "1V1", 2, 300, GameMode::OneVSOne},          {-3, "1V1", 2, 300, GameMode::OneVSOne},
    };
    // The stage has no influence on names, players or times; it is passed through unchanged.
    // Running the whole table once per stage shows that the two choices stay independent.
    for (StageMode stage : {StageMode::FRIENDLY, StageMode::RANKED, StageMode::ZEKO}) {
        GameDataManager::stageMode = stage;
        for (const Case& c : cases) {
            GameDataManager::gameMode = static_cast<GameMode>(c.gameMode);
            const zk::GameModeSetting setting = GameDataManager::GetGameModeSettingByGameMode();
            EXPECT_EQ(setting.name, c.name) << c.gameMode;
            EXPECT_EQ(setting.playerCount, c.players) << c.gameMode;
            EXPECT_FLOAT_EQ(setting.matchTime, c.seconds) << c.gameMode;
            EXPECT_EQ(setting.gameMode, c.mode) << c.gameMode;
            EXPECT_EQ(setting.stageMode, stage) << c.gameMode;
        }
    }
}

// Without an argument the mode id comes from the stored mode, here 7. An explicit id wins over it:
// 10 is returned although 7 is still stored. The first-match flag follows the profile in both
// forms.
TEST_F(GameDataManagerTest, RoomSettingsComeFromTheChosenModeAndTheProfile) {
    StoreGameMode(7);
    StoreProfile(false);
    auto settings = GameDataManager::RoomSettings();
    EXPECT_EQ(settings->m_MaxPlayers, 99);
    EXPECT_EQ(settings->m_GameModeId, 7);
    EXPECT_FALSE(settings->m_First);
    EXPECT_EQ(settings->m_Platform, 0);

    // Replaces the stored profile; the next call must see the new flag, so the settings can't be
    // cached between calls.
    StoreProfile(true);
    EXPECT_TRUE(GameDataManager::RoomSettings()->m_First);
    EXPECT_EQ(GameDataManager::RoomSettings()->m_MaxPlayers, 99);

    auto given = GameDataManager::RoomSettings(10);
    EXPECT_EQ(given->m_GameModeId, 10);
    EXPECT_TRUE(given->m_First);
    EXPECT_NE(given, GameDataManager::RoomSettings(10));  // a new record each time
}

TEST_F(GameDataManagerTest, RoomSettingsWithoutStoredValues) {
    // No profile: not a first match.
    EXPECT_FALSE(GameDataManager::RoomSettings(4)->m_First);
    // No chosen mode: the builder reports it instead of reading nothing.
    EXPECT_THROW((void)GameDataManager::RoomSettings(), zk::SessionDataMissing);
    // With a mode stored, the call that threw above succeeds, still without a profile: the mode is
    // required when no id is given, the profile is optional.
    StoreGameMode(2);
    EXPECT_FALSE(GameDataManager::RoomSettings()->m_First);
}

// Heroes are ordered by ascending training level: c(3), a(1), d(3), b(2) becomes a, b, c, d. The
// tie at level 3 comes out in stored order, c before d.
TEST_F(GameDataManagerTest, ByRarityHeroesSortsTheStoredListInPlace) {
    StoreHeroes({MakeHero("c", "60", "3", "", 3), MakeHero("a", "60", "3", "", 1), MakeHero("d", "60", "3", "", 3),
                 MakeHero("b", "60", "3", "", 2)});
    auto stored = zk::SharedData<zk::Zentrik::HeroesCollection>::Instance().GetStored(zk::SharedDataKeys::Heroes);
    std::vector<HeroPtr>& sorted = GameDataManager::ByRarityHeroes();
    EXPECT_EQ(&sorted, &stored->Heroes());  // the stored list itself
    EXPECT_EQ(Ids(sorted), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Fetches the collection afresh to show that the new order is what later readers of the store
    // get, not just what this reference sees.
    auto reread = zk::SharedData<zk::Zentrik::HeroesCollection>::Instance().GetStored(zk::SharedDataKeys::Heroes);
    EXPECT_EQ(Ids(reread->Heroes()), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// Missing heroes are reported by an exception, since a reference to a stored list can't be
// returned without one. Null entries are tolerated and sorted behind the real heroes.
TEST_F(GameDataManagerTest, ByRarityHeroesWithoutHeroesOrWithNoneEntries) {
    EXPECT_THROW((void)GameDataManager::ByRarityHeroes(), zk::SessionDataMissing);
    StoreHeroes({nullptr, MakeHero("b", "60", "3", "", 2), MakeHero("a", "60", "3", "", 1)});
    EXPECT_EQ(Ids(GameDataManager::ByRarityHeroes()), (std::vector<std::string>{"a", "b", "<none>"}));
}

TEST_F(GameDataManagerTest, HasNftLooksForOneNftHero) {
    EXPECT_FALSE(GameDataManager::HasNFT());  // nothing stored
    StoreHeroes({});
    EXPECT_FALSE(GameDataManager::HasNFT());
    StoreHeroes({MakeHero("a1", "60", "3", ""), MakeHero("x", "60", "3", "")});
    EXPECT_FALSE(GameDataManager::HasNFT());
    // The heroes share type and asset, so the id decides: "501" counts while "a1" and "x" do not.
    // The null in between must be stepped over for the search to reach "501".
    StoreHeroes({MakeHero("a1", "60", "3", ""), nullptr, MakeHero("501", "60", "3", "")});
    EXPECT_TRUE(GameDataManager::HasNFT());
}

// Built on the engine fixture because the malformed-hero case reads the log through Logged.
class GameDataManagerGridTest : public testsupport::EngineFixture {};

TEST_F(GameDataManagerGridTest, GroupByRaritiesFiltersByGridAndOrdersBands) {
    // Weapons of rarities 3, 1, 3 (bands), one character, one complement.
    StoreHeroes({MakeHero("w3a", "60", "3", "9700"), MakeHero("c", "10", "2", "9990"),
                 MakeHero("w1", "60", "4", "5000"), MakeHero("x", "60", "18", "100"),
                 MakeHero("w3b", "60", "5", "9612")});
    struct Case {
        GridType grid;
        std::vector<std::pair<int, std::vector<std::string>>> groups;
    };
    // Rarity numbers fall into bands: 100 gives 0, 5000 gives 1, 9612 and 9700 give 3, 9990 gives
    // 5. Hero x has the weapons' type "60", yet its asset "18" moves it to the components. Grid
    // value 9 matches no listed grid and applies no filter, so all four bands appear.
    const Case cases[] = {
        {GridType::WEAPONS, {{1, {"w1"}}, {3, {"w3a", "w3b"}}}},
        {GridType::CHARACTERS, {{5, {"c"}}}},
        {GridType::COMPONENTS, {{0, {"x"}}}},
        {static_cast<GridType>(9), {{0, {"x"}}, {1, {"w1"}}, {3, {"w3a", "w3b"}}, {5, {"c"}}}},
    };
    for (const Case& c : cases) {
        const auto groups = GameDataManager::GroupByRarities(c.grid);
        // Copied into a vector of pairs so that the comparison covers the ascending band order and
        // the hero order within a band.
        std::vector<std::pair<int, std::vector<std::string>>> seen;
        for (const auto& [band, heroes] : groups) seen.emplace_back(band, Ids(heroes));
        EXPECT_EQ(seen, c.groups) << static_cast<int>(c.grid);
    }
}

// A hero whose type or rarity can't be parsed is dropped with a log line naming its id, and a null
// is skipped. The rest of the grid must survive: "ok" with rarity 100 still lands in band 0.
TEST_F(GameDataManagerGridTest, GroupByRaritiesLeavesMalformedHeroesOut) {
    EXPECT_TRUE(GameDataManager::GroupByRarities(GridType::WEAPONS).empty());  // nothing stored
    StoreHeroes({MakeHero("bad-type", "??", "3", "100"), MakeHero("bad-rarity", "60", "3", "rare!"),
                 MakeHero("ok", "60", "3", "100"), nullptr});
    const auto groups = GameDataManager::GroupByRarities(GridType::WEAPONS);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(Ids(groups.at(0)), (std::vector<std::string>{"ok"}));
    EXPECT_TRUE(Logged("\"bad-type\" left out of the grid"));
    EXPECT_TRUE(Logged("\"bad-rarity\" left out of the grid"));
}

}  // namespace
