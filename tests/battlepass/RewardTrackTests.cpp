// The level-reward and trophy-road pop-ups against the local backend: widgets reached, claimed and locked by
// the profile, a claim paid once and revealed by the reward tracks' rule, a double click that claims once, the
// trophy slider between its steps, and the row's names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "battlepass/LobbyScreenFixture.hpp"
#include "content/scenes/RewardTrackScreens.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "lobby/shell/Popups.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/LevelRewardService.hpp"
#include "shop/ShowCaseController.hpp"
#include "shop/ShowCaseService.hpp"
#include "shop/TrophyRoadService.hpp"

namespace {

using namespace zk::Zentrik;
using engine::GameObject;

// Builds the level-reward and trophy-road pop-ups together over one stored profile and checks
// their widgets before and after claims. Open waits until both tracks have loaded once, so a count
// of 2 later on means a reload. The lookup helpers search the scene at each call, which keeps them
// usable after a reload has rebound or replaced widgets. A claim is followed from the click
// through the backend's request count and gem balance to the showcase and the redrawn widget.
class RewardTrackTest : public testsupport::LobbyScreenFixture {
protected:
    void SetUp() override {
        LobbyScreenFixture::SetUp();
        // The payload is ignored: the tests need to know that a load happened and read the result
        // from the widgets.
        levelsToken = LevelRewardService::OnLevelRewardsReceived.Add([this](const auto&) { ++levelLoads; });
        roadToken = TrophyRoadService::OnTrophyRoadRewardsReceived.Add([this](const auto&) { ++roadLoads; });
    }

    void TearDown() override {
        // The static events would otherwise keep handlers that point to a destroyed fixture.
        LevelRewardService::OnLevelRewardsReceived.Remove(levelsToken);
        TrophyRoadService::OnTrophyRoadRewardsReceived.Remove(roadToken);
        LobbyScreenFixture::TearDown();
    }

    // Sets level and trophies in one edit because both screens are built here, even when a test
    // looks at one of them.
    void Open(int level, int cups) {
        StoreProfile([level, cups](zk::ProfileHttpResponseData& data) {
            data.profile.level = level;
            data.profile.cups.total = cups;
        });
        canvas = &scene->CreateGameObject("Canvas");
        content::BuildRewardTrackScreens(*canvas, *services, *injector);
        ASSERT_TRUE(UntilIo([this] { return levelLoads >= 1 && roadLoads >= 1; }));
        // Drops the requests of the initial loads, while the load counters keep their values; this
        // is why later waits compare with 2.
        backend.ClearRequests();
    }

    // Pop-up and manager are separate objects joined by name: "TrophyRoadPopup" is opened through
    // "TrophyRoadPopupManager".
    void Show(const char* popup) const {
        canvas->GetTransform()
            .Find(std::string(popup) + "Manager")
            ->GetGameObject()
            .GetComponent<zk::PopupManager>()
            ->Open();
    }
    // The result of the lookup is dereferenced unchecked, so the level must have a widget; the
    // tests use 1 to 10.
    LevelRewardController& Level(int level) const {
        return *canvas->GetTransform()
                    .Find("LevelRewardsPopup/Track/Level " + std::to_string(level))
                    ->GetGameObject()
                    .GetComponent<LevelRewardController>();
    }
    TrophyRoadRewardListController& Road() const {
        return *canvas->GetTransform()
                    .Find("TrophyRoadPopup/Road")
                    ->GetGameObject()
                    .GetComponent<TrophyRoadRewardListController>();
    }
    // Pool entries may be empty or have no reward bound, so both are passed over. Returns null if
    // no widget shows the id.
    TrophyRoadRewardController* Step(const std::string& id) const {
        for (const auto& widget : Road().Pool())
            if (widget && widget->Reward() && widget->Reward()->RewardId() == id) return widget.Get();
        return nullptr;
    }

    GameObject* canvas = nullptr;
    int levelLoads = 0;
    int roadLoads = 0;
    engine::EventToken levelsToken = 0;
    engine::EventToken roadToken = 0;
};

TEST_F(RewardTrackTest, LevelWidgetsFollowTheProfilesLevelAndTheBackendsClaims) {
    Open(5, 0);
    for (int level = 1; level <= 10; ++level)
        EXPECT_EQ(Level(level).m_ClaimButton->Interactable(), level <= 5) << level;
    EXPECT_EQ(Level(1).m_RewardName->GetText().substr(0, 4), "x50 ");
    auto& panel = *canvas->GetTransform()
                       .Find("LevelRewardsPopup/Track")
                       ->GetGameObject()
                       .GetComponent<LevelRewardCollectionController>();
    // The index counts from zero, so level 5 is selected as 4.
    EXPECT_EQ(panel.SelectedIndex(), 4);
    // The position is the index divided by the count, 3 / 10 = 0.3, and not 3 / 9.
    panel.ScrollTo(3, 10);
    EXPECT_NEAR(panel.m_ScrollRect->HorizontalNormalizedPosition(), 0.3f, 1e-6f);
    panel.ScrollTo(0, 10);
    EXPECT_EQ(panel.m_ScrollRect->HorizontalNormalizedPosition(), 0.0f);
}

TEST_F(RewardTrackTest, ALevelClaimedWithADoubleClickIsPaidOnceShownAndThenMarkedClaimed) {
    Open(5, 0);
    Show("LevelRewardsPopup");
    const double before = Gems();
    ASSERT_TRUE(Level(5).m_ClaimButton->Click());
    EXPECT_FALSE(Level(5).m_ClaimButton->Click()) << "the button is dead until the reload";
    // Waits for the reveal and the reload together, since the claimed mark checked below comes
    // with the reloaded data.
    ASSERT_TRUE(UntilIo([this] { return !showcase->shown.empty() && levelLoads >= 2; }));
    EXPECT_EQ(Count("POST", "/profile/level-rewards"), 1u);
    EXPECT_DOUBLE_EQ(Gems(), before + 100);
    EXPECT_EQ(showcase->shown[0]->RewardCollection()->Rewards().size(), 1u);
    EXPECT_TRUE(Level(5).m_ClaimedImage->ActiveSelf());
    // Level 5 is still reached, but a claimed reward must not become claimable again.
    EXPECT_FALSE(Level(5).m_ClaimButton->Interactable());
}

TEST_F(RewardTrackTest, ARefusedLevelClaimGivesTheButtonBackOnTheReload) {
    Open(5, 0);
    Show("LevelRewardsPopup");
    // Replaces the backend's answer for this one route, so the claim fails while the reload that
    // follows is still answered normally.
    backend.Script("POST", "/profile/level-rewards", {500, R"({"statusCode":500,"message":"down"})"});
    ASSERT_TRUE(Level(3).m_ClaimButton->Click());
    // The reload must come after a failed claim too; without it the clicked button would stay
    // dead.
    ASSERT_TRUE(UntilIo([this] { return levelLoads >= 2; }));
    EXPECT_TRUE(Level(3).m_ClaimButton->Interactable());
    EXPECT_TRUE(showcase->shown.empty());
}

TEST_F(RewardTrackTest, TheTrophySliderStandsBetweenItsStepsAndAClaimIsPaidOnce) {
    Open(1, 250);
    Show("TrophyRoadPopup");
    // Steps sit at whole slider values: 200 trophies is step 2 and 300 is step 3, so 250 gives 2 +
    // 50 / 100 = 2.5.
    EXPECT_FLOAT_EQ(Road().m_Slider->Value(), 2.5f);  // between 200 and 300
    // Six steps are numbered from 0, so the slider ends at 5.
    EXPECT_FLOAT_EQ(Road().m_Slider->MaxValue(), 5.0f);
    EXPECT_EQ(Road().m_TrophiesCounter->GetText(), "250");
    ASSERT_EQ(Road().Pool().size(), 6u);
    ASSERT_TRUE(Step("road-3"));
    // A step not yet reached stays visible, but its button is dead and its image faded.
    EXPECT_FALSE(Step("road-3")->m_ClaimButton->Interactable());
    EXPECT_EQ(Step("road-3")->m_ClaimButtonImage->GetColor().a, 0.4f);
    EXPECT_NE(Step("road-3")->m_RewardName->GetText().find("<color=#FF9900>LEGENDARY</color>"), std::string::npos);
    TrophyRoadRewardController* first = Step("road-0");
    ASSERT_TRUE(first && first->m_ClaimButton->Interactable());
    const double before = Gems();
    ASSERT_TRUE(first->m_ClaimButton->Click());
    EXPECT_FALSE(first->m_ClaimButton->Click());
    ASSERT_TRUE(UntilIo([this] { return !showcase->shown.empty() && roadLoads >= 2; }));
    EXPECT_EQ(Count("POST", "/profile/trophy-road-rewards"), 1u);
    EXPECT_DOUBLE_EQ(Gems(), before + 20);
    // Found again by id, because the reload may have bound the pool's widgets anew.
    ASSERT_TRUE(Step("road-0"));
    EXPECT_TRUE(Step("road-0")->m_ClaimedTick->ActiveSelf());
}

// Calls the static slider calculation directly, without scene or backend, and checks that uneven
// gaps between steps are interpolated.
TEST(TrophyRoadSliderTest, TheValueFollowsTheSortedSteps) {
    const auto step = [](const char* id, int trophies) {
        return std::make_shared<TrophyRoadReward>(id, trophies, false, nullptr);
    };
    struct Case {
        int cups;
        float value;
    };
    // Once sorted, the steps are 0, 100 and 300. For 200 trophies the value is 1 + (200 - 100) /
    // (300 - 100) = 1.5; a count equal to a step gives that step's index exactly.
    for (Case c : {Case{200, 1.5f}, Case{300, 2.0f}, Case{100, 1.0f}, Case{0, 0.0f}}) {
        // The steps are passed out of order on purpose, and a new collection is made for each case
        // so that none profits from earlier sorting.
        TrophyRoadRewardCollection road({step("c", 300), step("a", 0), step("b", 100)});
        // The trophy count is the one thing that varies between the cases.
        zk::Profile profile("id", "user", "e@example.com", "ada", 10, 0.5f, 20, 3, false, true,
                            std::make_shared<zk::ProfileTrophies>(c.cups, c.cups, 1), "ab12", nullptr, {}, nullptr,
                            zk::ProfileLeague(-1, 0, false), 0, false, false, nullptr,
                            zk::ProfileStats(0, 0, 0, 0, "user"), false, 0);
        EXPECT_FLOAT_EQ(TrophyRoadRewardListController::CurrentSliderValue(road, profile), c.value) << c.cups;
        EXPECT_EQ(road.Rewards()[0]->RewardId(), "a");
    }
    EXPECT_EQ(TrophyRoadRewardController::ItemIdRarityNameNormalize(47), "LEGENDARY");
    EXPECT_EQ(TrophyRoadRewardController::ItemIdRarityNameNormalize(44), "RANDOM");
}

}  // namespace
