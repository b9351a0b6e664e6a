#pragma once
// Shared pieces of the room tests: a room server on a free port with a test session check, clients that
// record their callbacks, and a pump that services clients with short real sleeps until a condition holds.
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/rooms/RoomClient.hpp"
#include "localbackend/rooms/RoomServer.hpp"

namespace roomtest {

using namespace engine::rooms;

// The test session check: "session-of-<user>" is a live session of that user; any other token is not.
inline std::string SessionOf(const std::string& userId) { return "session-of-" + userId; }
inline std::optional<std::string> TestSessionUser(const std::string& token) {
    const std::string prefix = SessionOf("");
    if (token.rfind(prefix, 0) != 0 || token.size() == prefix.size()) return std::nullopt;
    return token.substr(prefix.size());
}

struct ReceivedEvent {
    std::uint8_t code;
    RoomValue data;
    int sender;
};

// A client with every callback written down.
struct TestClient {
    RoomClient client;
    std::vector<std::string> log;  // "connected", "joined", "created", "left", "entered:N", "left:N", ...
    std::vector<ReceivedEvent> events;
    std::vector<DisconnectCause> disconnects;
    std::vector<std::pair<int, std::string>> failures;  // join/create/random/set-properties failures
    std::string authFailure;
    int masterSwitchedTo = 0;

    TestClient() {
        client.OnConnectedToMaster.Add([this] { log.push_back("connected"); });
        client.OnDisconnected.Add([this](DisconnectCause c) { disconnects.push_back(c); });
        client.OnCustomAuthenticationFailed.Add([this](const std::string& m) { authFailure = m; });
        client.OnCreatedRoom.Add([this] { log.push_back("created"); });
        client.OnJoinedRoom.Add([this] { log.push_back("joined"); });
        client.OnLeftRoom.Add([this] { log.push_back("left"); });
        auto fail = [this](const char* what) {
            return [this, what](int code, const std::string& m) {
                log.push_back(std::string(what) + ":" + std::to_string(code));
                failures.emplace_back(code, m);
            };
        };
        client.OnCreateRoomFailed.Add(fail("create-failed"));
        client.OnJoinRoomFailed.Add(fail("join-failed"));
        client.OnJoinRandomFailed.Add(fail("random-failed"));
        client.OnSetPropertiesFailed.Add(fail("set-failed"));
        client.OnPlayerEnteredRoom.Add(
            [this](const Player& p) { log.push_back("entered:" + std::to_string(p.actorNumber)); });
        client.OnPlayerLeftRoom.Add(
            [this](const Player& p) { log.push_back("left:" + std::to_string(p.actorNumber)); });
        client.OnMasterClientSwitched.Add([this](const Player& p) { masterSwitchedTo = p.actorNumber; });
        client.OnRoomPropertiesUpdate.Add([this](const RoomMap&) { log.push_back("room-props"); });
        client.OnPlayerPropertiesUpdate.Add([this](const Player& p, const RoomMap&) {
            log.push_back("player-props:" + std::to_string(p.actorNumber));
        });
        client.OnEvent.Add([this](std::uint8_t code, const RoomValue& data, int sender) {
            events.push_back({code, data, sender});
        });
    }
    std::vector<int> EventCodes() const {
        std::vector<int> out;
        for (const ReceivedEvent& e : events) out.push_back(e.code);
        return out;
    }
    bool Has(const std::string& entry) const {
        for (const std::string& e : log)
            if (e == entry) return true;
        return false;
    }
};

// The authentication values of a test user: its own session, or the token given.
inline AuthValues TestAuth(const std::string& userId, const std::string& token) {
    AuthValues auth;
    auth.userId = userId;
    auth.AddAuthParameter("api_version", "2");
    auth.AddAuthParameter("session_token", token);
    auth.AddAuthParameter("version", "1");
    return auth;
}
inline AuthValues TestAuth(const std::string& userId) { return TestAuth(userId, SessionOf(userId)); }

// Runs service() with short real sleeps until the condition holds (20 s at most). The deadline only guards
// against a condition that never comes: a loaded machine may take seconds.
inline bool PumpUntil(const std::function<void()>& service, const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (true) {
        service();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
// Runs service() with short real sleeps for a while (for checking that nothing arrives, or that something lasts).
inline void PumpFor(const std::function<void()>& service, std::chrono::milliseconds time) {
    auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        service();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline void ServiceAll(std::initializer_list<TestClient*> clients) {
    for (TestClient* c : clients) c->client.Service();
}

class RoomFixture {
public:
    using Options = localbackend::rooms::RoomServerOptions;
    using LogicFactory = std::function<std::unique_ptr<localbackend::rooms::RoomServerLogic>(const std::string&)>;

    // The test's options; port 0 and the test session check (unless it brings its own) are filled in.
    explicit RoomFixture(Options options) {
        options.port = 0;
        if (!options.sessionUser) options.sessionUser = TestSessionUser;
        m_Server = std::make_unique<localbackend::rooms::RoomServer>(std::move(options));
        m_Server->Start();
    }
    explicit RoomFixture(LogicFactory logic = {}) : RoomFixture(WithLogic(std::move(logic))) {}

    localbackend::rooms::RoomServer& Server() { return *m_Server; }

    // Services every client until the condition holds (real time, 20 s at most).
    bool Pump(std::initializer_list<TestClient*> clients, const std::function<bool()>& condition) {
        return PumpUntil([clients] { ServiceAll(clients); }, condition);
    }
    // Services for a short while (for checking that nothing arrives).
    void PumpFor(std::initializer_list<TestClient*> clients, std::chrono::milliseconds time) {
        roomtest::PumpFor([clients] { ServiceAll(clients); }, time);
    }

    AuthValues Auth(const std::string& userId) const { return TestAuth(userId); }
    AuthValues Auth(const std::string& userId, const std::string& token) const { return TestAuth(userId, token); }

    bool Connect(TestClient& c, const std::string& userId) {
        c.client.ConnectToMaster("127.0.0.1", m_Server->Port(), "2.4.3", Auth(userId));
        return Pump({&c}, [&] { return c.client.IsConnectedAndReady(); });
    }

    bool Create(TestClient& c, const std::string& userId, const std::string& room, const RoomOptions& options = {}) {
        if (!Connect(c, userId)) return false;
        c.client.CreateRoom(room, options);
        return Pump({&c}, [&] { return c.client.InRoom(); });
    }

    bool Join(TestClient& c, const std::string& userId, const std::string& room) {
        if (!Connect(c, userId)) return false;
        c.client.JoinRoom(room);
        return Pump({&c}, [&] { return c.client.InRoom(); });
    }

private:
    static Options WithLogic(LogicFactory logic) {
        Options options;
        options.logicFactory = std::move(logic);
        return options;
    }

    std::unique_ptr<localbackend::rooms::RoomServer> m_Server;
};

}  // namespace roomtest
