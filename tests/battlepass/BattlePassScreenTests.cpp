// The battle-pass screen against the local backend: the grid of a season with its locked, claimable and claimed
// steps, claims and claim-all paid once and revealed, the season buttons and the scroll that follow the season
// shown, and the track and level purchases for gems.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "battlepass/LobbyScreenFixture.hpp"
#include "content/scenes/BattlePassScreen.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/json/JsonRecord.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "lobby/shell/Popups.hpp"
#include "localbackend/state/BattlePassStore.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/BattlePassHttpResponse.hpp"
#include "shop/BattlePassSeassonButtonController.hpp"
#include "shop/ShowCaseController.hpp"
#include "shop/ShowCaseService.hpp"
#include "shop/battlepass/BattlePassServices.hpp"
#include "shop/battlepass/BattlePassWidgets.hpp"

namespace {

using namespace zk::Zentrik;
using engine::GameObject;

// One notification the screen raised. The action is what its confirm button would run; tests call
// it to play the player's consent.
struct Notice {
    std::string title;
    std::string message;
    zk::NotificationActionPtr action;
};

class BattlePassScreenTest : public testsupport::LobbyScreenFixture {
protected:
    void SetUp() override {
        LobbyScreenFixture::SetUp();
        // The bridge outlives the test and the callback holds this, so TearDown has to take the
        // listener out again.
        listener = zk::NotificationBridge::Instance().Listen([this](const std::string& title,
                                                                    const std::string& message, std::optional<bool>,
                                                                    const zk::NotificationActionPtr& action) {
            notices.push_back({title, message, action});
        });
        // Notifications with localized texts arrive through a separate overload. Of these just the
        // title's label is kept, or an empty text without a title, and the action is dropped, so a
        // test can run actions of plain notifications only.
        localizedListener = zk::NotificationBridge::Instance().Listen(
            [this](const zk::LocalizationParamsPtr& title, const zk::LocalizationParamsPtr&, std::optional<bool>,
                   const zk::NotificationActionPtr&) {
                notices.push_back({title ? title->I18Label() : std::string(), std::string(), nullptr});
            });
        // Counts finished loads of a season. Tests wait for this number to rise instead of for a
        // fixed number of frames.
        loadedToken = BattlePassService::OnBattlePassLoaded.Add([this] { ++loads; });
    }

    void TearDown() override {
        zk::NotificationBridge::Instance().Unlisten(listener);
        zk::NotificationBridge::Instance().Unlisten(localizedListener);
        // The event is static, and a handler left behind would count into a destroyed fixture.
        BattlePassService::OnBattlePassLoaded.Remove(loadedToken);
        LobbyScreenFixture::TearDown();
    }

    // The screen built into a canvas and opened: the first season is on the grid.
    void Open() {
        // Copies the backend's profile to where the lobby keeps it, before the screen is built.
        // Points, purchases and gems a test wants on the first grid therefore have to be set
        // before Open.
        StoreProfile();
        canvas = &scene->CreateGameObject("Canvas");
        GameObject& row = GameObject::Create("ProfileRow", canvas);
        GameObject::Create("BattlePass", &row);
        content::BuildBattlePassScreen(*canvas, *services, *injector);
        popup = canvas->GetTransform().Find("BattlePassPopupManager")->GetGameObject().GetComponent<zk::PopupManager>();
        ASSERT_TRUE(popup);
        popup->Open();
        // Opening starts requests that are answered later; the cells hold the season's data once
        // the load event has come.
        ASSERT_TRUE(UntilIo([this] { return loads >= 1; })) << "the season never showed";
        // Forgets the requests of the opening, so the counts in a test cover what its own actions
        // sent.
        backend.ClearRequests();
    }

    // Usable after Open, which sets popup.
    GameObject& Box() const { return *popup->m_PopupContainer; }

    // Finds a step's cell by its place in the tree: Cell(3, "Gold") is "Grid/Strip/Steps/Step
    // 3/Gold", while the crypto cell sits one level deeper, in "Step 3/CryptoRow/Crypto", because
    // its row is hidden as a whole. Renaming objects in the screen builder breaks these paths.
    BattlePassRewardController& Cell(int step, const char* track) const {
        // The conversion to a string matters: comparing the bare pointer with a literal would
        // compare addresses.
        const std::string row = std::string(track) == "Crypto" ? "/CryptoRow/Crypto" : std::string("/") + track;
        engine::Transform* cell = Box().GetTransform().Find("Grid/Strip/Steps/Step " + std::to_string(step) + row);
        EXPECT_TRUE(cell) << step << track;
        return *cell->GetGameObject().GetComponent<BattlePassRewardController>();
    }

    engine::Button& ButtonAt(const std::string& path) const {
        engine::Transform* object = Box().GetTransform().Find(path);
        EXPECT_TRUE(object) << path;
        return *object->GetGameObject().GetComponent<engine::Button>();
    }

    // Changes the balance in the backend's state, not on the screen, so it is called before Open.
    void SetGems(double gems) {
        ASSERT_TRUE(state->EditProfile(
            user, [gems](zk::ProfileHttpResponseData& d) { d.profile.wallet.balances.gems = gems; }));
    }

    // For a localized notification the title compared is its label, not a translated text.
    bool Told(const std::string& title) const {
        for (const Notice& n : notices)
            if (n.title == title) return true;
        return false;
    }

    GameObject* canvas = nullptr;
    zk::PopupManager* popup = nullptr;
    std::vector<Notice> notices;
    // Open leaves it at 1 or more; later waits compare with that or with a value saved just before
    // the action.
    int loads = 0;
    zk::NotificationBridge::ListenerId listener = 0;
    zk::NotificationBridge::ListenerId localizedListener = 0;
    engine::EventToken loadedToken = 0;
};

TEST_F(BattlePassScreenTest, TheGridShowsLockedClaimableAndClaimedStepsOfTheSeason) {
    // 12 points put the player on step 12: steps up to there are open on an owned track, and later
    // ones are locked.
    ASSERT_TRUE(state->SetBattlePassPoints(user, 12));
    // Claimed straight in the backend before the screen opens, so the cell has to learn it from
    // the season's data and not from a click.
    ASSERT_EQ(state->ClaimBattlePass(user, 1, 0, 5).refusal, localbackend::GameRefusal::None);
    Open();
    BattlePassRewardController& five = Cell(5, "Free");
    EXPECT_TRUE(five.Claimed());
    // The amount comes first in the reward's name; the rest is not checked.
    EXPECT_EQ(five.m_RewardName->GetText().substr(0, 4), "x10 ");
    EXPECT_EQ(five.m_ClaimedImage->Alpha(), 1.0f);
    BattlePassRewardController& ten = Cell(10, "Free");
    EXPECT_FALSE(ten.Locked());
    EXPECT_FALSE(ten.Claimed());
    EXPECT_TRUE(ten.m_RewardButton->Interactable());
    EXPECT_TRUE(Cell(15, "Free").Locked());
    EXPECT_FALSE(Cell(15, "Free").m_RewardButton->Interactable());
    // The free track gives nothing on step 1, and a cell without a reward has no step to claim.
    EXPECT_TRUE(Cell(1, "Free").IsEmpty());
    EXPECT_EQ(Cell(1, "Free").Step(), BattlePassRewardController::kNoStep);
    // GOLD is not bought: its steps are locked and its overlay shows; without a crypto wallet no CRYPTO row.
    EXPECT_TRUE(Cell(3, "Gold").Locked());
    EXPECT_TRUE(Box().GetTransform().Find("Grid/GoldLocked")->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Box().GetTransform().Find("Grid/Strip/Steps/Step 10/CryptoRow")->GetGameObject().ActiveSelf());
    // Only the column of the current level offers the next level; the slider stands on it.
    auto* buy12 = Box()
                      .GetTransform()
                      .Find("Grid/Strip/Steps/Step 12/BuyLevel")
                      ->GetGameObject()
                      .GetComponent<BattlePassPurchaseLevelController>();
    auto* buy11 = Box()
                      .GetTransform()
                      .Find("Grid/Strip/Steps/Step 11/BuyLevel")
                      ->GetGameObject()
                      .GetComponent<BattlePassPurchaseLevelController>();
    EXPECT_TRUE(buy12->IsActive());
    EXPECT_FALSE(buy11->IsActive());
    // The slider stands in the middle of the column: 12 for the level and half a column more.
    EXPECT_FLOAT_EQ(Box().GetTransform().Find("Grid/Level")->GetGameObject().GetComponent<engine::Slider>()->Value(),
                    12.5f);
}

TEST_F(BattlePassScreenTest, ClaimAllPaysEachClaimableStepOnceAndASecondClickBeforeTheReloadClaimsNothingMore) {
    ASSERT_TRUE(state->SetBattlePassPoints(user, 12));
    ASSERT_EQ(state->BuyBattlePass(user, 1, 1), localbackend::GameRefusal::None);  // GOLD
    Open();
    const double before = Gems();
    engine::Button& claimAll = ButtonAt("ClaimAll");
    // Two clicks with no frame in between, so both requests leave before either answer can disable
    // anything. Paying once is thus up to the backend.
    ASSERT_TRUE(claimAll.Click());
    ASSERT_TRUE(claimAll.Click());
    // Waits for both requests, both reveals and three loads: the one of Open and one more after
    // each claim. Stopping at the first would check the gems while the second claim is still on
    // its way.
    ASSERT_TRUE(UntilIo(
        [this] { return Count("POST", "/battle-pass/claim-all") == 2 && showcase->shown.size() == 2 && loads >= 3; }));
    // FREE 5 and 10 (10 gems each), GOLD 3, 6, 9, 12 (20 each) and the box of GOLD 10.
    EXPECT_DOUBLE_EQ(Gems(), before + 100);
    // Whichever request the backend served first paid; the other found nothing left.
    ASSERT_TRUE(showcase->shown[0] && showcase->shown[1]);
    // Sorted because either request may be the one that paid. The six gem rewards and the box make
    // 7 items; the other reveal is empty.
    std::vector<std::size_t> sizes{showcase->shown[0]->RewardCollection()->Items().size(),
                                   showcase->shown[1]->RewardCollection()->Items().size()};
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 7}));
    // After sorting, sizes[0] is the empty reveal's 0. If the first reveal has that size, the
    // second one is the paid one, and otherwise the first.
    const auto& paid =
        sizes[0] == showcase->shown[0]->RewardCollection()->Items().size() ? showcase->shown[1] : showcase->shown[0];
    EXPECT_EQ(paid->RewardCollection()->Boxes().size(), 1u);
    // The cells turn to claimed with the reloaded season, and are looked up again on each try.
    ASSERT_TRUE(UntilIo([this] { return Cell(10, "Free").Claimed() && Cell(12, "Gold").Claimed(); }));
}

TEST_F(BattlePassScreenTest, ASingleClaimIsPaidOnceRevealedAndLeftForTheCollectors) {
    ASSERT_TRUE(state->SetBattlePassPoints(user, 12));
    Open();
    const double before = Gems();
    BattlePassRewardController& ten = Cell(10, "Free");
    ASSERT_TRUE(ten.m_RewardButton->Click());
    ASSERT_TRUE(ten.m_RewardButton->Click());  // before the answer: asks nothing more
    // One load from Open and one after the claim, so the cell checked at the end shows reloaded
    // data.
    ASSERT_TRUE(UntilIo([this] { return !showcase->shown.empty() && loads >= 2; }));
    // Unlike claim-all, a cell guards itself: the second click sends no request, so the count is 1
    // and not 2.
    EXPECT_EQ(Count("POST", "/battle-pass/claim"), 1u);
    EXPECT_DOUBLE_EQ(Gems(), before + 10);
    ASSERT_EQ(showcase->shown[0]->RewardCollection()->Rewards().size(), 1u);
    // Besides the reveal, the claim leaves its reward in the shared store under this key, where
    // the lobby's collectors pick it up. It has to hold the one reward, not a copy for each click.
    auto pooled = zk::SharedData<std::vector<zk::Zentrik::InventoryItemPtr>>::Instance().GetStored(
        zk::SharedDataKeys::PooledPrizes);
    ASSERT_TRUE(pooled);
    ASSERT_EQ(pooled->size(), 1u);
    EXPECT_EQ((*pooled)[0]->ItemId(), 1);
    EXPECT_TRUE(Cell(10, "Free").Claimed());
    EXPECT_FALSE(Told("error_claiming_battlepass_title"));
}

TEST_F(BattlePassScreenTest, ARefusedClaimIsToldAndPaysNothing) {
    ASSERT_TRUE(state->SetBattlePassPoints(user, 12));
    Open();
    // Done after Open and behind the screen's back: the grid still offers step 10, so the click
    // goes out and the refusal comes from the backend.
    ASSERT_EQ(state->ClaimBattlePass(user, 1, 0, 10).refusal, localbackend::GameRefusal::None);  // elsewhere meanwhile
    const double before = Gems();
    ASSERT_TRUE(Cell(10, "Free").m_RewardButton->Click());
    // The message is the only sign that the refusal arrived; without waiting for it, the checks
    // below would pass before anything had happened.
    ASSERT_TRUE(UntilIo([this] { return Told("error_claiming_battlepass_title"); }));
    EXPECT_DOUBLE_EQ(Gems(), before);
    EXPECT_TRUE(showcase->shown.empty());
}

TEST_F(BattlePassScreenTest, ASeasonButtonIsMarkedOnlyOnceItsSeasonLoadedAndTheScrollFollowsTheSeasonShown) {
    // Season 1 at 10 points, season 2 at 75.
    ASSERT_TRUE(state->EditProfile(user, [](zk::ProfileHttpResponseData& data) {
        data.profile.battlePassPoints.value = 75;
        // A copy, not a reference: push_back below may move the vector's elements, and the copy
        // must keep its values while the first entry is set to 10.
        zk::ProfileBattlePassSeassonHttpResponse second = data.profile.battlePassSeassons.at(0);
        data.profile.battlePassSeassons.at(0).battlePassPoint.value = 10;
        second.seassonId = 2;
        second.battlePassPoint.value = 75;
        data.profile.battlePassSeassons.push_back(second);
    }));
    Open();
    auto& first = *Box()
                       .GetTransform()
                       .Find("Seasons/Season 1")
                       ->GetGameObject()
                       .GetComponent<BattlePassSeassonButtonController>();
    // A button for season 2 is added by hand next to the one for season 1. Its season and image
    // are filled in before the next frame runs.
    GameObject& secondObject = GameObject::Create("Season 2", &Box().GetTransform().Find("Seasons")->GetGameObject());
    auto& second = secondObject.AddComponent<BattlePassSeassonButtonController>();
    second.m_Seasson = 2;
    second.m_ButtonImage = &secondObject.AddComponent<engine::Image>();
    Frames(1);
    EXPECT_TRUE(first.Selected());
    EXPECT_FALSE(second.Selected());

    // The backend has no season 2 yet: the load fails, the grid and the mark stay on season 1.
    second.ChangeBattlePassSeasson();
    // A failed load raises no load event to wait for, so the test waits for the request and then
    // runs a few frames, in which a wrongly moved mark would show.
    ASSERT_TRUE(UntilIo([this] { return Count("GET", "/battle-pass/info/2") == 1; }));
    Frames(5);
    EXPECT_TRUE(first.Selected());
    EXPECT_FALSE(second.Selected());
    // The selected season is shared, static state; a failed load has to leave it alone, or later
    // claims would name a season that is not on the grid.
    EXPECT_EQ(BattlePassService::SelectedSeasson, 1);

    // Season 2 opens: its mark moves once it is on the grid, and the scroll goes to its own points.
    nlohmann::json info = engine::json::WriteRecord(*localbackend::BattlePassStore::Season(1));
    // Season 1's steps serve as the answer for season 2, since the test is about which season is
    // marked and not about its rewards.
    backend.Script("GET", "/battle-pass/info/2", {200, nlohmann::json{{"statusCode", 200}, {"data", info}}.dump()});
    // Starts from a default record written as JSON, so the members the test does not care about
    // are there; the loop then fills in the three tracks, of which just "normal" is owned.
    nlohmann::json bought = engine::json::WriteRecord(zk::Zentrik::BattlePassPurchasedDataHttpResponse{});
    for (const char* track : {"normal", "gold", "crypto"})
        bought[track] = nlohmann::json{{"isPurchased", std::string(track) == "normal"},
                                       {"seassonId", 2},
                                       {"type", 0},
                                       {"userId", user},
                                       {"claimeds", nlohmann::json::array()}};
    backend.Script("GET", "/battle-pass/purchased/2",
                   {200, nlohmann::json{{"statusCode", 200}, {"data", bought}}.dump()});
    // Taken before the click, so the wait ends with a load caused by it and not by an earlier one.
    const int before = loads;
    second.ChangeBattlePassSeasson();
    ASSERT_TRUE(UntilIo([&] { return loads > before; }));
    EXPECT_TRUE(second.Selected());
    EXPECT_FALSE(first.Selected());
    EXPECT_EQ(BattlePassService::SelectedSeasson, 2);
    // Step 75 is open with season 2's 75 points; with the 10 points of season 1 it would be
    // locked.
    EXPECT_FALSE(Cell(75, "Free").Locked());

    // The lobby's stored profile is read again as the lobby would after a change.
    StoreProfile();
    auto& scroll =
        *Box().GetTransform().Find("ToCurrent")->GetGameObject().GetComponent<BattlePassScrollToCurrentController>();
    // Comes after StoreProfile, because the target is worked out from the stored points.
    scroll.Scroll();
    ASSERT_TRUE(UntilIo([&] { return !scroll.Animating(); }));
    // A point moves the strip by 1/150 of its range, so 75 points give 0.5; season 1's 10 points
    // would give about 0.067.
    EXPECT_FLOAT_EQ(scroll.m_NormalScrollRect->HorizontalNormalizedPosition(), 75 * 0.006666667f);
}

TEST_F(BattlePassScreenTest, ALevelIsBoughtForItsPriceAfterAConfirmAndTheAnimationChainReloadsTheGrid) {
    ASSERT_TRUE(state->SetBattlePassPoints(user, 12));
    ASSERT_TRUE(state->EditProfile(user, [](zk::ProfileHttpResponseData& d) { d.profile.isNew = false; }));
    // Exactly the price of a level, so the purchase must succeed and leave 0.
    SetGems(50);
    Open();
    auto* buy = Box()
                    .GetTransform()
                    .Find("Grid/Strip/Steps/Step 12/BuyLevel")
                    ->GetGameObject()
                    .GetComponent<BattlePassPurchaseLevelController>();
    // The click does no more than ask: one notification, and no request until its action runs.
    ASSERT_TRUE(buy->m_Button->Click());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Confirm");
    EXPECT_EQ(notices[0].message, "Are you sure you want to purchase the next battle pass level?");
    EXPECT_EQ(Count("POST", "/battle-pass/purchase-point"), 0u);
    int increased = 0;
    // The handler writes to a local variable through a static event, so it is removed again before
    // the test ends.
    const engine::EventToken token =
        BattlePassSliderPuchaseAnimationController::OnBattlePassSliderPurchaseAnimationIncreased.Add(
            [&] { ++increased; });
    const int before = loads;
    notices[0].action->Action()(std::any());
    // Both are awaited: the slider's animation reports its step once, and the season is loaded
    // again.
    ASSERT_TRUE(UntilIo([&] { return increased == 1 && loads > before; }));
    BattlePassSliderPuchaseAnimationController::OnBattlePassSliderPurchaseAnimationIncreased.Remove(token);
    EXPECT_EQ(Count("POST", "/battle-pass/purchase-point"), 1u);
    EXPECT_DOUBLE_EQ(Gems(), 0);
    // The animation shrinks the used button to nothing, and the offer moves on to the column of
    // step 13.
    EXPECT_EQ(buy->m_Button->GetGameObject().GetTransform().LocalScale().x, 0.0f);
    auto* next = Box()
                     .GetTransform()
                     .Find("Grid/Strip/Steps/Step 13/BuyLevel")
                     ->GetGameObject()
                     .GetComponent<BattlePassPurchaseLevelController>();
    EXPECT_TRUE(next->IsActive());
}

TEST_F(BattlePassScreenTest, TooFewGemsOpenThePopupAndSendNothing) {
    ASSERT_TRUE(state->SetBattlePassPoints(user, 12));
    // Half a gem short of the price of 50: a balance rounded up to 50 would let the purchase
    // through.
    SetGems(49.5);
    Open();
    auto* levels = Box().GetComponentInChildren<BattlePassPointPurchaseService>();
    Await(levels->ConfirmPurchase());
    EXPECT_TRUE(levels->m_PurchaseGemsPopup->IsOpen());
    // Closed so that the gold purchase below starts without a popup left over from the first
    // attempt.
    levels->m_PurchaseGemsPopup->Close();
    auto& gold = *Box().GetTransform().Find("BuyGold")->GetGameObject().GetComponent<BattlePassPurchaserController>();
    ASSERT_TRUE(gold.GetGameObject().GetComponent<engine::Button>()->Click());
    ASSERT_EQ(notices.size(), 1u);
    // The two spaces are part of the text the screen sends, so the comparison needs them.
    EXPECT_EQ(notices[0].message, "Are you sure you want to purchase the  GOLD BATTLE PASS ?");
    notices[0].action->Action()(std::any());
    Frames(3);
    // No purchase request will come, so there is nothing direct to wait for. The test waits for
    // the profile reads and runs frames after them, which gives a wrongly sent purchase time to be
    // counted below.
    ASSERT_TRUE(UntilIo([&] { return Count("GET", "/profile/full") >= 2; }));
    Frames(3);
    EXPECT_EQ(Count("POST", "/battle-pass/purchase-point"), 0u);
    EXPECT_EQ(Count("POST", "/battle-pass/purchase"), 0u);
    EXPECT_DOUBLE_EQ(Gems(), 49.5);
}

TEST_F(BattlePassScreenTest, ABoughtGoldTrackOpensItsStepsOnTheReload) {
    ASSERT_TRUE(state->SetBattlePassPoints(user, 12));
    SetGems(600);
    Open();
    EXPECT_TRUE(Cell(3, "Gold").Locked());
    auto& gold = *Box().GetTransform().Find("BuyGold")->GetGameObject().GetComponent<BattlePassPurchaserController>();
    const int before = loads;
    // Calls the confirmed purchase directly, passing the gold button's controller to name the
    // track, so no notification has to be answered first.
    Await(Box().GetComponentInChildren<BattlePassPurchaseService>()->ConfirmPurchase(&gold));
    ASSERT_TRUE(UntilIo([&] { return loads > before; }));
    EXPECT_EQ(Count("POST", "/battle-pass/purchase"), 1u);
    // 600 less the track's price of 100.
    EXPECT_DOUBLE_EQ(Gems(), 500);
    // With 12 points step 3 was locked just because the track was not owned; the reload opens it
    // and takes the overlay away.
    EXPECT_FALSE(Cell(3, "Gold").Locked());
    EXPECT_FALSE(Box().GetTransform().Find("Grid/GoldLocked")->GetGameObject().ActiveSelf());
}

}  // namespace
