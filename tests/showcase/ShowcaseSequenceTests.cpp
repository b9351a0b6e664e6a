// The showcase as the player sees it: item cards, then heroes on the stage, the counter, the summary on a
// skip, and the end notice the rest of a purchase's reveal waits for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/media/Animator.hpp"
#include "heroes/DumbCharacterController.hpp"
#include "showcase/ShowcaseFixture.hpp"

namespace showcasetest {
namespace {

TEST_F(ShowcaseTest, ABoxOfSeveralPrizesRevealsEachOnceInOrderAndThenEnds) {
    service->Execute(Showing({Item(5, 100), Item(1, 2.5f), Item(7, 1), Item(6, 3)}, {Weapon("RIFLE"), Weapon("AXE")}));
    EXPECT_EQ(counter->m_RemainingAmount->GetText(), "5") << "three cards (the box is none) and two heroes";
    EXPECT_TRUE(camera->Enabled());
    EXPECT_TRUE(sequence->HasRewards());
    for (int tap = 0; tap < 5; ++tap) TapNext();
    ASSERT_TRUE(Until([&] { return ended > 0; }));
    Frames(10);

    EXPECT_EQ(revealed, (std::vector<std::string>{"100", "2.5", "3", "RIFLE", "AXE"}));
    EXPECT_EQ(cardsRevealed, 3);
    EXPECT_EQ(heroesRevealed, 2);
    EXPECT_EQ(stagePoolEnded, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(counter->m_RemainingAmount->GetText(), "0");
    EXPECT_FALSE(camera->Enabled());
    EXPECT_FALSE(sequence->GetGameObject().ActiveSelf());
    EXPECT_TRUE(step->m_RewardShocaseItemControllerPool.empty()) << "the cards live for one item step";
    EXPECT_EQ(stage->m_Index, 0);
}

TEST_F(ShowcaseTest, AShowcaseOfHeroesOnlyStartsOnTheStageAndAnEmptyOneShowsNothing) {
    service->Execute(Showing({Item(7, 1)}));
    Frames(5);
    EXPECT_FALSE(camera->Enabled());
    EXPECT_FALSE(sequence->Playing());

    service->Execute(Showing({}, {Weapon("BOW")}));
    EXPECT_FALSE(sequence->HasRewards());
    TapNext();
    ASSERT_TRUE(Until([&] { return ended == 1; }));
    EXPECT_EQ(revealed, std::vector<std::string>{"BOW"});
    EXPECT_TRUE(weaponDisplay->ActiveSelf());
}

// Where the player skips, and what the showcase has: each ends once, camera off, controller inactive, and the
// summary lists everything won.
struct SkipCase {
    const char* name;
    int cards;
    int heroes;
    int tapsBeforeSkip;
    bool figureStillLoading;
};

class ShowcaseSkipTest : public ShowcaseTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(ShowcaseSkipTest, ASkipAtAnyStageEndsTheShowcaseOnceAndTheNextRevealFollows) {
    const SkipCase& c = GetParam();
    std::vector<InventoryItemPtr> items;
    for (int i = 0; i < c.cards; ++i) items.push_back(Item(5, static_cast<float>(10 + i)));
    std::vector<HeroPtr> heroes;
    for (int i = 0; i < c.heroes; ++i)
        heroes.push_back(c.figureStillLoading ? Character("CHAR" + std::to_string(i), "2")
                                              : Weapon("GUN" + std::to_string(i)));

    // What a purchase does on the end: start the rest of its reveal.
    int nextStarted = 0;
    const auto token = ShowCaseController::OnShowCaseEnded.Add([&] {
        if (nextStarted++ == 0) service->Execute(Showing({Item(1, 42)}));
    });
    service->Execute(Showing(items, heroes));
    for (int tap = 0; tap < c.tapsBeforeSkip; ++tap) TapNext();
    // Skip while the next reveal is on screen.
    const bool onStage = c.tapsBeforeSkip >= c.cards;
    if (!c.figureStillLoading) {
        ASSERT_TRUE(Until([&] {
            if (onStage)
                return !sequence->HasRewards() && stage->GetGameObject().ActiveSelf() &&
                       stage->m_Index == c.tapsBeforeSkip - c.cards && !stage->m_HeroAnimator->GetBool("Exit");
            auto& card = step->m_CurrentRewardShocaseItemController;
            return card && step->m_Index == c.tapsBeforeSkip && card->GetGameObject().ActiveSelf();
        }));
    }
    sequence->Resume();
    // A skip during the item step still leaves the heroes to reveal.
    const int heroesLeft = onStage ? 0 : c.heroes;
    for (int tap = 0; tap < heroesLeft; ++tap) TapNext();

    // The summary: every merged item and every hero, whatever was revealed already.
    const int rows = (c.cards > 0 ? 1 : 0) + c.heroes;
    EXPECT_EQ(static_cast<int>(summary->m_Pool.size()), rows);

    // The skipped showcase ends; the purchase's next one plays to its own end.
    ASSERT_TRUE(Until([&] { return ended >= 1; }, 600)) << "the skipped showcase never ended";
    EXPECT_EQ(nextStarted, 1);
    TapNext();
    ASSERT_TRUE(Until([&] { return ended == 2; }));
    Frames(30);
    EXPECT_EQ(ended, 2) << "one end for each showcase";
    EXPECT_EQ(revealed.back(), "42");
    EXPECT_FALSE(camera->Enabled());
    EXPECT_FALSE(sequence->GetGameObject().ActiveSelf());
    ShowCaseController::OnShowCaseEnded.Remove(token);
}

INSTANTIATE_TEST_SUITE_P(Stages, ShowcaseSkipTest,
                         ::testing::Values(SkipCase{"OnTheFirstCardWithHeroesAfter", 3, 2, 0, false},
                                           SkipCase{"OnALaterCardWithoutHeroes", 3, 0, 1, false},
                                           SkipCase{"OnTheStageAfterTheCards", 2, 2, 2, false},
                                           SkipCase{"OnTheSecondHero", 0, 3, 1, false},
                                           SkipCase{"WhileTheFirstFigureLoads", 0, 2, 0, true}),
                         [](const ::testing::TestParamInfo<SkipCase>& param) { return std::string(param.param.name); });

TEST_F(ShowcaseTest, ASkipWhileAHeroLeavesEndsOnceAndTheSummaryStaysTheSameWhenBuiltAgain) {
    std::shared_ptr<ShowCase> showCase = Showing({Item(5, 10), Item(5, 15), Item(1, 2.5f)}, {Weapon("A"), Weapon("B")});
    service->Execute(showCase);
    for (int tap = 0; tap < 3; ++tap) TapNext();
    TapNext();           // the first hero starts to leave
    sequence->Resume();  // and the player skips before it has gone
    ASSERT_TRUE(Until([&] { return ended == 1; }));
    Frames(30);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(heroesRevealed, 0) << "a skipped hero is no reveal";
    EXPECT_EQ(stagePoolEnded, 1) << "the hero refresher still hears the stage's end";

    const auto rowTexts = [&] {
        std::vector<std::string> out;
        for (const auto& row : summary->m_Pool) {
            if (auto* item = row->GetComponent<ResumeItemController>()) out.push_back(item->m_RewardAmount->GetText());
            if (auto* hero = row->GetComponent<ResumeHeroController>()) out.push_back(hero->m_HeroName->GetText());
        }
        return out;
    };
    const std::vector<std::string> expected{"x25", "x2.5", "A", "B"};
    EXPECT_EQ(rowTexts(), expected);
    summary->Initialize(showCase);
    Frames(1);
    EXPECT_EQ(rowTexts(), expected);
}

TEST_F(ShowcaseTest, ASkinAmongTheRewardsIsRevealedOnceOnTheStageAndIsNoCard) {
    // A weapon skin (type "50") of model 4 of series "00": "LAVA EMBER".
    std::shared_ptr<ShowCase> showCase = Showing({Item(5, 100), SkinItem("00", "50", "4")});
    EXPECT_EQ(showCase->Total(), 2);
    service->Execute(showCase);
    EXPECT_EQ(counter->m_RemainingAmount->GetText(), "2");
    TapNext();
    TapNext();
    ASSERT_TRUE(Until([&] { return ended == 1; }));
    EXPECT_EQ(revealed, (std::vector<std::string>{"100", "LAVA EMBER"}));
    EXPECT_EQ(cardsRevealed, 1);
    EXPECT_EQ(heroesRevealed, 1);
    EXPECT_EQ(counter->m_RemainingAmount->GetText(), "0");
}

TEST_F(ShowcaseTest, ASkinItemWithoutSerieTypeAndAssetIsShownAsACardAndTheShowcaseEnds) {
    service->Execute(Showing({SkinItem("00", "", "4"), Item(5, 7)}));
    EXPECT_TRUE(Logged("shown as an item card"));
    TapNext();
    TapNext();
    ASSERT_TRUE(Until([&] { return ended == 1; }));
    EXPECT_EQ(revealed, (std::vector<std::string>{"1", "7"}));
    EXPECT_EQ(heroesRevealed, 0);
}

TEST_F(ShowcaseTest, ACharacterStandsAsItsFigureOnTheShowcaseLayerAndAWeaponOnTheWeaponDisplay) {
    service->Execute(Showing({}, {Weapon("RIFLE"), Character("ADA", "2")}));
    TapNext();
    ASSERT_TRUE(Until([&] { return stage->m_DumbCharacterController && stage->GetGameObject().ActiveSelf(); }));
    zk::DumbCharacterController* figure = stage->m_DumbCharacterController.Get();
    EXPECT_EQ(figure->GetGameObject().Name(), "SX_03");
    EXPECT_EQ(figure->GetGameObject().Layer(), HeroShowcaseController::kShowcaseLayer);
    ASSERT_TRUE(figure->m_Army);
    EXPECT_EQ(figure->m_Army->Character()->Name(), "ADA");
    EXPECT_FALSE(weaponDisplay->ActiveSelf());
    EXPECT_EQ(stage->m_HeroName->GetText(), "ADA");
}

TEST_F(ShowcaseTest, ACardFadesToItsItemsColoursAndAnItemWithoutAnEntryTakesTheDefault) {
    service->Execute(Showing({Item(5, 1), Item(2, 1)}));  // item 2 has no entry of its own
    auto colourOfCurrent = [&] {
        return step->m_CurrentRewardShocaseItemController->m_RewardBackgroundImage->GetColor();
    };
    ASSERT_TRUE(Until([&] { return step->m_CurrentRewardShocaseItemController->GetGameObject().ActiveSelf(); }));
    Seconds(0.5f);
    EXPECT_EQ(colourOfCurrent(), engine::Color::Red());
    TapNext();
    ASSERT_TRUE(Until([&] { return step->m_Index == 1; }));
    Seconds(0.5f);
    EXPECT_EQ(colourOfCurrent(), engine::Color::Black());
}

TEST_F(ShowcaseTest, TheFirstServiceToStartStaysAndASecondOneGoes) {
    engine::GameObject& other = engine::GameObject::Create("Other");
    const engine::Ref<ShowCaseService> second(&other.AddComponent<ShowCaseService>());
    Frames(2);
    EXPECT_EQ(ShowCaseService::Instance.Get(), service);
    EXPECT_FALSE(static_cast<bool>(second));
}

// The rule of the reward tracks' claims.
TEST_F(ShowcaseTest, AClaimOpensItsFirstBoxElseShowsItsFirstSkinAloneElseEveryItem) {
    ClaimPresentation box = ClaimPresentation::For({Item(5, 1), Item(52, 1), SkinItem("00", "50", "4"), Item(7, 1)});
    ASSERT_TRUE(box.m_BoxId.has_value());
    EXPECT_EQ(*box.m_BoxId, 52);
    EXPECT_FALSE(box.m_ShowCase);

    ClaimPresentation skin = ClaimPresentation::For({Item(5, 1), SkinItem("00", "50", "4")});
    ASSERT_TRUE(skin.m_ShowCase);
    EXPECT_EQ(skin.m_ShowCase->Total(), 1);
    EXPECT_EQ(skin.m_ShowCase->HeroCollection()->Heros().size(), 1u);
    EXPECT_TRUE(skin.m_ShowCase->CardCollection()->Items().empty());

    ClaimPresentation bare = ClaimPresentation::For({SkinItem("", "", "")});
    ASSERT_TRUE(bare.m_ShowCase);
    EXPECT_EQ(bare.m_ShowCase->CardCollection()->Items().size(), 1u) << "a skin the stage cannot build is a card";

    EXPECT_FALSE(ClaimPresentation::Present({Item(5, 10), Item(6, 20)}).has_value());
    TapNext();
    TapNext();
    ASSERT_TRUE(Until([&] { return ended == 1; }));
    EXPECT_EQ(revealed, (std::vector<std::string>{"10", "20"}));
}

}  // namespace
}  // namespace showcasetest

namespace showcasetest {
namespace {

TEST_F(ShowcaseTest, APreviewPlaysOnTheSameStepsAndRaisesOnlyItsOwnEnd) {
    engine::GameObject& object = engine::GameObject::Create("Preview");
    auto& preview = object.AddComponent<ShowCaseControllerPreview>();
    preview.m_RewardShowcaseController = step;
    preview.m_HeroShowcaseController = stage;
    preview.m_RewardShowcaseRemainingController = counter;
    preview.m_ShowcaseCamera = camera;
    auto& previewService = engine::GameObject::Create("PreviewService").AddComponent<ShowCaseServicePreview>();
    previewService.m_ShowCaseControllerPreview = &preview;
    int previewEnded = 0;
    const auto token = ShowCaseControllerPreview::OnShowCaseEnded.Add([&] { ++previewEnded; });

    previewService.Execute(Showing({Item(5, 3)}, {Weapon("SWORD")}), nullptr);
    EXPECT_TRUE(camera->Enabled());
    // The preview has no next button of its own: the steps' own operations advance it.
    ASSERT_TRUE(Until([&] {
        auto& card = step->m_CurrentRewardShocaseItemController;
        return card && card->GetGameObject().ActiveSelf();
    }));
    step->Next();
    ASSERT_TRUE(Until([&] { return stage->GetGameObject().ActiveSelf(); }));
    EXPECT_EQ(stage->m_HeroName->GetText(), "SWORD");
    stage->Next();
    ASSERT_TRUE(Until([&] { return previewEnded == 1; }));
    Frames(10);
    EXPECT_EQ(previewEnded, 1);
    EXPECT_EQ(ended, 0) << "the lobby's showcase did not play";
    EXPECT_FALSE(camera->Enabled());
    ShowCaseControllerPreview::OnShowCaseEnded.Remove(token);
}

}  // namespace
}  // namespace showcasetest
