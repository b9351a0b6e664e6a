/*
 * Resets the room controller's static state around each test and writes the global bus events down
 * as strings in one ordered list that tests can compare whole. SetUp registers the listeners
 * before a test connects its clients, so the list starts with the first event. TearDown
 * unregisters them by token, because each one captures the fixture. Tests waiting on the room
 * server go through Run, which services both clients, checks the condition and only then steps the
 * engine.
 */
#include "FlowFixture.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace flowtest {

using engine::EventBus;

void FlowFixture::SetUp() {
    BackendFixture::SetUp();
    rooms = std::make_unique<roomtest::RoomFixture>();
    zk::RoomController::IsPrivate = false;
    zk::RoomController::CreatedPrivateRoomTag.clear();
    zk::RoomController::PrivateRoomId.clear();
    zk::RoomController::JoinRetries = 0;
    zk::RoomController::ForgetCurrentRoom();
    for (const char* name : {"OnConnectedToMasterClient", "OnJoinRandomFailed", "OnJoinRoomFailed", "OnJoinedRoom",
                             "OnLeftedRoom", "OnCreateRoomFailed", "OnCreatedRoom"})
        m_Tokens.push_back(
            EventBus::Register(name, std::function<void()>([this, name] { m_Events.emplace_back(name); })));
    m_Tokens.push_back(EventBus::Register<int>(
        "OnRetryJoinRoom", [this](int retry) { m_Events.push_back("OnRetryJoinRoom:" + std::to_string(retry)); }));
    m_Tokens.push_back(EventBus::Register<engine::rooms::Player>("OnOtherPlayerJoinedRoom", [this](const auto& p) {
        m_Events.push_back("OnOtherPlayerJoinedRoom:" + std::to_string(p.actorNumber));
        m_OthersJoined.push_back(p);
    }));
    m_Tokens.push_back(EventBus::Register<engine::rooms::Player>("OnOtherPlayerLeftRoom", [this](const auto& p) {
        m_Events.push_back("OnOtherPlayerLeftRoom:" + std::to_string(p.actorNumber));
    }));
}

void FlowFixture::TearDown() {
    for (engine::EventToken token : m_Tokens) EventBus::Unregister(token);
    zk::RoomController::OnRoomLeft.Clear();
    zk::RoomController::OnPrivateRoomCreated.Clear();
    BackendFixture::TearDown();  // the scenes (and their controllers) go before the clients
    // ControllerScene handed over a pointer into a test client, which dies with the test, so the
    // static must not keep it.
    zk::RoomController::SetClient(nullptr);
    zk::RoomController::IsPrivate = false;
    zk::RoomController::CreatedPrivateRoomTag.clear();
    zk::RoomController::PrivateRoomId.clear();
    zk::RoomController::JoinRetries = 0;
    zk::RoomController::ForgetCurrentRoom();
}

zk::RoomController& FlowFixture::ControllerScene(roomtest::TestClient& client) {
    zk::RoomController::SetClient(&client.client);
    zk::RoomController* made = nullptr;
    LoadScene("Flow", [&made](engine::Scene& scene) {
        made = &scene.CreateGameObject("Room").AddComponent<zk::RoomController>();
    });
    return *made;
}

// Checks pred after servicing but before stepping, so a condition that already holds costs no
// frame. The check after the loop covers what the last step brought. Clients other than me and
// other are not serviced here; a test that adds one services it inside pred.
bool FlowFixture::Run(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        me.client.Service();
        other.client.Service();
        if (pred()) return true;
        Engine().Step(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

// The predicate never holds, so Run uses up exactly this many frames.
void FlowFixture::RunFrames(int frames) {
    Run([] { return false; }, frames);
}

bool FlowFixture::Saw(const std::string& name) const {
    return std::find(m_Events.begin(), m_Events.end(), name) != m_Events.end();
}

std::vector<localbackend::Request> FlowFixture::Diagnostics(const std::string& eventId) const {
    std::vector<localbackend::Request> out;
    for (const localbackend::Request& r : backend.Requests())
        if (r.path == "/register-event" && r.form.count("event") && r.form.at("event") == eventId) out.push_back(r);
    return out;
}

}  // namespace flowtest
