// The roulette pop-up against the local backend: the wheel of the backend's prizes, a ticket spin that comes to
// rest on the prize the backend gave and reveals it, a second spin in the same lifetime, a failed spin request
// that stops the wheel and gives the buttons back, and a prize outside the wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "battlepass/LobbyScreenFixture.hpp"
#include "content/scenes/RouletteScreen.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "lobby/shell/Popups.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/RouletteController.hpp"
#include "shop/ShowCaseController.hpp"
#include "shop/ShowCaseService.hpp"
#include "shop/roulette/RouletteServices.hpp"
#include "support/EngineFixture.hpp"

namespace {

using namespace zk::Zentrik;
using engine::GameObject;

// Runs the roulette pop-up end to end: the prizes come from the backend, a claim sends the spin
// request, and the wheel must stop on the answered prize. Open stores a ticket count, opens the
// pop-up and waits for the eight prizes, without which no spin can start. Finished spins and
// notification titles are collected through handlers, and the tests wait on those lists.
// RouletteWheelTest below checks the motion alone, handing results straight to the wheel.
class RouletteTest : public testsupport::LobbyScreenFixture {
protected:
    void SetUp() override {
        LobbyScreenFixture::SetUp();
        // Keeps the titles alone; a non-empty list is the sign that a failure was reported to the
        // player.
        listener = zk::NotificationBridge::Instance().Listen(
            [this](const std::string& title, const std::string&, std::optional<bool>,
                   const zk::NotificationActionPtr&) { titles.push_back(title); });
        // Stores the result as it was passed, so tests check the pointer before using it.
        finishToken = RouletteController::OnRouletteFinish.Add(
            [this](const std::shared_ptr<RouletteClaimedRewardCollection>& r) { finished.push_back(r); });
    }

    void TearDown() override {
        // The bridge and the event both outlive the test, so both handlers, which capture this,
        // must go before the fixture does.
        zk::NotificationBridge::Instance().Unlisten(listener);
        RouletteController::OnRouletteFinish.Remove(finishToken);
        LobbyScreenFixture::TearDown();
    }

    void Open(int tickets) {
        StoreProfile([tickets](zk::ProfileHttpResponseData& d) {
            d.profile.rouletteTickets = tickets;
            d.profile.isNew = false;
        });
        canvas = &scene->CreateGameObject("Canvas");
        content::BuildRouletteScreen(*canvas, *services, *injector, nullptr);
        popup = canvas->GetTransform().Find("RoulettePopupManager")->GetGameObject().GetComponent<zk::PopupManager>();
        popup->Open();
        wheel = popup->m_PopupContainer->GetComponentInChildren<RouletteController>();
        service = popup->m_PopupContainer->GetComponentInChildren<RouletteService>(true);
        ASSERT_TRUE(wheel && service);
        // The prizes arrive by request after the pop-up opens, so its being open does not yet mean
        // that the wheel can spin.
        ASSERT_TRUE(UntilIo([this] { return wheel->Rewards().size() == 8; })) << "the wheel never filled";
    }

    // Reads the backend's own state, not the label, so it tells whether a ticket was really spent.
    std::int32_t Tickets() const { return state->Profile(user)->profile.rouletteTickets; }
    bool SpinVisible() const { return wheel->m_SpinButton->GetGameObject().ActiveSelf(); }

    GameObject* canvas = nullptr;
    zk::PopupManager* popup = nullptr;
    RouletteController* wheel = nullptr;
    RouletteService* service = nullptr;
    std::vector<std::string> titles;
    std::vector<std::shared_ptr<RouletteClaimedRewardCollection>> finished;
    zk::NotificationBridge::ListenerId listener = 0;
    engine::EventToken finishToken = 0;
};

TEST_F(RouletteTest, TheWheelShowsTheBackendsPrizesInWheelOrderAndTheTicketCount) {
    Open(3);
    const std::vector<std::string> ids{"ultra-hero", "ultra-box",   "hot-gems",       "hot-skin",
                                       "hot-box",    "normal-gems", "normal-tickets", "normal-kv"};
    // The order matters as well as the content, since a prize's index also selects its entry in
    // m_RewardRotations.
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(wheel->Rewards()[i]->Id(), ids[i]);
    auto slots = wheel->GetGameObject().GetComponentsInChildren<RouletteRewardController>();
    // Fatal on a wrong count, because the lines below index into the slots.
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(slots[5]->m_RewardAmount->GetText(), "x30");
    // Each slot turns 45 degrees further in the negative direction: slot 2 stands at -90, which
    // reads back as 270.
    EXPECT_NEAR(slots[2]->GetTransform().LocalEulerAngles().z, 270.0f, 0.01f);  // -90
    auto* offer = popup->m_PopupContainer->GetComponentInChildren<RouletteAvailabilityController>(true);
    // The offer is looked up before it is sure to be active, so its text is read only after this
    // wait.
    ASSERT_TRUE(UntilIo([&] { return offer->GetGameObject().ActiveSelf(); }));
    EXPECT_EQ(offer->m_AvailableCounterText->GetText(), "x3");
    EXPECT_TRUE(SpinVisible());
}

TEST_F(RouletteTest, ATicketSpinRestsOnThePrizeTheBackendGaveRevealsItAndASecondSpinMayFollow) {
    Open(2);
    ASSERT_TRUE(wheel->m_SpinButton->Click());
    // The spin button disappears as soon as the spin starts, which keeps a second click out.
    EXPECT_FALSE(SpinVisible());
    ASSERT_TRUE(UntilIo([this] { return finished.size() == 1; }, 20000)) << "the wheel never came to rest";
    EXPECT_EQ(Tickets(), 1);
    ASSERT_TRUE(finished[0] && service->Collection());
    const std::string picked = service->Collection()->Picked()->Id();
    // Ties the wheel to the backend: the slot it aimed for must hold the prize that was picked.
    EXPECT_EQ(wheel->Rewards()[static_cast<std::size_t>(wheel->TargetIndex())]->Id(), picked);
    const float rest = wheel->m_RewardRotations[static_cast<std::size_t>(wheel->TargetIndex())];
    // Measures how far the wheel stopped short of the slot. Adding 360 keeps the difference
    // positive across the wrap: rest 0 and angle 359 give fmod(1, 360) = 1. Overshooting by 1
    // degree would give 359 and fail.
    float gap = std::fmod(rest - wheel->Angle() + 360.0f, 360.0f);
    EXPECT_LE(gap, 1.6f) << "rest " << rest << " angle " << wheel->Angle();
    EXPECT_FALSE(service->Claiming());
    // The test does not fix which prize is drawn, so it accepts either a reveal in the showcase or
    // the log line about a box.
    ASSERT_TRUE(UntilIo([this] { return !showcase->shown.empty() || Logged("no box opener"); }));

    // The same pop-up spins again for the second ticket: the widget follows the new ticket count.
    EXPECT_FALSE(popup->IsOpen());
    popup->Open();
    auto* offer = popup->m_PopupContainer->GetComponentInChildren<RouletteAvailabilityController>(true);
    // The text is part of the condition because the widget may still be active with the earlier
    // count when the pop-up reopens.
    ASSERT_TRUE(UntilIo(
        [&] { return offer->GetGameObject().ActiveSelf() && offer->m_AvailableCounterText->GetText() == "x1"; }));
    ASSERT_TRUE(wheel->m_SpinButton->GetGameObject().ActiveInHierarchy());
    // Starts the spin through the service instead of the button, the same entry the failure tests
    // use.
    service->Claim();
    ASSERT_TRUE(UntilIo([this] { return finished.size() == 2; }, 20000));
    EXPECT_EQ(Tickets(), 0);
}

TEST_F(RouletteTest, AFailedSpinRequestStopsTheWheelGivesTheButtonsBackAndAllowsAnotherSpin) {
    Open(1);
    // The scripted answer stands in for the real route, so no ticket is spent, which the count of
    // 1 below confirms.
    backend.Script("POST", "/profile/roulette-rewards", {500, R"({"statusCode":500,"message":"down"})"});
    service->Claim();
    ASSERT_TRUE(UntilIo([this] { return !titles.empty(); }));
    EXPECT_EQ(titles[0], "Roulette");
    EXPECT_EQ(wheel->CurrentState(), RouletteController::RotationState::Stop);
    EXPECT_TRUE(SpinVisible());
    EXPECT_FALSE(service->Claiming());
    EXPECT_FALSE(popup->IsOpen());
    // A failed request must stop the wheel without the finish event, since there is no prize to
    // reveal.
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(Tickets(), 1);

    // Restores the real route. The next claim then proves that the failure left no claiming flag
    // or wheel state behind.
    backend.Unscript("POST", "/profile/roulette-rewards");
    popup->Open();
    service->Claim();
    ASSERT_TRUE(UntilIo([this] { return finished.size() == 1; }, 20000));
    EXPECT_EQ(Tickets(), 0);
}

TEST_F(RouletteTest, APrizeOutsideTheWheelIsLoggedAndTheWheelStopsOnTheFirstSlot) {
    Open(1);
    // The picked id matches none of the eight wheel slots, while the answer is otherwise a
    // successful one.
    nlohmann::json answer = nlohmann::json::parse(R"({"statusCode":200,"data":{
        "picked":{"id":"elsewhere","probability":1,"rank":"normal","reward":{"id":1,"amount":5,"name":"gem"}},
        "normal":[],"hot":[],"ultra":[],"item":{"id":1,"amount":5,"name":"gem","index":3},"hero":{}}})");
    backend.Script("POST", "/profile/roulette-rewards", {200, answer.dump()});
    service->Claim();
    ASSERT_TRUE(UntilIo([this] { return finished.size() == 1; }, 20000));
    EXPECT_TRUE(Logged("is not on the wheel"));
    // Falling back to index 0 lets the spin end, so the finish event and the reveal still happen.
    // Without a target the wheel would keep turning.
    EXPECT_EQ(wheel->TargetIndex(), 0);
    ASSERT_TRUE(UntilIo([this] { return showcase->shown.size() == 1; }));
    EXPECT_EQ(showcase->shown[0]->RewardCollection()->Rewards().size(), 1u);
}

// Tests the wheel's motion without backend or pop-up, on eight slots spaced 45 degrees apart.
// Wheel builds a controller that is ready to spin and Result makes the answer that sends it to a
// named slot.
class RouletteWheelTest : public testsupport::EngineFixture {
protected:
    // Sets up a fresh scene and wheel at each call, so a loop can test several targets without one
    // spin affecting the next.
    RouletteController& Wheel() {
        engine::Scene& scene = EmptyScene();
        GameObject& object = scene.CreateGameObject("Wheel");
        auto& wheel = object.AddComponent<RouletteController>();
        // Gives slot i the rest angle 45 * i, from 0 to 315, matching the order of the prizes
        // added below.
        for (int i = 0; i < 8; ++i) wheel.m_RewardRotations.push_back(45.0f * static_cast<float>(i));
        std::vector<RouletteRewardPtr> slots;
        for (int i = 0; i < 8; ++i)
            slots.push_back(std::make_shared<RouletteReward>(
                "slot" + std::to_string(i), 1, "normal", std::make_shared<InventoryItem>(1, "gem", 1.0f, 1, false)));
        wheel.Initialize(std::make_shared<RouletteRewardCollection>(slots));
        return wheel;
    }
    // The id decides where the wheel stops; it must be one of "slot0" to "slot7" to match a slot.
    static std::shared_ptr<RouletteClaimedRewardCollection> Result(const std::string& id) {
        auto picked = std::make_shared<RouletteReward>(id, 1, "normal", nullptr);
        return std::make_shared<RouletteClaimedRewardCollection>(
            std::vector<RouletteRewardPtr>{}, picked, nullptr,
            std::make_shared<InventoryItem>(1, "gem", 1.0f, 1, false));
    }
};

TEST_F(RouletteWheelTest, TheChargeSwingsBackAboutAQuarterTurnInHalfASecond) {
    RouletteController& wheel = Wheel();
    ASSERT_TRUE(wheel.Spin());
    Seconds(0.5f);
    // A quarter turn back from 0 is -90, read as 270. With no result given, the wheel is still in
    // its open-ended state.
    EXPECT_NEAR(wheel.Angle(), 270.0f, 4.0f);
    EXPECT_EQ(wheel.CurrentState(), RouletteController::RotationState::Indefinite);
}

TEST_F(RouletteWheelTest, EachStopTargetRestsWithinOneAndAHalfDegreesOfItsSlotAndEndsOnce) {
    // Covers the first slot, one in between and the last, so the wrap at 360 degrees is included.
    for (int target : {0, 3, 7}) {
        RouletteController& wheel = Wheel();
        int ends = 0;
        const engine::EventToken token = RouletteController::OnRouletteFinish.Add(
            [&ends](const std::shared_ptr<RouletteClaimedRewardCollection>&) { ++ends; });
        ASSERT_TRUE(wheel.Spin());
        // The result comes straight after the start, before the backward charge has played out, so
        // the wheel has to hold on to it until it can brake.
        wheel.Claim(Result("slot" + std::to_string(target)));
        ASSERT_TRUE(Until([&] { return wheel.CurrentState() == RouletteController::RotationState::Stop; }, 3000));
        // Runs on for a second after the stop so that a repeated finish event would show up in the
        // count.
        Seconds(1.0f);
        // The handler refers to a local of this pass, so it must be removed before the next one
        // begins.
        RouletteController::OnRouletteFinish.Remove(token);
        EXPECT_EQ(ends, 1) << target;
        // The gap is taken in the direction of travel: slot 3 rests at 135, so an angle of 134
        // gives fmod(361, 360) = 1.
        const float gap = std::fmod(45.0f * static_cast<float>(target) - wheel.Angle() + 360.0f, 360.0f);
        EXPECT_LE(gap, 1.6f) << target << " at " << wheel.Angle();
        // More than 8 clicks at 45 degrees each means the wheel made over a full turn instead of
        // jumping to its slot.
        EXPECT_GT(wheel.Clicks(), 8) << "a click every 45 degrees";
    }
}

TEST_F(RouletteWheelTest, WithoutAResultTheWheelKeepsSpinningAndASpinBeforeItsPrizesIsRefused) {
    RouletteController& wheel = Wheel();
    ASSERT_TRUE(wheel.Spin());
    // There is no timeout in the wheel itself: after ten seconds without a result it is still
    // turning, so a caller whose request fails has to stop it.
    Seconds(10.0f);
    EXPECT_EQ(wheel.CurrentState(), RouletteController::RotationState::Indefinite);
    GameObject& bare = GameObject::Create("Bare", nullptr);
    // This controller never gets Initialize, so it has no prizes: Spin returns false and must
    // leave the state at Stop.
    auto& empty = bare.AddComponent<RouletteController>();
    EXPECT_FALSE(empty.Spin());
    EXPECT_EQ(empty.CurrentState(), RouletteController::RotationState::Stop);
}

}  // namespace
