#pragma once
// More helpers for the room tests of rejoin, time and server input: a room server with options of the test's
// own, a raw protocol client (an engine::WebSocket carrying encoded RoomMessage frames), and a hook that
// raises the client layer's own events (codes 200 and up) through a RoomClient.
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RoomTestSupport.hpp"
#include "engine/net/WebSocket.hpp"
#include "engine/rooms/RoomMessage.hpp"

namespace engine::rooms {

// Befriended by RoomClient: reaches its internal event path.
struct RoomClientTestAccess {
    static bool Raise(RoomClient& client, std::uint8_t code, const RoomValue& data, const RaiseEventOptions& options) {
        return client.RaiseInternalEvent(code, data, options);
    }
};

}  // namespace engine::rooms

namespace roomtest {

// A client speaking the protocol by hand, recording everything it receives. No pings of its own (its idle
// limit is off), so when it sends nothing the server hears nothing.
struct RawClient {
    engine::WebSocket socket;
    bool open = false;
    int closeCode = 0;  // set once closed
    std::vector<RoomMessage> received;

    static engine::WebSocketSettings QuietSettings() {
        engine::WebSocketSettings settings = engine::WebSocket::DefaultSettings();
        settings.idleTimeout = std::chrono::milliseconds(0);
        return settings;
    }

    explicit RawClient(const std::string& url) : socket(url, QuietSettings()) {
        socket.OnOpen.Add([this] { open = true; });
        socket.OnMessage.Add([this](const engine::WebSocketMessage& m) { received.push_back(DecodeRoomMessage(m.data)); });
        socket.OnClose.Add([this](int code) { closeCode = code; });
        socket.Connect();
    }

    void Send(std::uint8_t op, RoomMap params) {
        RoomMessage m;
        m.kind = RoomMessageKind::Request;
        m.code = op;
        m.parameters = std::move(params);
        socket.SendBinary(EncodeRoomMessage(m));
    }
    void Authenticate(const std::string& userId, const std::string& token = kLiveToken) {
        Send(OperationCode::Authenticate, {{RoomParam::Auth, RoomValue{RoomMap{{"session_token", RoomValue{token}}}}},
                                           {RoomParam::UserId, RoomValue{userId}}});
    }

    // The received messages of this kind and code.
    std::vector<RoomMessage> Of(RoomMessageKind kind, std::uint8_t code) const {
        std::vector<RoomMessage> out;
        for (const RoomMessage& m : received)
            if (m.kind == kind && m.code == code) out.push_back(m);
        return out;
    }
    std::size_t CountOf(RoomMessageKind kind, std::uint8_t code) const { return Of(kind, code).size(); }
    // The codes of the events received, in order.
    std::vector<int> EventCodes() const {
        std::vector<int> out;
        for (const RoomMessage& m : received)
            if (m.kind == RoomMessageKind::Event) out.push_back(m.code);
        return out;
    }
};

class ServerFixture {
public:
    using Options = localbackend::rooms::RoomServerOptions;

    // The test's options; port 0 and the test session check are filled in.
    explicit ServerFixture(Options options = {}) {
        options.port = 0;
        if (!options.isLiveSession) options.isLiveSession = [](const std::string& token) { return token == kLiveToken; };
        m_Server = std::make_unique<localbackend::rooms::RoomServer>(std::move(options));
        m_Server->Start();
    }

    localbackend::rooms::RoomServer& Server() { return *m_Server; }

    // Services every client until the condition holds (real time, 5 s at most).
    bool Pump(std::initializer_list<TestClient*> clients, const std::function<bool()>& condition,
              std::initializer_list<RawClient*> raws = {}) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (true) {
            ServiceAll(clients, raws);
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Services for a while (for checking that nothing arrives, or that something lasts).
    void PumpFor(std::initializer_list<TestClient*> clients, std::chrono::milliseconds time,
                 std::initializer_list<RawClient*> raws = {}) {
        auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            ServiceAll(clients, raws);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    AuthValues Auth(const std::string& userId) const { return TestAuth(userId); }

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
    // A raw client authenticated as userId and in the room (its join answered).
    bool JoinRaw(RawClient& raw, const std::string& userId, const std::string& room) {
        if (!Pump({}, [&] { return raw.open; }, {&raw})) return false;
        raw.Authenticate(userId);
        raw.Send(OperationCode::JoinRoom, {{RoomParam::Name, RoomValue{room}}});
        return Pump({}, [&] { return raw.CountOf(RoomMessageKind::Response, OperationCode::JoinRoom) == 1; }, {&raw}) &&
               raw.Of(RoomMessageKind::Response, OperationCode::JoinRoom)[0].returnCode == RoomError::Ok;
    }

    bool HasRoom(const std::string& name) const {
        for (const std::string& n : m_Server->RoomNames())
            if (n == name) return true;
        return false;
    }

private:
    static void ServiceAll(std::initializer_list<TestClient*> clients, std::initializer_list<RawClient*> raws) {
        for (TestClient* c : clients) c->client.Service();
        for (RawClient* r : raws) r->socket.DispatchMessageQueue();
    }

    std::unique_ptr<localbackend::rooms::RoomServer> m_Server;
};

}  // namespace roomtest
