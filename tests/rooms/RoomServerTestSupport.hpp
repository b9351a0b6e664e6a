#pragma once
// More helpers for the room tests of rejoin, time and server input: a room server with options of the test's
// own, a raw protocol client (an engine::WebSocket carrying encoded RoomMessage frames), and a hook that
// raises the client layer's own events (codes 200 and up) through a RoomClient.
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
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

// The parameters of a RaiseEvent request.
inline RoomMap RaiseParams(std::uint8_t code, RoomValue data, EventCaching cache = EventCaching::DoNotCache) {
    return RoomMap{{RoomParam::Ev, RoomValue::Byte(code)},
                   {RoomParam::Data, std::move(data)},
                   {RoomParam::Cache, RoomValue::Byte(static_cast<std::uint8_t>(cache))}};
}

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

    // The return codes of the answers to its raised events (the server answers only refusals).
    std::vector<std::int16_t> RaiseAnswers() const {
        std::vector<std::int16_t> out;
        for (const RoomMessage& m : Of(RoomMessageKind::Response, OperationCode::RaiseEvent))
            out.push_back(m.returnCode);
        return out;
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

// The room server's own log lines (its threads' lines reach no engine::Log listener). Declare it before the
// fixture whose server writes to it.
class ServerLog {
public:
    std::function<void(const std::string&)> Hook() {
        return [this](const std::string& line) {
            std::lock_guard lock(m_Mutex);
            m_Lines.push_back(line);
        };
    }
    std::size_t Count(const std::string& fragment) const {
        std::lock_guard lock(m_Mutex);
        return static_cast<std::size_t>(std::count_if(m_Lines.begin(), m_Lines.end(), [&](const std::string& l) {
            return l.find(fragment) != std::string::npos;
        }));
    }
    bool Has(const std::string& fragment) const { return Count(fragment) > 0; }

private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
};

// A client that authenticates and joins, then reads no more: a small receive buffer, so that what the server
// sends it piles up on the server's side. Blocking calls, each bounded by a 5 s socket time-out.
class StalledClient {
public:
    StalledClient(std::uint16_t port, const std::string& userId, const std::string& room) : m_Ws(m_Io) {
        namespace asio = boost::asio;
        auto& socket = m_Ws.next_layer();
        socket.open(asio::ip::tcp::v4());
        socket.set_option(asio::socket_base::receive_buffer_size(4096));
        timeval limit{5, 0};
        ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
        m_Ws.handshake("127.0.0.1", kRoomServicePath);
        m_Ws.binary(true);
        Send(OperationCode::Authenticate,
             {{RoomParam::Auth, RoomValue{RoomMap{{"session_token", RoomValue{SessionOf(userId)}}}}}});
        Send(OperationCode::JoinRoom, {{RoomParam::Name, RoomValue{room}}});
        // Reads up to the join's answer, then never again.
        for (int i = 0; i < 100 && !m_Joined; ++i) {
            boost::beast::flat_buffer buffer;
            m_Ws.read(buffer);
            RoomMessage m = DecodeRoomMessage(boost::beast::buffers_to_string(buffer.data()));
            m_Joined = m.kind == RoomMessageKind::Response && m.code == OperationCode::JoinRoom &&
                       m.returnCode == RoomError::Ok;
        }
    }
    [[nodiscard]] bool Joined() const { return m_Joined; }
    void Send(std::uint8_t op, RoomMap params) {
        RoomMessage m;
        m.code = op;
        m.parameters = std::move(params);
        m_Ws.write(boost::asio::buffer(EncodeRoomMessage(m)));
    }

private:
    boost::asio::io_context m_Io;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> m_Ws;
    bool m_Joined = false;
};

// A room fixture that also services raw clients.
class ServerFixture : public RoomFixture {
public:
    explicit ServerFixture(Options options = {}) : RoomFixture(std::move(options)) {}
    explicit ServerFixture(LogicFactory logic) : RoomFixture(std::move(logic)) {}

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

    // A raw client authenticated as userId and in the room, made when missing (its join answered ok).
    bool JoinRaw(RawClient& raw, const std::string& userId, const std::string& room) {
        if (!Pump({}, [&] { return raw.open; }, {&raw})) return false;
        raw.Authenticate(userId);
        raw.Send(OperationCode::JoinRoom, {{RoomParam::Name, RoomValue{room}}, {RoomParam::Create, RoomValue{true}}});
        return Pump({}, [&] { return raw.CountOf(RoomMessageKind::Response, OperationCode::JoinRoom) == 1; }, {&raw}) &&
               raw.Of(RoomMessageKind::Response, OperationCode::JoinRoom)[0].returnCode == RoomError::Ok;
    }

    // Waits until the server has handled everything these raw clients sent so far: a connection's requests
    // are handled in order, so the answer to a ServerTime request sent now comes after all of them.
    bool Settle(std::initializer_list<RawClient*> raws) {
        std::vector<std::size_t> before;
        for (RawClient* r : raws) {
            before.push_back(r->CountOf(RoomMessageKind::Response, OperationCode::ServerTime));
            r->Send(OperationCode::ServerTime, {{RoomParam::ClientTime, RoomValue{0}}});
        }
        return Pump(
            {},
            [&] {
                std::size_t i = 0;
                for (RawClient* r : raws)
                    if (r->CountOf(RoomMessageKind::Response, OperationCode::ServerTime) <= before[i++]) return false;
                return true;
            },
            raws);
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
