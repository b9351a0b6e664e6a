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
    void Authenticate(const std::string& userId) { Authenticate(userId, SessionOf(userId)); }
    void Authenticate(const std::string& userId, const std::string& token) {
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

// A room fixture that also services raw clients.
class ServerFixture : public RoomFixture {
public:
    explicit ServerFixture(Options options = {}) : RoomFixture(std::move(options)) {}

    using RoomFixture::Pump;
    using RoomFixture::PumpFor;
    bool Pump(std::initializer_list<TestClient*> clients, const std::function<bool()>& condition,
              std::initializer_list<RawClient*> raws) {
        return PumpUntil([clients, raws] { ServiceAll(clients, raws); }, condition);
    }
    void PumpFor(std::initializer_list<TestClient*> clients, std::chrono::milliseconds time,
                 std::initializer_list<RawClient*> raws) {
        roomtest::PumpFor([clients, raws] { ServiceAll(clients, raws); }, time);
    }

    // A raw client authenticated as userId and in the room (its join answered).
    bool JoinRaw(RawClient& raw, const std::string& userId, const std::string& room) {
        if (!Pump({}, [&] { return raw.open; }, {&raw})) return false;
        raw.Authenticate(userId);
        raw.Send(OperationCode::JoinRoom, {{RoomParam::Name, RoomValue{room}}});
        return Pump({}, [&] { return raw.CountOf(RoomMessageKind::Response, OperationCode::JoinRoom) == 1; }, {&raw}) &&
               raw.Of(RoomMessageKind::Response, OperationCode::JoinRoom)[0].returnCode == RoomError::Ok;
    }

    bool HasRoom(const std::string& name) {
        for (const std::string& n : Server().RoomNames())
            if (n == name) return true;
        return false;
    }

private:
    static void ServiceAll(std::initializer_list<TestClient*> clients, std::initializer_list<RawClient*> raws) {
        roomtest::ServiceAll(clients);
        for (RawClient* r : raws) r->socket.DispatchMessageQueue();
    }
};

}  // namespace roomtest
