// The reconnection handler against the real local room server and backend on loopback: a cut connection is
// brought back into the same room; a room left, or a match that ended, is not joined again; the internet
// probe waits longer between tries and gives up with "OnReconnectError".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backend/ZentrikEnvironment.hpp"
#include "engine/Application.hpp"
#include "engine/EventBus.hpp"
#include "engine/Time.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/reconnect/NetworkViewChanger.hpp"
#include "match/reconnect/ReconnectHandler.hpp"
#include "match/reconnect/ReconnectionCanvasController.hpp"
#include "rooms/RoomTestSupport.hpp"
#include "support/BackendFixture.hpp"

namespace {

// An object created inactive, so that its components wake when the test activates it.
engine::GameObject& Inactive(const std::string& name) {
    engine::GameObject& g = engine::GameObject::Create(name);
    g.SetActive(false);
    return g;
}

using engine::GameObject;
using engine::rooms::RoomValue;

// One report of the "OnReconnect" event, in the order of its arguments. The defaulted comparison
// lets the tests search for and compare whole reports.
struct Progress {
    bool internet, server, room;
    bool operator==(const Progress&) const = default;
};

// Joins a local room server, two clients and the backend, and records what the handler publishes
// on the event bus. The handler is made by each test through Handler(), because it matters whether
// the player is already in a room by then.
class ReconnectTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // The probe is aimed at the test backend, so it gets an answer and its requests are
        // counted in GameRequests(). This has to follow the base setup, which brings the backend
        // up.
        UseProbe(backend.BaseUrl() + "/");
        engine::EventBus::Register("OnReconnect", [this](bool i, bool s, bool r) { progress.push_back({i, s, r}); });
        engine::EventBus::Register("OnReconnectError", [this]() { ++errors; });
    }
    void TearDown() override {
        BackendFixture::TearDown();
        // The registered callbacks capture this fixture, so they must be gone before it is
        // destroyed. The static instance is emptied as well, or the next test's handler would
        // count as a second one.
        engine::EventBus::Clear();
        zk::ReconnectHandler::instance = {};
    }
    void UseProbe(const std::string& url) {
        // Replaces the settings as a whole, so the REST and socket addresses are filled in again
        // each time even when a test changes just the probe.
        zk::EndpointSettings settings;
        settings.api = backend.BaseUrl();
        settings.ws = backend.WebSocketUrl();
        settings.reconnectProbeUrl = url;
        zk::ZentrikEnvironment::Use(settings);
    }

    // The handler with its overlay and retry button, watching the player's client.
    zk::ReconnectHandler& Handler() {
        canvas = &GameObject::Create("ReconnectCanvas");
        retry = &GameObject::Create("Retry");
        retry->SetActive(false);
        // The handler sits on an inactive object so that its client, overlay and button are in
        // place before it wakes. Activating the object has to stay the last step.
        GameObject& object = Inactive("Reconnect");
        auto& handler = object.AddComponent<zk::ReconnectHandler>();
        handler.SetClient(player.client);
        handler.m_ReconnectCanvas = canvas;
        handler.m_RetryButton = retry;
        object.SetActive(true);
        return handler;
    }
    // Frames with the room clients serviced, until the condition holds (a generous guard only).
    bool Run(const std::function<bool()>& condition, int maxFrames = 20000) {
        // Both clients are serviced before each look at the condition. The second one must go on
        // being serviced while the first is cut off, as it holds the room open.
        return UntilIo(
            [&] {
                player.client.Service();
                other.client.Service();
                return condition();
            },
            maxFrames);
    }
    bool InRoom(const std::string& name) {
        return player.client.InRoom() && player.client.CurrentRoom() && player.client.CurrentRoom()->name == name;
    }
    // Ends the session from the server's side, so the client meets a lost connection and not a
    // leave it asked for. The tests join the player as "p1".
    void Cut() { rooms.Server().EndSession(roomtest::SessionOf("p1")); }

    roomtest::RoomFixture rooms;
    roomtest::TestClient player;
    roomtest::TestClient other;  // keeps the room open
    GameObject* canvas = nullptr;
    GameObject* retry = nullptr;
    std::vector<Progress> progress;
    int errors = 0;
};

TEST_F(ReconnectTest, ACutRoomConnectionIsBroughtBackIntoTheSameRoom) {
    ASSERT_TRUE(rooms.Create(other, "p2", "match-1"));
    ASSERT_TRUE(rooms.Join(player, "p1", "match-1"));
    zk::ReconnectHandler& handler = Handler();
    // The handler was made after the join, so it took the room id from the client's current state.
    ASSERT_EQ(handler.m_CurrentRoomId, "match-1");
    ASSERT_TRUE(Run([&] { return !canvas->ActiveSelf(); })) << "the overlay hides once when connected";

    Cut();
    // Waiting for the flag first is essential: in the room with the overlay hidden is also the
    // state before the cut, so the next wait would otherwise pass at once.
    ASSERT_TRUE(Run([&] { return handler.m_Reconnecting; }));
    EXPECT_TRUE(canvas->ActiveSelf());
    ASSERT_TRUE(Run([&] { return InRoom("match-1") && !canvas->ActiveSelf(); })) << player.log.back();
    EXPECT_FALSE(handler.m_Reconnecting);
    EXPECT_EQ(player.client.SendRate(), zk::ReconnectHandler::kSendRate);
    EXPECT_EQ(player.client.SerializationRate(), zk::ReconnectHandler::kSerializationRate);
    ASSERT_GE(progress.size(), 3U);
    EXPECT_EQ(progress.front(), (Progress{false, false, false}));
    // The step with internet and server back but no room yet is searched for, since its position
    // among the reports is not fixed.
    EXPECT_NE(std::find(progress.begin(), progress.end(), Progress{true, true, false}), progress.end());
    EXPECT_EQ(progress.back(), (Progress{true, true, true}));
    EXPECT_EQ(errors, 0);

    // A second cut comes back as well (the probe is not asked again).
    const std::size_t requests = GameRequests().size();
    Cut();
    ASSERT_TRUE(Run([&] { return handler.m_Reconnecting; }));
    ASSERT_TRUE(Run([&] { return InRoom("match-1") && !handler.m_Reconnecting; }));
    EXPECT_EQ(GameRequests().size(), requests);
}

struct ForgetCase {
    const char* name;
    bool matchEnds;  // else the player leaves the room
};

class ForgetRoom : public ReconnectTest, public ::testing::WithParamInterface<ForgetCase> {};

// Two ways for a room to be over, with one outcome: the remembered room id is dropped, so a later
// cut restores the connection only.
TEST_P(ForgetRoom, AReconnectionAfterTheRoomIsOverJoinsNoRoom) {
    ASSERT_TRUE(rooms.Create(other, "p2", "match-1"));
    ASSERT_TRUE(rooms.Join(player, "p1", "match-1"));
    auto& events = GameObject::Create("Events").AddComponent<zk::NetworkEventHandler>();
    events.SetClient(player.client);
    zk::ReconnectHandler& handler = Handler();
    ASSERT_TRUE(Run([&] { return !canvas->ActiveSelf(); }));

    if (GetParam().matchEnds) {
        // The event is handed straight to the handler with the server's sender id. The player is
        // still in the room here, so the cut that follows takes it out of a live room.
        events.OnEvent(zk::MatchEnded::EvCode, RoomValue{engine::rooms::RoomArray{RoomValue{0}}},
                       zk::kServerLogicSender);
    } else {
        player.client.LeaveRoom();
        // Leaving takes a while: the client is ready for the cut only once it is out of the room
        // and connected again.
        ASSERT_TRUE(Run([&] { return !player.client.InRoom() && player.client.IsConnectedAndReady(); }));
    }
    EXPECT_EQ(handler.m_CurrentRoomId, std::nullopt);

    Cut();
    ASSERT_TRUE(Run([&] { return handler.m_Reconnecting; }));
    ASSERT_TRUE(Run([&] { return !handler.m_Reconnecting && player.client.IsConnectedAndReady(); }));
    ASSERT_TRUE(Run([&] { return !canvas->ActiveSelf(); }));
    // A late join would come after the reconnection has ended, so three more seconds are given
    // before looking.
    Seconds(3);
    player.client.Service();
    EXPECT_FALSE(player.client.InRoom());
    // The one entry is from the test's own join. Counting the log also catches a join that was
    // left again before the check above.
    EXPECT_EQ(std::count(player.log.begin(), player.log.end(), "joined"), 1);
}

INSTANTIATE_TEST_SUITE_P(Reconnect, ForgetRoom,
                         ::testing::Values(ForgetCase{"LeftRoom", false}, ForgetCase{"MatchEnded", true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A probe address where nothing answers: the pauses between tries grow, and the attempt ends within about a
// minute with "OnReconnectError" and the retry button.
TEST_F(ReconnectTest, TheProbeWaitsLongerBetweenTriesAndGivesUpWithAnError) {
    UseProbe("http://127.0.0.1:1/");
    zk::ReconnectHandler& handler = Handler();
    const double start = engine::Time::RealtimeSinceStartup();
    engine::Engine::Current().SetApplicationFocus(false);  // not connected: a reconnection starts
    ASSERT_TRUE(handler.m_Reconnecting);

    // Times are taken when a new failure line is first seen in the log, at most one per frame, so
    // they trail the real tries slightly.
    std::vector<double> tries;
    auto failures = [&] {
        return std::count_if(LogLines().begin(), LogLines().end(), [](const testsupport::LogLine& l) {
            return l.text.find("internet probe failed") != std::string::npos;
        });
    };
    ASSERT_TRUE(Run([&] {
        if (static_cast<std::size_t>(failures()) > tries.size()) tries.push_back(engine::Time::RealtimeSinceStartup());
        return errors > 0;
    }));
    const double gaveUpAfter = engine::Time::RealtimeSinceStartup() - start;
    EXPECT_LE(gaveUpAfter, handler.m_ProbeGiveUpSeconds + 5.0);
    // Giving up may come early by as much as the longest pause, and the upper bound above leaves 5
    // s of slack.
    EXPECT_GE(gaveUpAfter, handler.m_ProbeGiveUpSeconds - handler.m_ProbeMaxDelay);
    // Fatal because the comparison of the pauses reads the fourth entry: the first gap is set
    // against the third.
    ASSERT_GE(tries.size(), 4U);
    EXPECT_LT(tries.size(), 15U) << "the probe must pause between tries";
    EXPECT_LT(tries[1] - tries[0], tries[3] - tries[2]) << "the pauses grow";
    EXPECT_FALSE(handler.m_Reconnecting);
    EXPECT_TRUE(retry->ActiveSelf());
    EXPECT_FALSE(handler.m_IsInternetConnected);

    // Given up: no automatic attempt follows.
    const std::size_t triesBefore = static_cast<std::size_t>(failures());
    // Twenty seconds without a new failure line or a second error show that the handler really
    // rests until asked.
    Seconds(20);
    EXPECT_EQ(static_cast<std::size_t>(failures()), triesBefore);
    EXPECT_EQ(errors, 1);
}

TEST_F(ReconnectTest, ASecondHandlerRemovesItselfAndLoadingAuthRemovesTheFirst) {
    zk::ReconnectHandler& first = Handler();
    GameObject& second = GameObject::Create("Second");
    // Its object is active, so the component wakes as soon as it is added and finds the instance
    // already taken. The removal is looked for a frame later.
    second.AddComponent<zk::ReconnectHandler>();
    Frames(1);
    EXPECT_EQ(zk::ReconnectHandler::instance.Get(), &first);
    EXPECT_EQ(GameObject::Find("Second"), nullptr);
    // The handle turns false when the handler is destroyed, whereas the reference must not be
    // touched after the scene load.
    engine::Ref<zk::ReconnectHandler> kept = &first;
    LoadScene("Auth", [](engine::Scene&) {});
    Frames(1);
    EXPECT_FALSE(kept);
    EXPECT_FALSE(zk::ReconnectHandler::instance);
}

TEST_F(ReconnectTest, AConnectionThatCannotBeOpenedOffersTheRetryButtonAndStopsAutomaticAttempts) {
    zk::ReconnectHandler& handler = Handler();
    player.client.ConnectToMaster("127.0.0.1", 1, "2.4.3", roomtest::TestAuth("p1"));
    ASSERT_TRUE(Run([&] { return retry->ActiveSelf(); }));
    EXPECT_FALSE(handler.m_AutoReconnect);
    // A retry by hand starts an attempt and hides the button, but leaves automatic attempts off,
    // so a further failure would not set off a loop.
    handler.RetryReconnect();
    EXPECT_FALSE(retry->ActiveSelf());
    EXPECT_TRUE(handler.m_Reconnecting);
    EXPECT_FALSE(handler.m_AutoReconnect);
}

TEST_F(ReconnectTest, TheOverlayIndicatorsFollowTheProgressAndStopPulsingWhenConnected) {
    // Created inactive so that the alerts, sprites and pulses are all assigned before the
    // controller wakes.
    GameObject& overlay = Inactive("Overlay");
    auto& controller = overlay.AddComponent<zk::ReconnectionCanvasController>();
    controller.SetClient(player.client);
    controller.m_WarningAlert = "warning";
    controller.m_SuccessAlert = "success";
    std::vector<engine::Image*> images;
    std::vector<zk::HeartbeatEffect*> pulses;
    // The order sets the indexes used below: 0 is internet, 1 is server and 2 is room.
    for (const char* name : {"Internet", "Server", "Room"}) {
        GameObject& g = GameObject::Create(name);
        images.push_back(&g.AddComponent<engine::Image>());
        pulses.push_back(&g.AddComponent<zk::HeartbeatEffect>());
    }
    controller.m_InternetConnectionAlert = images[0];
    controller.m_ServerConnectionAlert = images[1];
    controller.m_RoomConnectionAlert = images[2];
    controller.m_InternetConnectionHeartbeatEffect = pulses[0];
    controller.m_ServerConnectionHeartbeatEffect = pulses[1];
    controller.m_RoomConnectionHeartbeatEffect = pulses[2];
    overlay.SetActive(true);
    Frames(1);
    EXPECT_EQ(images[0]->SpriteId(), "success");
    // The player's client was never connected, so the server indicator starts as a warning and
    // pulses, while internet already shows success.
    EXPECT_EQ(images[1]->SpriteId(), "warning");
    EXPECT_TRUE(pulses[1]->m_Animate);

    // The arguments are internet, server and room. The checks follow without a frame in between,
    // so the controller has to update within the event call itself.
    engine::EventBus::Execute("OnReconnect", true, true, false);
    EXPECT_EQ(images[1]->SpriteId(), "success");
    EXPECT_FALSE(pulses[1]->m_Animate);
    EXPECT_EQ(images[2]->SpriteId(), "warning");
    EXPECT_TRUE(pulses[2]->m_Animate);
}

}  // namespace
