// The records of what a grant shows: the reward lists (boxes apart, merged sums), the skins' display heroes and
// the showcase's hero order and total.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "heroes/ChangeModeMiddleware.hpp"
#include "heroes/GameModeData.hpp"
#include "heroes/ItemNames.hpp"
#include "profile/Profile.hpp"
#include "shop/RewardCollections.hpp"
#include "shop/RewardTracks.hpp"
#include "support/EngineFixture.hpp"

namespace {

using namespace zk::Zentrik;

// Checks how granted items are sorted for display, without a backend. Small helpers build items,
// skins and heroes and join them into a ShowCase, which takes a reward, a hero and a skin
// collection and derives from them the heroes for the stage, the item cards and the total. Boxes
// stay out of cards and total, and skin items move from the cards to the stage. Skin names need
// the ItemNames component, which the fixture's scene provides. The last test covers which mode
// categories hold a reward the player can claim now.
InventoryItemPtr Item(std::int32_t id, float amount, std::int32_t index = 0) {
    return std::make_shared<InventoryItem>(id, "item" + std::to_string(id), amount, index, false);
}

// A skin item: id 12 with the skin's serie, type and asset.
InventoryItemPtr SkinItem(const std::string& type, const std::string& asset) {
    // The serie is fixed at "00" and callers vary the rest: type "00" with asset "2" shows up
    // below as the hero NOVA NEON.
    auto attributes = std::make_shared<Attributes>();
    attributes->serie = "00";
    attributes->type = type;
    attributes->asset = asset;
    return std::make_shared<InventoryItem>(12, "skin", 1.0f, 0, false, attributes);
}

// The "Given" prefix sets these heroes apart from those whose names come out of the skin
// catalogue.
HeroPtr GivenHero(const std::string& id) {
    return std::make_shared<Hero>(id, "Given " + id, "", "", 0, false, nullptr,
                                  std::make_shared<HeroGenetic>("", "10", "1", "", ""), nullptr, nullptr);
}

// Lists left out become empty collections, never null ones, so a test names only the parts it is
// about.
std::shared_ptr<ShowCase> Showcase(std::vector<InventoryItemPtr> items, std::vector<HeroPtr> heroes = {},
                                   std::vector<std::shared_ptr<HeroSkin>> skins = {}) {
    return std::make_shared<ShowCase>(std::make_shared<RewardCollection>(std::move(items)),
                                      std::make_shared<HeroCollection>(std::move(heroes)),
                                      std::make_shared<SkinCollection>(std::move(skins)));
}

// Skins are named by the item-name catalogue, whose instance lives in the first scene.
class RewardCollectionTest : public testsupport::EngineFixture {
protected:
    // The catalogue component has to exist before a test reads a skin's name, so the scene is
    // loaded here, after the base fixture is ready.
    void SetUp() override {
        EngineFixture::SetUp();
        LoadScene("Boot", [](engine::Scene& scene) { scene.CreateGameObject("ItemNames").AddComponent<ItemNames>(); });
    }
};

// Of six items, box 7 goes to the boxes and five stay in their given order: 5, 12, 5, 39, 1. The
// sums then leave out skin 12 and hero item 39 and merge both entries of id 5.
TEST_F(RewardCollectionTest, BoxesAreApartAndSumsMergeByIdWithoutTouchingTheItems) {
    const InventoryItemPtr first = Item(5, 10.0f, 3);
    const InventoryItemPtr second = Item(5, 15.0f, 4);
    RewardCollection rewards({first, Item(7, 1.0f), SkinItem("00", "2"), second, Item(39, 1.0f), Item(1, 2.0f)});
    ASSERT_EQ(rewards.Boxes().size(), 1u);
    EXPECT_EQ(rewards.Boxes()[0]->ItemId(), 7);
    ASSERT_EQ(rewards.Rewards().size(), 5u);  // skins and hero items stay among the rewards
    EXPECT_EQ(rewards.Rewards()[1]->ItemId(), 12);

    // Run twice to catch sums added into the source items: a first call that raised the first item
    // from 10 to 25 would make the second one give 40.
    for (int call = 0; call < 2; ++call) {
        const std::vector<InventoryItemPtr> sums = rewards.SumRewards();
        ASSERT_EQ(sums.size(), 2u);
        EXPECT_EQ(sums[0]->ItemId(), 5);
        EXPECT_FLOAT_EQ(sums[0]->ItemAmount(), 25.0f);
        EXPECT_EQ(sums[0]->ItemIndex(), 3);  // the first item's fields
        // Compares pointers: the sum must be an object of its own, although it copies the first
        // item's index.
        EXPECT_NE(sums[0], first);
        EXPECT_EQ(sums[1]->ItemId(), 1);
    }
    EXPECT_FLOAT_EQ(first->ItemAmount(), 10.0f);
    EXPECT_FLOAT_EQ(second->ItemAmount(), 15.0f);
}

TEST_F(RewardCollectionTest, TheShowcaseListsGivenHeroesThenSkinsThenSkinItems) {
    // A skin handed over as such, unlike the skin item in the reward list. It comes after the
    // given heroes and before that item.
    auto skin = std::make_shared<HeroSkin>("k1", std::optional<std::string>("00"), "50", std::string("4"), "u");
    std::shared_ptr<ShowCase> showcase =
        Showcase({Item(5, 1.0f), SkinItem("00", "2"), Item(8, 1.0f)}, {GivenHero("a"), GivenHero("b")}, {skin});
    const std::vector<HeroPtr>& heroes = showcase->HeroCollection()->Heros();
    ASSERT_EQ(heroes.size(), 4u);
    EXPECT_EQ(heroes[0]->Id(), "a");
    EXPECT_EQ(heroes[1]->Id(), "b");
    EXPECT_EQ(heroes[2]->Name(), "LAVA EMBER");  // the weapon skin of model 4
    EXPECT_EQ(heroes[3]->Name(), "NOVA NEON");   // the skin item: a character skin of model 2
    ASSERT_TRUE(heroes[3]->Skin());
    // A display hero made from a skin item takes the item id 12, as text, for its skin id and has
    // no owner.
    EXPECT_EQ(heroes[3]->Skin()->Id(), "12");
    EXPECT_EQ(heroes[3]->Skin()->UserId(), "");
    // One item card (the box is none) and four heroes: the skin item is revealed once, on the stage, no card.
    EXPECT_EQ(showcase->Total(), 5);
    ASSERT_EQ(showcase->CardCollection()->Items().size(), 1u);
    EXPECT_EQ(showcase->CardCollection()->Items()[0]->ItemId(), 5);
    // The skin item adds a hero to the stage but no entry here; only the skin passed in is held.
    EXPECT_EQ(showcase->SkinCollection()->Skins().size(), 1u);
}

TEST_F(RewardCollectionTest, EmptyAndBoxOnlyShowcasesHaveNothingToShow) {
    EXPECT_EQ(Showcase({})->Total(), 0);
    // Both items are boxes, which count neither as cards nor as heroes.
    EXPECT_EQ(Showcase({Item(7, 1.0f), Item(52, 1.0f)})->Total(), 0);
}

TEST_F(RewardCollectionTest, ASkinItemWithoutItsAttributesIsAnItemCardAndAMissingCollectionFailsTheShowcase) {
    auto partial = std::make_shared<Attributes>();
    partial->serie = "00";
    partial->asset = "2";  // no type
    // Covers both ways to lack the data: no attributes at all, and attributes without a type.
    // Neither can form a display hero, so the item falls back to a card and the total is 1.
    for (const InventoryItemPtr& item : {std::make_shared<InventoryItem>(12, 1.0f, false),
                                         std::make_shared<InventoryItem>(12, "skin", 1.0f, 0, false, partial)}) {
        // Declared outside the assertion so that it is still in scope for the checks that follow.
        std::shared_ptr<ShowCase> showcase;
        ASSERT_NO_THROW(showcase = Showcase({item}));
        EXPECT_TRUE(showcase->HeroCollection()->Heros().empty());
        ASSERT_EQ(showcase->CardCollection()->Items().size(), 1u);
        EXPECT_EQ(showcase->Total(), 1);
    }
    // Uses the constructor directly because the Showcase helper always supplies all three
    // collections.
    EXPECT_THROW(ShowCase(std::make_shared<RewardCollection>(std::vector<InventoryItemPtr>{}), nullptr,
                          std::make_shared<SkinCollection>(std::vector<std::shared_ptr<HeroSkin>>{})),
                 std::invalid_argument);
}

TEST(HeroRarityBackgroundTest, KeepsItsColoursAndRarity) {
    HeroRarityBackground entry(engine::Color::Red(), engine::Color::Green(), Rarity::MYTHIC);
    EXPECT_EQ(entry.BackgroundColor(), engine::Color::Red());
    EXPECT_EQ(entry.GlowColor(), engine::Color::Green());
    // Pins the numeric values of the enum, so inserting or reordering a rarity before these shows
    // up here.
    EXPECT_EQ(static_cast<int>(entry.Rarity()), 5);
    EXPECT_EQ(static_cast<int>(Rarity::RANDOM), 6);
}

// An unlock rule whose answer the test sets.
class FixedRule : public zk::ChangeModeMiddleware {
public:
    // Refuses play until a test sets it.
    bool m_Allows = false;
    [[nodiscard]] bool CanPlay() const override { return m_Allows; }
    [[nodiscard]] std::string Message() const override { return "fixed"; }
};

TEST_F(RewardCollectionTest, AModeCountsWhenOneOfItsRulesAllowsPlayAndAnUnclaimedRewardIsWithinTheCups) {
    engine::Scene& scene = *Scenes().GetActiveScene();
    // The return type is spelled out because the lambda returns a pointer to FixedRule that has to
    // become a Ref to the base class. The component itself stays in the scene.
    auto rule = [&](bool allows) -> engine::Ref<zk::ChangeModeMiddleware> {
        auto& made = scene.CreateGameObject("Rule").AddComponent<FixedRule>();
        made.m_Allows = allows;
        return &made;
    };
    const engine::Ref<zk::ChangeModeMiddleware> allow = rule(true);
    const engine::Ref<zk::ChangeModeMiddleware> deny = rule(false);
    auto mode = [](std::int32_t id, std::vector<engine::Ref<zk::ChangeModeMiddleware>> rules) {
        auto made = std::make_shared<zk::GameModeData>();
        made->m_ModeId = id;
        made->m_GameModeUnlockData.m_UnlocksMiddlewares = std::move(rules);
        return made;
    };
    auto category = [](std::int32_t id, std::vector<zk::GameModeDataPtr> modes) {
        auto made = std::make_shared<zk::CategoryModeData>();
        made->m_Id = id;
        made->m_GameModeDatas = std::move(modes);
        return made;
    };
    // The item is a filler: mode id, claimed flag and trophies are what the cases vary.
    auto reward = [](std::int32_t modeId, bool claimed, std::int32_t trophies) {
        return std::make_shared<UnlockModeReward>(modeId, claimed, Item(1, 1.0f), trophies);
    };
    // Of the trophy figures 100 is the total the rewards are measured against. The 40 beside it
    // must not be used, or the case at exactly 100 would fail.
    const zk::Profile profile("p", "p", "", "Nick", 0, 0.0f, 0, 1, false, false,
                              std::make_shared<zk::ProfileTrophies>(100, 40, 0), "", nullptr, {}, nullptr,
                              zk::ProfileLeague(-1, 0, false), 0, false, false, nullptr,
                              zk::ProfileStats(0, 0, 0, 0, "p"), false, 0);
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<UnlockModeReward>> rewards;
        std::vector<zk::CategoryModeDataPtr> categories;
        std::vector<std::int32_t> listed;  // the category ids given back, in order
    };
    // A category is listed when one of its modes has an unclaimed reward within the cups and at
    // least one rule that allows play. No rules, or a rule that is null, counts as not allowed. In
    // the last row category 7 has no matching reward, 8 matches through two modes yet appears
    // once, 9 follows, and the null category is skipped; the order is that of the categories, not
    // of the rewards.
    const Case cases[] = {
        {"reward at exactly the cups", {reward(1, false, 100)}, {category(9, {mode(1, {allow})})}, {9}},
        {"reward above the cups total", {reward(1, false, 101)}, {category(9, {mode(1, {allow})})}, {}},
        {"claimed reward", {reward(1, true, 0)}, {category(9, {mode(1, {allow})})}, {}},
        {"reward of another mode", {reward(2, false, 0)}, {category(9, {mode(1, {allow})})}, {}},
        {"the rule refuses", {reward(1, false, 0)}, {category(9, {mode(1, {deny})})}, {}},
        {"a mode without rules", {reward(1, false, 0)}, {category(9, {mode(1, {})})}, {}},
        {"a rule that is gone", {reward(1, false, 0)}, {category(9, {mode(1, {nullptr})})}, {}},
        {"a later rule allows", {reward(1, false, 0)}, {category(9, {mode(1, {deny, allow})})}, {9}},
        {"listed once, in the order met",
         {reward(3, false, 0), reward(1, false, 0), reward(2, false, 0)},
         {category(7, {mode(4, {allow})}), category(8, {mode(2, {allow}), mode(1, {allow, allow})}),
          category(9, {mode(3, {allow})}), nullptr},
         {8, 9}},
    };
    for (const Case& c : cases) {
        const UnlockModeRewardCollection collection(c.rewards);
        std::vector<zk::CategoryModeDataPtr> listed{category(99, {})};  // emptied first
        // The return value must agree with the list: true exactly when something was listed.
        EXPECT_EQ(collection.ContainsRewards(profile, c.categories, listed), !c.listed.empty()) << c.name;
        std::vector<std::int32_t> ids;
        for (const zk::CategoryModeDataPtr& one : listed) ids.push_back(one->m_Id);
        EXPECT_EQ(ids, c.listed) << c.name;
    }
}

}  // namespace
