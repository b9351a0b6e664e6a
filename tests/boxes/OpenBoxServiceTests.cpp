// Box opening in the lobby against the local backend: the box is opened over HTTP and shown, announced and pooled;
// the player's tap and the end of the opening animation hand its contents to the showcase once. A box the view
// cannot show is refused before anything is sent; unknown items in the answer are logged and left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backend/HttpException.hpp"
#include "boxes/BoxSceneSupport.hpp"
#include "content/BoxOpenerContent.hpp"
#include "content/ShowcaseContent.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "support/BackendFixture.hpp"

namespace {

using namespace zk::Zentrik;
using zk::OpenBoxService;

// Each test opens a box through the service and then follows it through the view, the shared pool
// of prizes and the recording showcase. The listener added in SetUp notes what was already true at
// the moment of the announcement, which fixes the order: show, announce, pool.
class OpenBoxServiceTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        scene = &LoadCatalogueScene();
        // The view gets models for boxes 7, 8 and 52, in that order. A test can ask Model for
        // these ids only.
        box = boxtests::BoxScene::Build(*scene, {7, 8, 52});
        user = SignInGuest();
        Frames(1);
        // The event is static and the callback captures this fixture, so the token is kept for
        // removal in TearDown. A listener left behind would write into a destroyed test.
        openedToken = OpenBoxService::OnBoxOpened.Add([this] {
            ++opened;
            // Announced right after the box is shown: its model is up and nothing is pooled yet.
            modelShownWhenAnnounced = Model(52)->GetGameObject().ActiveSelf();
            pooledWhenAnnounced = SharedData().Contains(zk::SharedDataKeys::PooledPrizes);
        });
    }
    void TearDown() override {
        // Removed first, while the fixture the callback points to is still whole.
        OpenBoxService::OnBoxOpened.Remove(openedToken);
        BackendFixture::TearDown();
    }

    zk::BoxController* Model(std::int32_t boxId) const { return box.view->FindBox(boxId); }

    static zk::SharedData<PooledPrizes>& SharedData() { return zk::SharedData<PooledPrizes>::Instance(); }
    // Gives null when nothing is stored, which the tests keep apart from a stored but empty list.
    std::shared_ptr<PooledPrizes> Pooled() const { return SharedData().GetStored(zk::SharedDataKeys::PooledPrizes); }

    // Counts inventory entries with this id and does not add up amounts, so two entries of one box
    // count as 2.
    int Held(std::int32_t itemId) const {
        const auto items = state->Inventory(user)->items;
        return static_cast<int>(
            std::count_if(items.begin(), items.end(), [itemId](const auto& i) { return i.id == itemId; }));
    }

    // The player's tap on the screen, seen by the frame after it.
    void Tap() {
        // The press needs a frame of its own to be noticed, and the release another. Without the
        // second frame, two taps in a row could merge into one press.
        engine::InputSystem::Get().KeyDown(engine::KeyCode::Mouse0);
        Frames(1);
        engine::InputSystem::Get().KeyUp(engine::KeyCode::Mouse0);
        Frames(1);
    }

    engine::Scene* scene = nullptr;
    boxtests::BoxScene box;
    std::string user;
    engine::EventToken openedToken = 0;
    int opened = 0;
    // Both flags start at the opposite of the expected value, so a callback that never ran cannot
    // pass for a correct one.
    bool modelShownWhenAnnounced = false;
    bool pooledWhenAnnounced = true;
};

TEST_F(OpenBoxServiceTest, AnOpenedBoxIsShownAnnouncedAndPooledThenTheTapHandsItToTheShowcase) {
    Await(box.service->Execute(52));
    const localbackend::Request sent = OnlyRequest("POST", "/box/open");
    EXPECT_EQ(sent.body, "boxId=52");
    // The guest starts with one box 52, and opening it uses it up.
    EXPECT_EQ(Held(52), 0);

    EXPECT_TRUE(box.view->GetGameObject().ActiveSelf());
    EXPECT_TRUE(Model(52)->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Model(7)->GetGameObject().ActiveSelf());
    EXPECT_TRUE(box.uiCamera->Enabled());
    EXPECT_TRUE(box.boxCamera->Enabled());
    EXPECT_FALSE(box.loading->ActiveSelf());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(modelShownWhenAnnounced);
    EXPECT_FALSE(pooledWhenAnnounced);

    // Every item, the skin included, waits for the prize collectors; the heroes do not.
    const std::shared_ptr<BoxRewards> rewards = box.view->CurrentParams()->Rewards();
    // The callback saw an empty pool and now it is filled, so pooling comes after the
    // announcement.
    ASSERT_TRUE(Pooled());
    // The elements are shared pointers, so equality means the very same item objects in the same
    // order, not copies with equal contents.
    EXPECT_EQ(*Pooled(), rewards->Rewards);
    // Exactly one hero and one skin are required here because the checks further down index the
    // first of each and subtract one skin from the rewards.
    ASSERT_EQ(rewards->Heros.size(), 1u);
    const auto skins =
        std::count_if(rewards->Rewards.begin(), rewards->Rewards.end(), [](const auto& i) { return i->IsSkin(); });
    ASSERT_EQ(skins, 1);
    EXPECT_TRUE(box.showcase->shown.empty());

    // Every tap opens the model again; the showcase waits for the animation's end.
    int taps = 0;
    // The callback captures a local by reference and the event is static, so it is removed right
    // after the taps.
    const engine::EventToken tapToken = zk::BoxController::OnOpen.Add([&taps] { ++taps; });
    Tap();
    Tap();
    zk::BoxController::OnOpen.Remove(tapToken);
    EXPECT_EQ(taps, 2);
    EXPECT_TRUE(Model(52)->m_Animator->GetBool("Open"));
    EXPECT_FALSE(box.hiddenOnOpen->ActiveSelf());
    EXPECT_TRUE(box.showcase->shown.empty());

    // The test plays the part of the clip by reporting its end directly. This call, not the tap,
    // closes the view and hands over the contents.
    Model(52)->OnAnimationEnd();
    EXPECT_FALSE(Model(52)->m_Animator->GetBool("Open"));
    EXPECT_FALSE(Model(52)->GetGameObject().ActiveSelf());
    EXPECT_FALSE(box.view->GetGameObject().ActiveSelf());
    ASSERT_EQ(box.showcase->shown.size(), 1u);
    const std::shared_ptr<ShowCase>& shown = box.showcase->shown[0];
    ASSERT_TRUE(shown);
    // The showcase gets the skin in a collection of its own, so its reward list is one shorter
    // than the pooled one: with n pooled items, n - 1 remain here.
    EXPECT_EQ(shown->RewardCollection()->Items().size(), rewards->Rewards.size() - 1);
    for (const InventoryItemPtr& item : shown->RewardCollection()->Items()) EXPECT_FALSE(item->IsSkin());
    ASSERT_FALSE(shown->HeroCollection()->Heros().empty());
    // Just the front hero is compared, and by pointer: the showcase must receive the hero object
    // from the answer.
    EXPECT_EQ(shown->HeroCollection()->Heros().front(), rewards->Heros[0]);
    ASSERT_EQ(shown->SkinCollection()->Skins().size(), 1u);
    const HeroSkin& skin = *shown->SkinCollection()->Skins()[0];
    // The skin is built from the reward item: the item's id becomes the text "12", its asset is
    // carried over, and the user id stays empty.
    EXPECT_EQ(skin.Id(), "12");
    EXPECT_EQ(skin.Asset(), "7");
    EXPECT_TRUE(skin.UserId().empty());
    // Neither the taps nor the hand-over may announce the box a second time.
    EXPECT_EQ(opened, 1);
}

TEST_F(OpenBoxServiceTest, ABoxTheViewCannotShowIsRefusedBeforeItIsOpened) {
    // This removes the right model because 52 was the last id given to Build.
    box.view->m_BoxControllers.pop_back();  // the view lost its model of box 52
    // The order matters to the player: a box is used up by the request, so the model is looked for
    // first. A refusal after sending would cost the box with nothing shown.
    EXPECT_THROW(Await(box.service->Execute(52)), zk::MissingBoxModel);
    EXPECT_TRUE(GameRequests().empty());
    EXPECT_EQ(Held(52), 1);
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(Pooled());
    EXPECT_FALSE(box.view->GetGameObject().ActiveSelf());
    EXPECT_TRUE(box.uiCamera->Enabled());

    // The routine form refuses it the same way.
    box.service->StartRoutine(box.service->ExecuteRoutine(52));
    // Nothing is sent, so a couple of frames are enough and no waiting on the network is needed.
    // The failure ends in the log, since a routine has no caller to throw to.
    Frames(2);
    EXPECT_TRUE(GameRequests().empty());
    EXPECT_EQ(Held(52), 1);
    EXPECT_TRUE(Logged("no box model for box 52"));
}

TEST_F(OpenBoxServiceTest, AFailedOpeningShowsRaisesAndStoresNothing) {
    // A pool stored beforehand serves as a mark: finding the same pointer afterwards shows that
    // the failure neither replaced nor removed it.
    SharedData().Store(zk::SharedDataKeys::PooledPrizes, std::make_shared<PooledPrizes>());
    const std::shared_ptr<PooledPrizes> before = Pooled();
    // Box 8 has a model, so it passes the view's check and fails only at the backend. That
    // separates this case from the refusal before sending.
    EXPECT_THROW(Await(box.service->Execute(8)), zk::HttpException);  // a box the player does not hold
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Pooled(), before);
    EXPECT_FALSE(Model(8)->GetGameObject().ActiveSelf());
    // The view's own object is up after the failure although the model is not, unlike in the
    // missing-model case, where neither is.
    EXPECT_TRUE(box.view->GetGameObject().ActiveSelf());
}

TEST_F(OpenBoxServiceTest, UnknownItemsInTheAnswerAreLoggedAndLeftOutWhileTheRestIsShown) {
    // The scripted answer stands in for the backend's own. It carries item 12 twice, with serie
    // "x1" and with "00": the first is dropped and the second kept, so an item can be unknown
    // through its attributes as well as through its id.
    backend.Script("POST", "/box/open", {200, R"({"statusCode":200,"success":true,"data":{"heroes":[],"rewards":[
                       {"id":1,"amount":40,"index":0,"isCrypto":false,"attributes":{}},
                       {"id":3,"amount":1,"index":1,"isCrypto":false,"attributes":{}},
                       {"id":12,"amount":1,"index":2,"isCrypto":false,"attributes":{"serie":"x1","type":"00","asset":"2"}},
                       {"id":12,"amount":1,"index":3,"isCrypto":false,"attributes":{"serie":"00","type":"00","asset":"2"}},
                       {"id":44,"amount":1,"index":4,"isCrypto":false,"attributes":{}},
                       {"id":32,"amount":1,"index":5,"isCrypto":false,"attributes":{}}]}})"});
    Await(box.service->Execute(52));
    EXPECT_TRUE(Logged("item 3 is unknown"));
    EXPECT_TRUE(Logged("item 44 is unknown"));
    EXPECT_TRUE(Logged("item 12 is unknown"));
    ASSERT_TRUE(Pooled());
    std::vector<int> ids;
    for (const InventoryItemPtr& item : *Pooled()) ids.push_back(item->ItemId());
    // Three of six items survive, in the order of the answer. Dropping one must not shift or stop
    // the ones behind it.
    EXPECT_EQ(ids, (std::vector<int>{1, 12, 32}));
    EXPECT_EQ(opened, 1);

    Model(52)->OnAnimationEnd();
    ASSERT_EQ(box.showcase->shown.size(), 1u);
    // Of the three pooled items, 12 is the skin: two go to the reward list and one to the skins.
    EXPECT_EQ(box.showcase->shown[0]->RewardCollection()->Items().size(), 2u);
    EXPECT_EQ(box.showcase->shown[0]->SkinCollection()->Skins().size(), 1u);
}

TEST_F(OpenBoxServiceTest, AnEmptyBoxIsStillShownAndAnnouncedAndEmptiesThePool) {
    // One old prize is put into the pool, so an opening that skipped storing an empty result would
    // leave it there for the collectors.
    SharedData().Store(zk::SharedDataKeys::PooledPrizes,
                       std::make_shared<PooledPrizes>(PooledPrizes{std::make_shared<InventoryItem>(1, 5.0f, false)}));
    // The answer holds nothing but data, with no status fields, and is still accepted.
    backend.Script("POST", "/box/open", {200, R"({"data":{"heroes":[],"rewards":[]}})"});
    Await(box.service->Execute(7));
    EXPECT_TRUE(Model(7)->GetGameObject().ActiveSelf());
    EXPECT_EQ(opened, 1);
    // An empty list must be stored, which is not the same as having none stored.
    ASSERT_TRUE(Pooled());
    EXPECT_TRUE(Pooled()->empty());
}

TEST_F(OpenBoxServiceTest, TheRoutineFormOpensLikeTheTaskFormAndEndsQuietlyOnAFailure) {
    box.service->StartRoutine(box.service->ExecuteRoutine(52));
    // No frame has run since StartRoutine, so the routine's first step, up to its first wait,
    // happens inside that call.
    EXPECT_TRUE(box.loading->ActiveSelf());
    // The answer comes over real HTTP, so the wait is for the announcement and not for a fixed
    // number of frames.
    ASSERT_TRUE(UntilIo([this] { return opened == 1; }));
    EXPECT_FALSE(box.loading->ActiveSelf());
    EXPECT_TRUE(Model(52)->GetGameObject().ActiveSelf());
    ASSERT_TRUE(Pooled());
    EXPECT_FALSE(Pooled()->empty());

    // The box is gone now: the second run fails, hides the loading container and shows nothing new.
    Model(52)->OnAnimationEnd();
    box.service->StartRoutine(box.service->ExecuteRoutine(52));
    // A failed run raises no event to wait for, so the test waits until the service has no routine
    // left. The count of openings then still has to be 1.
    ASSERT_TRUE(UntilIo([this] { return box.service->RunningRoutineCount() == 0; }));
    EXPECT_FALSE(box.loading->ActiveSelf());
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(Model(52)->GetGameObject().ActiveSelf());
}

}  // namespace

namespace {

// The chest needs no backend, no view and no tap, so the plain engine fixture is enough.
class ChestBoxTest : public testsupport::EngineFixture {};

TEST_F(ChestBoxTest, TheChestRunsItsCallbackAtTheAnimationsEndAndHidesItself) {
    engine::GameObject& object = EmptyScene().CreateGameObject("Chest");
    auto& chest = object.AddComponent<zk::ChestBoxController>();
    // The animator has to be assigned before Initialize, which sets its "Open" flag at once.
    chest.m_Animator = &object.AddComponent<engine::Animator>();
    int ended = 0;
    chest.Initialize([&ended] { ++ended; });
    EXPECT_TRUE(chest.m_Animator->GetBool("Open"));
    EXPECT_EQ(ended, 0);
    // The callback is held back until this call, which runs it once and then hides the chest's
    // object.
    chest.OnAnimationEnd();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(object.ActiveSelf());
}

}  // namespace

namespace {

// The lobby's own overlay: its box model's clip ends the opening, and the real showcase reveals the box.
using BoxSceneTest = testsupport::BackendFixture;

// Here the overlay comes from the content builders and nothing calls OnAnimationEnd by hand. The
// chain of tap, clip, animation end and showcase must therefore be wired in the content itself.
TEST_F(BoxSceneTest, TheLobbysBoxOpenerShowsABoxOpensItOnATapAndItsClipHandsItToTheShowcase) {
    engine::Scene& scene = LoadCatalogueScene();
    engine::GameObject& services = scene.CreateGameObject("Services");
    services.AddComponent<zk::APIRequest>();
    auto& injector = services.AddComponent<zk::DependencyInjector>();
    engine::GameObject& canvas = scene.CreateGameObject("Canvas");
    content::BuildShowcase(canvas);
    OpenBoxService& service = content::BuildBoxOpener(canvas, services, injector);
    SignInGuest();
    Frames(1);

    Await(service.Execute(52));
    engine::Transform* model = canvas.GetTransform().Find("BoxOpener/Box 52");
    ASSERT_TRUE(model);
    // Checks the parents as well: a model switched on under a hidden overlay would pass ActiveSelf
    // and still be invisible.
    EXPECT_TRUE(model->GetGameObject().ActiveInHierarchy());
    engine::Transform* showcase = canvas.GetTransform().Find("ShowCase");
    ASSERT_TRUE(showcase);
    EXPECT_FALSE(showcase->GetGameObject().ActiveSelf());

    engine::InputSystem::Get().KeyDown(engine::KeyCode::Mouse0);
    Frames(1);
    engine::InputSystem::Get().KeyUp(engine::KeyCode::Mouse0);
    // Frames run until the clip has played out and its end reaches the showcase. The wait is
    // bounded, so a broken link fails with the message below.
    ASSERT_TRUE(Until([showcase] { return showcase->GetGameObject().ActiveSelf(); }))
        << "the opening clip never handed the box to the showcase";
    EXPECT_FALSE(model->GetGameObject().ActiveSelf());
    EXPECT_FALSE(canvas.GetTransform().Find("BoxOpener")->GetGameObject().ActiveSelf());
    // The starter box: 100 gems on a card, then its hero and its skin on the stage.
    auto* remaining = showcase->Find("Remaining")->GetGameObject().GetComponent<engine::Text>();
    // One card, one hero and one skin: 1 + 1 + 1 = 3 things to reveal.
    EXPECT_EQ(remaining->GetText(), "3");
}

}  // namespace
