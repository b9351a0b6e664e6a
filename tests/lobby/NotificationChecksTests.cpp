// The notification buttons' own fetches against the local backend: the shop's free products counted on the
// shop button when the lobby opens, and the game modes' unlock rewards marked on the change-mode button and
// on the categories that hold one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "backend/APIRequest.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/CategoryModeController.hpp"
#include "heroes/ChangeModeMiddleware.hpp"
#include "heroes/ChangeModeService.hpp"
#include "lobby/shell/NotificationButtons.hpp"
#include "profile/Profile.hpp"
#include "profile/ProfileRepository.hpp"
#include "shop/RewardTrackUseCases.hpp"
#include "shop/ShopCatalogue.hpp"
#include "shop/ShopRepository.hpp"
#include "support/BackendFixture.hpp"

namespace {

using engine::GameObject;

// An unlock rule that lets the mode be played.
class OpenRule : public zk::ChangeModeMiddleware {
public:
    [[nodiscard]] bool CanPlay() const override { return true; }
    [[nodiscard]] std::string Message() const override { return "open"; }
};

// Only the cup count varies between these profiles. It is given to both of the first two trophy
// arguments, so a check sees the same number whichever of the two it reads.
std::shared_ptr<zk::Profile> ProfileWithCups(int cups) {
    return std::make_shared<zk::Profile>("id", "user", "e@example.com", "ada", 10, 0.5f, 20, 3, false, true,
                                         std::make_shared<zk::ProfileTrophies>(cups, cups, 1), "ab12", nullptr,
                                         std::vector<std::shared_ptr<zk::ProfileBattlePassSeasson>>{}, nullptr,
                                         zk::ProfileLeague(-1, 0, false), 0, false, false, nullptr,
                                         zk::ProfileStats(0, 0, 0, 0, "user"), false, 0);
}

// One services object carries the request component, both repositories, both finders and the
// injector. The injector starts without injections: each test first chooses which finders it holds
// and then calls MakeHandler, because the handler looks up the shop's finder in its start step.
class NotificationCheckTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        scene = &LoadCatalogueScene();
        GameObject& services = scene->CreateGameObject("Services");
        auto& api = services.AddComponent<zk::APIRequest>();
        injector = &services.AddComponent<zk::DependencyInjector>();
        auto& profiles = services.AddComponent<zk::APIProfileRepository>();
        // Both repositories send through this one request component, so the shop's and the
        // profile's calls end up in the same request log.
        profiles._request = &api;
        modeRewards = &services.AddComponent<zk::Zentrik::UnlockModeRewardsFinder>();
        modeRewards->m_Repository = &profiles;
        auto& shop = services.AddComponent<zk::Zentrik::APIShopRepository>();
        shop._request = &api;
        products = &services.AddComponent<zk::Zentrik::ProductsFinder>();
        products->m_ShopRepository = &shop;
        SignInGuest();
    }
    // The shared profile store is a singleton that outlives the fixture. A profile left in it
    // would reach the next test, and the case without a stored profile depends on finding none.
    void TearDown() override {
        zk::SharedData<zk::Profile>::Instance().Remove(zk::SharedDataKeys::Profile);
        BackendFixture::TearDown();
    }

    // Builds a button with its alert circle hidden, so a later AlertShown() of true must come from
    // the handler or from the test itself. The circle is a child of the button, and the count
    // label a child of the circle.
    template <typename Button>
    Button& MakeButton(const char* name) {
        GameObject& object = scene->CreateGameObject(name);
        auto& button = object.AddComponent<Button>();
        button.m_CircleAlert = &GameObject::Create("Circle", &object);
        button.m_CircleAlert->SetActive(false);
        // The branch is resolved at compile time, so the counter field is named only for the
        // counter button and the other button type does not need to have it.
        if constexpr (std::is_same_v<Button, zk::CounterNotificationButtonController>)
            button.m_CircleAlertCounter =
                &GameObject::Create("Count", button.m_CircleAlert.Get()).template AddComponent<engine::Text>("");
        return button;
    }

    // The handler as the lobby builds it: its buttons and injector set before its first frame.
    zk::NotificationButtonHandler& MakeHandler() {
        GameObject& object = GameObject::Create("Menu");
        // The object is inactive while the component is added and its fields are set. Added to an
        // active object, the handler could wake before its injector and buttons are there.
        object.SetActive(false);
        auto& handler = object.AddComponent<zk::NotificationButtonHandler>();
        handler.m_DependencyInjector = injector;
        handler.m_ShopNotificationButtonController = &MakeButton<zk::CounterNotificationButtonController>("Shop");
        handler.m_ChangeModeNotificationButtonController =
            &MakeButton<zk::AlertNotificationButtonController>("ChangeMode");
        object.SetActive(true);
        Frames(1);  // its start step: it listens, and the shop check is out
        return handler;
    }

    // Builds a category whose modes are all open through the same rule, so what tells the
    // categories apart in these tests is the reward of their modes and not a lock.
    zk::CategoryModeDataPtr Category(int id, std::vector<int> modes) {
        auto category = std::make_shared<zk::CategoryModeData>();
        category->m_Id = id;
        category->m_CategoryName = "Category" + std::to_string(id);
        for (int modeId : modes) {
            auto mode = std::make_shared<zk::GameModeData>();
            mode->m_ModeId = modeId;
            // The mode keeps the plain address of the fixture's rule. The rule is a member, so it
            // outlives the categories, which are locals of the tests.
            mode->m_GameModeUnlockData.m_UnlocksMiddlewares = {&rule};
            category->m_GameModeDatas.push_back(mode);
        }
        return category;
    }

    // Makes a widget bound to the category. The dot is set before Initialize, and Unalerted comes
    // after it, so the widget starts unmarked whatever Initialize did to the dot.
    engine::Ref<zk::CategoryModeController> Widget(const zk::CategoryModeDataPtr& category) {
        GameObject& object = scene->CreateGameObject("Category");
        auto& widget = object.AddComponent<zk::CategoryModeController>();
        widget.m_CircleAlert = &GameObject::Create("Dot", &object);
        widget.Initialize(category, nullptr);
        widget.Unalerted();
        return &widget;
    }

    // Counts over the whole request log of the test, which is not emptied between builds. Callers
    // therefore compare with an earlier count or with the running total.
    std::size_t ModeRewardRequests() const {
        std::size_t n = 0;
        for (const auto& request : GameRequests()) n += request.path == "/profile/unlock-mode-rewards" ? 1 : 0;
        return n;
    }

    // Raises the picker's notice and steps until the handler has applied the answer of one more request.
    void Build(zk::NotificationButtonHandler& handler, const std::vector<zk::CategoryModeDataPtr>& categories,
               const std::vector<engine::Ref<zk::CategoryModeController>>& widgets) {
        // The count is taken before the notice goes out. The wait then needs both conditions: the
        // request has been seen, and the handler has finished with its answer. It expects exactly
        // one new request, so it suits a test with a single listening handler; with two, the count
        // would go up by 2.
        const std::size_t before = ModeRewardRequests();
        zk::ChangeModeService::OnGameModesBuilded.Invoke(categories, widgets);
        ASSERT_TRUE(UntilIo([&] { return ModeRewardRequests() == before + 1 && handler.ModeRewardCheckSettled(); }));
    }

    // These point to components owned by the scene's objects, and SetUp fills them anew for each
    // test.
    engine::Scene* scene = nullptr;
    zk::DependencyInjector* injector = nullptr;
    zk::Zentrik::UnlockModeRewardsFinder* modeRewards = nullptr;
    zk::Zentrik::ProductsFinder* products = nullptr;
    OpenRule rule;
};

TEST_F(NotificationCheckTest, TheShopButtonCountsTheFreeProductsFetchedWhenTheLobbyOpens) {
    // The mode rewards' finder can be left out because this test raises no build notice.
    injector->m_Injections = {products};
    zk::NotificationButtonHandler& handler = MakeHandler();
    // The answer arrives over real input and output, so the test steps until the check reports its
    // end instead of counting frames.
    ASSERT_TRUE(UntilIo([&] { return handler.ShopCheckSettled(); }));
    EXPECT_EQ(OnlyRequest("GET", "/shop/products").path, "/shop/products");
    // The backend's catalogue holds one product whose price is 0.
    ASSERT_TRUE(handler.m_ShopNotificationButtonController->AlertShown());
    EXPECT_EQ(handler.m_ShopNotificationButtonController->m_CircleAlertCounter->GetText(), "1");

    // An answer without free products leaves the button as it was.
    handler.OnProductsReceived(
        std::make_shared<zk::Zentrik::ShopCategories>(std::vector<std::shared_ptr<zk::Zentrik::ShopCategory>>{}));
    // The empty answer is handed straight to the callback, without a request. Both the mark and
    // the count of 1 must survive it: no free products means no change, not a reset to 0.
    EXPECT_TRUE(handler.m_ShopNotificationButtonController->AlertShown());
    EXPECT_EQ(handler.m_ShopNotificationButtonController->m_CircleAlertCounter->GetText(), "1");
}

TEST_F(NotificationCheckTest, AnInjectorWithoutTheShopsFinderIsToldOnceAndLeavesTheButtonAlone) {
    // The injector is filled, but with the other finder, so the lookup of the shop's finder comes
    // back without a result.
    injector->m_Injections = {modeRewards};
    zk::NotificationButtonHandler& handler = MakeHandler();
    // There is no wait here: with no finder to run, the check is already over after the single
    // frame that MakeHandler steps, and no request has gone out.
    EXPECT_TRUE(handler.ShopCheckSettled());
    EXPECT_FALSE(handler.m_ShopNotificationButtonController->AlertShown());
    EXPECT_TRUE(GameRequests().empty());
    // This assertion has to stop the test on failure, since the next line reads the first entry of
    // the list.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("ProductsFinder"), std::string::npos) << Errors()[0];
}

// Covers the four ways a category can stand to the rewards with 600 cups: mode 4 needs 500 and is
// reached, mode 6 needs 800 and is not, mode 3 needs 300 but its category has no widget, and mode
// 9 has no reward.
TEST_F(NotificationCheckTest, TheChangeModeButtonAndEachRewardedCategoryAreMarkedAndTheMarkGoesWhenNothingIsClaimable) {
    injector->m_Injections = {products, modeRewards};
    zk::NotificationButtonHandler& handler = MakeHandler();
    zk::AlertNotificationButtonController& changeMode = *handler.m_ChangeModeNotificationButtonController;
    // The backend's unlock rewards: mode 3 at 300 cups, 4 at 500, 6 at 800.
    const auto reachable = Category(1, {4});
    const auto tooFar = Category(2, {6});
    // Its reward is within reach, yet no widget in the list belongs to it. The handler has to pass
    // over it without an error line.
    const auto withoutWidget = Category(3, {3});
    const auto noReward = Category(4, {9});
    // The widgets stand in another order than the categories given to Build, so a match by
    // position would mark the wrong one. The two widgets of the reachable category are separate
    // objects bound to the same data.
    const std::vector<engine::Ref<zk::CategoryModeController>> widgets = {Widget(noReward), Widget(tooFar),
                                                                          Widget(reachable), Widget(reachable)};

    // The profile is stored before the build because the answer is judged against the stored cups.
    zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, ProfileWithCups(600));
    Build(handler, {reachable, tooFar, withoutWidget, noReward}, widgets);
    EXPECT_TRUE(changeMode.AlertShown());
    EXPECT_FALSE(widgets[0]->IsAlerted());
    EXPECT_FALSE(widgets[1]->IsAlerted());
    EXPECT_TRUE(widgets[2]->IsAlerted());
    EXPECT_FALSE(widgets[3]->IsAlerted()) << "only the first widget of a category is marked";

    // With fewer cups than any reward needs, the next build clears the button's mark.
    zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, ProfileWithCups(100));
    // The lowest reward needs 300 cups and the profile now has 100, so no mode qualifies. Only the
    // button is checked after this build; the mark that the third widget got from the first build
    // is not.
    Build(handler, {reachable, tooFar}, widgets);
    EXPECT_FALSE(changeMode.AlertShown());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NotificationCheckTest, WithoutAStoredProfileOrAfterTheHandlerIsGoneACheckChangesNothing) {
    injector->m_Injections = {products, modeRewards};
    zk::NotificationButtonHandler& handler = MakeHandler();
    zk::AlertNotificationButtonController& changeMode = *handler.m_ChangeModeNotificationButtonController;
    // The button is marked by hand first. Starting unmarked, a check that wrongly cleared it would
    // look the same as one that left it alone.
    changeMode.Alert(true);
    const auto reachable = Category(1, {4});
    const std::vector<engine::Ref<zk::CategoryModeController>> widgets = {Widget(reachable)};

    // No profile: nothing can be judged, and nothing breaks.
    Build(handler, {reachable}, widgets);
    EXPECT_TRUE(changeMode.AlertShown());
    EXPECT_FALSE(widgets[0]->IsAlerted());

    // The handler destroyed while the fetch is out: the answer touches no button.
    zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, ProfileWithCups(600));
    // A second handler with buttons of its own listens beside the first. It can still be asked
    // whether its check has settled once the first one is destroyed.
    auto& survivor = MakeHandler();
    // The mark is taken off so that a late answer to the destroyed handler would show. The button
    // sits on its own scene object and is still there after the handler is gone.
    changeMode.Alert(false);
    // Both handlers hear this notice and each sends a request. The destruction follows at once,
    // with no frame between, so the first handler's fetch is still out.
    zk::ChangeModeService::OnGameModesBuilded.Invoke({reachable}, widgets);
    engine::Destroy(&handler.GetGameObject());
    // Three requests in total: one from the build without a profile, and one from each of the two
    // handlers for this notice.
    ASSERT_TRUE(UntilIo([&] { return ModeRewardRequests() == 3 && survivor.ModeRewardCheckSettled(); }));
    // One more round trip on the same road, so the destroyed handler's answer is in as well.
    Await(modeRewards->Execute());
    // With 600 cups against the 500 of mode 4, the living handler marks its button, which proves
    // that the answer did carry a claimable reward.
    EXPECT_TRUE(survivor.m_ChangeModeNotificationButtonController->AlertShown());
    EXPECT_FALSE(changeMode.AlertShown()) << "the destroyed handler's button was left alone";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(NotificationCheckTest, AFetchThatFailsEndsTheCheckWithOneLineAndTheButtonsKeepTheirLook) {
    zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, ProfileWithCups(600));
    // Without a repository the finder fails before it can send anything, which is why the request
    // count below stays at 0. The shop's finder keeps its repository, so the one error line
    // belongs to the mode rewards.
    modeRewards->m_Repository = nullptr;
    injector->m_Injections = {products, modeRewards};
    zk::NotificationButtonHandler& handler = MakeHandler();
    // The shop's check is finished first, so that what follows comes from the mode rewards' check
    // alone.
    ASSERT_TRUE(UntilIo([&] { return handler.ShopCheckSettled(); }));
    zk::AlertNotificationButtonController& changeMode = *handler.m_ChangeModeNotificationButtonController;
    changeMode.Alert(true);
    const auto reachable = Category(1, {4});
    const std::vector<engine::Ref<zk::CategoryModeController>> widgets = {Widget(reachable)};

    // The notice is raised directly and not through Build, which would wait for a request that
    // does not go out here.
    zk::ChangeModeService::OnGameModesBuilded.Invoke({reachable}, widgets);
    ASSERT_TRUE(UntilIo([&] { return handler.ModeRewardCheckSettled(); }));
    // Two more frames give a late second error line or a late change of the button the chance to
    // appear before the assertions.
    Frames(2);
    EXPECT_TRUE(changeMode.AlertShown());
    EXPECT_FALSE(widgets[0]->IsAlerted());
    EXPECT_EQ(ModeRewardRequests(), 0u);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("is not set"), std::string::npos) << Errors()[0];
}

}  // namespace
