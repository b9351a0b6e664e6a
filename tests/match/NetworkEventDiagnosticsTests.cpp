// An empty receiver entry is reported to the backend as a diagnostic event, and the walk goes on.
#include <gtest/gtest.h>

#include "MatchTestSupport.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/ServerToClientEvents.hpp"
#include "support/BackendFixture.hpp"

namespace {

using zk::NetworkEventHandler;
using zk::RoomEventCallback;

// Puts an empty callback ahead of a working one, dispatches one event and then waits for the
// report in the backend's state. It builds on the backend fixture, which does not give
// registrations back, so the test removes its own.
class HandlerDiagnosticsTest : public testsupport::BackendFixture {};

TEST_F(HandlerDiagnosticsTest, AnEmptyEntryIsReportedAndTheNextReceiverStillRuns) {
    constexpr std::uint8_t kCode = zk::PlayerDamaged::EvCode;
    NetworkEventHandler* handler = nullptr;
    LoadScene("Match", [&handler](engine::Scene& scene) {
        handler = &scene.CreateGameObject("Events").AddComponent<NetworkEventHandler>();
    });
    matchtest::Listener after;
    NetworkEventHandler::Register(kCode, RoomEventCallback());
    NetworkEventHandler::Register(kCode, after.Callback());

    // The receivers run inside this call, so the listener can be checked at once. The report goes
    // through the backend and has to be waited for.
    handler->OnEvent(kCode, engine::rooms::RoomValue(engine::rooms::RoomArray{}), zk::kServerLogicSender);
    EXPECT_EQ(after.heard.size(), 1u);
    ASSERT_TRUE(UntilIo([this] { return !state->DiagnosticEvents().empty(); }));
    const auto event = state->DiagnosticEvents().front();
    EXPECT_EQ(event.event, "action_from_list_is_null");
    // Only the end of the description is compared; the text before it is left open.
    EXPECT_TRUE(event.description.ends_with(" - action from list is null")) << event.description;

    // The registry outlives the test and the listener does not, so a leftover entry would point to
    // a dead object.
    NetworkEventHandler::Unregister(kCode, after.Callback());
    NetworkEventHandler::Unregister(kCode, RoomEventCallback());
}

}  // namespace
