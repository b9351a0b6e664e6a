#pragma once
// The match flow's tests: the stateful local backend on loopback, a room server with test sessions, room
// clients that record their callbacks, and the global bus events the room controller raises, written down
// in order.
#include <memory>
#include <string>
#include <vector>

#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "match/flow/RoomController.hpp"
#include "rooms/RoomTestSupport.hpp"
#include "support/BackendFixture.hpp"

namespace flowtest {

class FlowFixture : public testsupport::BackendFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A scene named "Flow" holding a RoomController that acts on `client`.
    zk::RoomController& ControllerScene(roomtest::TestClient& client);
    bool Connect(roomtest::TestClient& client, const std::string& userId) { return rooms->Connect(client, userId); }

    // Steps frames (servicing every test client) until pred holds; false when the guard ran out.
    bool Run(const std::function<bool()>& pred, int maxFrames = 20000);
    // Steps a few frames, servicing the clients (for checking that nothing arrives).
    void RunFrames(int frames);

    // The bus events seen since SetUp, by name ("OnRetryJoinRoom:2" with its argument).
    [[nodiscard]] const std::vector<std::string>& Events() const { return m_Events; }
    [[nodiscard]] bool Saw(const std::string& name) const;
    [[nodiscard]] std::vector<engine::rooms::Player> OthersJoined() const { return m_OthersJoined; }

    // The diagnostic posts the backend received with this event id.
    [[nodiscard]] std::vector<localbackend::Request> Diagnostics(const std::string& eventId) const;

    std::unique_ptr<roomtest::RoomFixture> rooms;
    roomtest::TestClient me;
    roomtest::TestClient other;

private:
    std::vector<std::string> m_Events;
    std::vector<engine::rooms::Player> m_OthersJoined;
    std::vector<engine::EventToken> m_Tokens;
};

}  // namespace flowtest
