/*
 * Checks the rules that decide whether a game mode or category is shown, unlocked or open to
 * entry, and the catalogue records that refer to them. CanPlay takes no arguments: a rule answers
 * from shared state, either the stored profile or the static hero and army of GameDataManager, so
 * a test must set that state before asking. Unlock data and categories only combine the answers of
 * the rules they point to. The last test builds the real catalogue in a scene, checks its shape,
 * then changes scene to see which parts survive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/GameModes.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "framework/GameDataManager.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/ChangeModeMiddleware.hpp"
#include "heroes/GameModeData.hpp"
#include "heroes/GameModesDataContainer.hpp"
#include "heroes/HeroTestSupport.hpp"
#include "profile/Profile.hpp"

namespace {

using herotest::Character;
using herotest::ComplementHero;
using herotest::Weapon;
using zk::CategoryModeData;
using zk::GameDataManager;
using zk::GameModeData;
using zk::MapItemData;

// A stored profile with just the values the rules read.
void StoreProfile(int trophyTotal, int trophyValue, int leagueId, bool cryptoWallet) {
    // Every call builds a whole new profile and stores it under the same key, so a test can flip
    // one value between two CanPlay calls on the same rule. A league id of -1 is the value the
    // ranked rule takes as being in no league.
    auto profile = std::make_shared<zk::Profile>("p1", "p1", "", "Nick", 0, 0.0f, 0, 1, false, false,
                                                 std::make_shared<zk::ProfileTrophies>(trophyTotal, trophyValue, 0), "",
                                                 nullptr, std::vector<std::shared_ptr<zk::ProfileBattlePassSeasson>>{},
                                                 std::make_shared<zk::ProfileWallet>("0xabc", cryptoWallet, nullptr),
                                                 zk::ProfileLeague(leagueId, 0, false), 0, false, false, nullptr,
                                                 zk::ProfileStats(0, 0, 0, 0, "p1"), false, 0);
    zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, profile);
}

// Rules are scene components: a fresh scene holds the ones a test makes.
class GameModeRulesTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_Holder = &EmptyScene().CreateGameObject("Rules");
    }
    // The rule lives on the shared holder object, which accepts several rules of the same type, as
    // the unlock test needs. The returned reference is valid only as long as that scene object.
    template <typename Rule>
    Rule& Add() {
        return m_Holder->AddComponent<Rule>();
    }
    engine::GameObject* m_Holder = nullptr;
};

TEST_F(GameModeRulesTest, TrophyRuleComparesTheTotalOnly) {
    auto& rule = Add<zk::TrophiesUnlockMiddleware>();
    rule.m_TrophiesToReach = 300;
    struct Case {
        int total;
        int value;
        bool met;
    };
    // With a threshold of 300, a total of exactly 300 passes and 299 fails even with a value of
    // 1000. The last case has the value at 300 and the total at 0, so reading the wrong field
    // would show.
    for (Case c : {Case{300, 0, true}, Case{299, 1000, false}, Case{301, 0, true}, Case{0, 300, false}}) {
        StoreProfile(c.total, c.value, -1, false);
        EXPECT_EQ(rule.CanPlay(), c.met) << c.total << "/" << c.value;
    }
    EXPECT_EQ(rule.Message(), "Reach <color=yellow>300</color> trophies to unlock");
}

TEST_F(GameModeRulesTest, RankedRuleFailsOnlyOutsideALeague) {
    auto& rule = Add<zk::RankedModeMiddlware>();
    // Only -1 is refused. The -2 case passes, which pins an equality test; a check for negative
    // ids would fail here.
    for (auto [league, met] : {std::pair{0, true}, std::pair{-1, false}, std::pair{7, true}, std::pair{-2, true}}) {
        StoreProfile(0, 0, league, false);
        EXPECT_EQ(rule.CanPlay(), met) << league;
    }
    EXPECT_EQ(rule.Message(), "You should to enter league first");
}

TEST_F(GameModeRulesTest, CryptoVisibilityFollowsTheWallet) {
    auto& rule = Add<zk::CryptoUserModeEnableChangeModeMiddleware>();
    StoreProfile(0, 0, -1, true);
    EXPECT_TRUE(rule.CanPlay());
    StoreProfile(0, 0, -1, false);
    EXPECT_FALSE(rule.CanPlay());
}

TEST_F(GameModeRulesTest, ProfileRulesAreNotMetWithoutAStoredProfile) {
    auto& trophies = Add<zk::TrophiesUnlockMiddleware>();
    // A threshold of -5 would be met even by a total of zero, so a false answer proves that a
    // missing profile is refused outright and not read as zero trophies.
    trophies.m_TrophiesToReach = -5;
    EXPECT_FALSE(trophies.CanPlay());
    EXPECT_FALSE(Add<zk::RankedModeMiddlware>().CanPlay());
    EXPECT_FALSE(Add<zk::CryptoUserModeEnableChangeModeMiddleware>().CanPlay());
}

TEST_F(GameModeRulesTest, NftRuleNeedsEveryHeroOfTheSessionLoadoutToBeNft) {
    auto& rule = Add<zk::NFTModeMiddleware>();
    EXPECT_EQ(rule.Message(), "Can't select crypto mode with No-NFT selecteds");
    struct Case {
        const char* ids[4];
        bool met;
    };
    // The ids stand for hero, first weapon, second weapon and complement. A numeric id counts as
    // NFT and "x" does not, so each failing row spoils exactly one slot and shows that this slot
    // is looked at.
    const Case cases[] = {
        {{"1", "2", "3", "4"}, true},  {{"x", "2", "3", "4"}, false}, {{"1", "x", "3", "4"}, false},
        {{"1", "2", "x", "4"}, false}, {{"1", "2", "3", "x"}, false},
    };
    for (const Case& c : cases) {
        GameDataManager::heroSelected = Character(c.ids[0]);
        GameDataManager::currentArmy = zk::Army::From(Weapon(c.ids[1]), Weapon(c.ids[2]), ComplementHero(c.ids[3]));
        EXPECT_EQ(rule.CanPlay(), c.met) << c.ids[0] << c.ids[1] << c.ids[2] << c.ids[3];
    }
    // The selected hero is still "1" from the last row above, so the missing complement is the
    // only cause of refusal. The two steps after it likewise remove one thing at a time: first the
    // hero with a full army, then the whole army.
    GameDataManager::currentArmy = zk::Army::From(Weapon("2"), Weapon("3"), nullptr);
    EXPECT_FALSE(rule.CanPlay());
    GameDataManager::heroSelected = nullptr;
    GameDataManager::currentArmy = zk::Army::From(Weapon("2"), Weapon("3"), ComplementHero("4"));
    EXPECT_FALSE(rule.CanPlay());
    GameDataManager::heroSelected = Character("1");
    GameDataManager::currentArmy = nullptr;
    EXPECT_FALSE(rule.CanPlay());
}

TEST_F(GameModeRulesTest, UnlockRulesAreAllEvaluatedAndTheLastFailureSpeaks) {
    // With 200 trophies and no league, the 100 rule passes while the 500, 900 and ranked rules
    // fail. The lists below differ only in which of these they hold and in what order.
    StoreProfile(200, 0, -1, false);
    auto& low = Add<zk::TrophiesUnlockMiddleware>();
    low.m_TrophiesToReach = 100;
    auto& high = Add<zk::TrophiesUnlockMiddleware>();
    high.m_TrophiesToReach = 500;
    auto& higher = Add<zk::TrophiesUnlockMiddleware>();
    higher.m_TrophiesToReach = 900;
    auto& ranked = Add<zk::RankedModeMiddlware>();

    zk::GameModeUnlockData unlock;
    EXPECT_TRUE(unlock.IsUnlocked());  // an empty list unlocks
    EXPECT_EQ(unlock.Evaluate().m_Message, "");

    unlock.m_UnlocksMiddlewares = {&low};
    EXPECT_TRUE(unlock.IsUnlocked());

    // The failures are 500, ranked and 900 in list order, so the message is the one for 900.
    // Stopping at the first failure would give the message for 500 instead.
    unlock.m_UnlocksMiddlewares = {&high, &low, &ranked, &higher};
    const zk::UnlockState state = unlock.Evaluate();
    EXPECT_FALSE(state.m_Unlocked);
    EXPECT_EQ(state.m_Message, higher.Message());

    // The passing rule comes last here, and the ranked message still stands: a later success
    // neither unlocks the mode nor clears an earlier failure's message.
    unlock.m_UnlocksMiddlewares = {&higher, &ranked, &low};
    EXPECT_EQ(unlock.Evaluate().m_Message, "You should to enter league first");
}

TEST_F(GameModeRulesTest, AMissingUnlockRuleIsSkippedWithAnErrorLine) {
    StoreProfile(200, 0, 3, false);
    auto& gone = Add<zk::RankedModeMiddlware>();
    zk::GameModeUnlockData unlock;
    // The first rule is live and passes with league 3, so the result depends on the empty
    // reference alone: it must not count as a failure, only leave a line in the log.
    unlock.m_UnlocksMiddlewares = {&gone, engine::Ref<zk::ChangeModeMiddleware>()};
    EXPECT_TRUE(unlock.IsUnlocked());
    EXPECT_TRUE(Logged("[game-modes] an unlock rule of the catalogue is missing"));
}

TEST_F(GameModeRulesTest, CategoryVisibilityAndEntry) {
    StoreProfile(0, 0, -1, false);
    auto& wallet = Add<zk::CryptoUserModeEnableChangeModeMiddleware>();
    auto& league = Add<zk::RankedModeMiddlware>();

    CategoryModeData category;
    // With no rules set, a category is both offered and open to entry; a missing rule means no
    // restriction.
    EXPECT_TRUE(category.IsOffered());
    EXPECT_FALSE(category.EntryRefusal().has_value());
    category.m_EnableChangeModeMiddleware = &wallet;
    EXPECT_FALSE(category.IsOffered());
    StoreProfile(0, 0, -1, true);
    EXPECT_TRUE(category.IsOffered());
    // The wallet rule passes at this point, so the flag alone hides the category.
    category.m_Enabled = false;
    EXPECT_FALSE(category.IsOffered());

    // The category is still disabled from the step above, yet entry depends only on this rule:
    // league -1 gives its message and league 4 gives no refusal. Visibility and entry are separate
    // questions.
    category.m_Middleware = &league;
    EXPECT_EQ(category.EntryRefusal(), "You should to enter league first");
    StoreProfile(0, 0, 4, true);
    EXPECT_FALSE(category.EntryRefusal().has_value());
}

TEST(GameModeDataTest, MapListsAreNewListsInOrder) {
    GameModeData mode;
    EXPECT_TRUE(mode.GameModeMaps().empty());
    EXPECT_TRUE(mode.GameModeMapsName().empty());
    mode.m_MapItemDatas = {MapItemData{"Cargo", "Cargo Bay", "a"}, MapItemData{"Dunes", "The Dunes", "b"}};
    EXPECT_EQ(mode.GameModeMaps(), (std::vector<std::string>{"Cargo", "Dunes"}));
    EXPECT_EQ(mode.GameModeMapsName(), (std::vector<std::string>{"Cargo Bay", "The Dunes"}));
    auto maps = mode.GameModeMaps();
    // Clearing the returned list must leave the mode's own maps alone, so the next call still
    // gives both.
    maps.clear();
    EXPECT_EQ(mode.GameModeMaps().size(), 2u);
}

TEST(GameModeDataTest, DesignerDefaults) {
    // These are the values a record has when nobody sets them. Changing a default changes every
    // catalogue entry that leaves the field unset.
    GameModeData mode;
    EXPECT_TRUE(mode.m_Enabled);
    EXPECT_TRUE(mode.m_Showed);
    EXPECT_FALSE(mode.m_CanPlayWithTeams);
    EXPECT_TRUE(mode.m_Locked);
    CategoryModeData category;
    EXPECT_TRUE(category.m_Enabled);
    EXPECT_TRUE(category.m_GameModeDatas.empty());
    EXPECT_FALSE(category.OffersSearchAll());
    category.m_AllGameModeData = std::make_shared<GameModeData>();
    EXPECT_FALSE(category.OffersSearchAll());  // offered only when named
    category.m_AllGameModeData->m_GameModeName = "Search all";
    EXPECT_TRUE(category.OffersSearchAll());
}

class GameModeCatalogueTest : public testsupport::EngineFixture {};

TEST_F(GameModeCatalogueTest, TheDesignersCatalogueHasTheShapeTheCodeReliesOn) {
    // Filled in by the scene callback through a captured reference, so it has to outlive the load;
    // the null check below catches a callback that did not run.
    zk::GameModesDataContainer* container = nullptr;
    LoadScene("Main", [&container](engine::Scene& scene) {
        container = &content::AddGameModes(scene.CreateGameObject("GameModes"));
    });
    ASSERT_NE(container, nullptr);
    const auto& categories = container->m_CategoryModeData;
    ASSERT_FALSE(categories.empty());
    // Runs parallel to the categories: position i here is the id of category i, and the crypto
    // lookup below relies on that to turn a found id back into its category.
    std::vector<int> categoryIds;
    bool practiceRoom = false;
    for (const auto& category : categories) {
        ASSERT_TRUE(category);
        categoryIds.push_back(category->m_Id);
        ASSERT_TRUE(category->m_AllGameModeData);
        // The search-all id is reserved for this one record of the category; the ordinary modes in
        // the loop below must not use it.
        EXPECT_EQ(category->m_AllGameModeData->m_ModeId, zk::kSearchAllModeId) << category->m_CategoryName;
        EXPECT_FALSE(category->m_CategoryName.empty());
        for (const auto& mode : category->m_GameModeDatas) {
            ASSERT_TRUE(mode);
            EXPECT_NE(mode->m_ModeId, zk::kSearchAllModeId);
            EXPECT_FALSE(mode->GameModeMaps().empty()) << mode->m_GameModeName;
            // Map ids and display names are two separate lists matched by position, so their
            // lengths must agree.
            EXPECT_EQ(mode->GameModeMaps().size(), mode->GameModeMapsName().size());
            // An empty reference would be skipped when the mode is evaluated, leaving the mode
            // easier to unlock than intended, so it is caught here.
            for (const auto& rule : mode->m_GameModeUnlockData.m_UnlocksMiddlewares) EXPECT_TRUE(rule);
            practiceRoom = practiceRoom || mode->m_ModeId == zk::kPracticeRoomModeId;
        }
    }
    EXPECT_TRUE(practiceRoom);
    // Category 1 is the crypto category: entered with an all-NFT loadout, shown to crypto wallets.
    auto crypto = std::find(categoryIds.begin(), categoryIds.end(), zk::kCryptoCategoryId);
    ASSERT_NE(crypto, categoryIds.end());
    const auto cryptoCategory = categories[static_cast<std::size_t>(crypto - categoryIds.begin())];
    EXPECT_TRUE(dynamic_cast<zk::NFTModeMiddleware*>(cryptoCategory->m_Middleware.Get()));
    EXPECT_TRUE(cryptoCategory->m_EnableChangeModeMiddleware);

    // The records outlive the lobby scene; their rule references then read as none.
    auto kept = categories.front();
    // Both records checked below were copied out beforehand. The categories reference points into
    // the container built with the old scene and must not be used after this load.
    LoadScene("Elsewhere", [](engine::Scene&) {});
    EXPECT_FALSE(kept->m_GameModeDatas.empty());
    EXPECT_FALSE(kept->m_GameModeDatas.front()->GameModeMaps().empty());
    EXPECT_FALSE(cryptoCategory->m_Middleware);
}

}  // namespace
