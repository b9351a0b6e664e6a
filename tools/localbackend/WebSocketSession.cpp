/*
 * Runs one WebSocket connection, over plain TCP or TLS, from the upgrade answer to the recorded
 * close. After the handshake it either plays the planned fault or loops: read a frame, record it
 * in the core, call the hook or the auto-answer, read again. Send, Close and Silence post their
 * work to the connection's executor, so the queue and the state flags are touched there and need
 * no lock. Outgoing items leave one at a time through m_Queue, and the different ways to end meet
 * in Ended, which records the first one.
 */
#include "localbackend/WebSocketSession.hpp"

#include <array>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <future>

#include "engine/Log.hpp"

namespace localbackend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::system::error_code;

namespace {

// Used only for the record of a client that sent nothing in time; that socket is shut without a
// close frame.
constexpr int kPolicyViolationClose = 1008;

// The unmasked header of one final text frame announcing length payload bytes.
std::string FrameHeader(std::uint64_t length) {
    // 0x81 marks a final text frame. Up to 125 the length sits in the second byte; up to 65535
    // that byte is 126 and two big-endian bytes follow; beyond that it is 127 and eight follow.
    // 1000 gives 81 7E 03 E8.
    std::string header;
    header += static_cast<char>(0x81);
    if (length < 126) {
        header += static_cast<char>(length);
    } else if (length <= 0xFFFF) {
        header += static_cast<char>(126);
        header += static_cast<char>((length >> 8) & 0xFF);
        header += static_cast<char>(length & 0xFF);
    } else {
        header += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8) header += static_cast<char>((length >> shift) & 0xFF);
    }
    return header;
}

// Pending operations hold the session through Self(), so it lives until the last handler has
// finished, and m_Slot is held just as long.
template <class Stream>
class WebSocketSession : public WebSocketChannel, public std::enable_shared_from_this<WebSocketSession<Stream>> {
public:
    // Members are initialised in declaration order: m_Executor must stay declared before m_Ws, as
    // it is read from the stream before the stream is moved away.
    WebSocketSession(Stream&& stream, std::shared_ptr<BackendCore> core, Request upgrade, BackendCore::UpgradePlan plan,
                     ConnectionSlot slot)
        : m_Executor(stream.get_executor()),
          m_ConnectTimer(m_Executor),
          m_Ws(std::move(stream)),
          m_Core(std::move(core)),
          m_Upgrade(std::move(upgrade)),
          m_Plan(std::move(plan)),
          m_Slot(std::move(slot)) {}

    // On the connection's strand: answers the upgrade.
    void Run(UpgradeMessage message) {
        m_Message = std::move(message);
        // The WebSocket stream has its own timeouts, set below; a deadline left on the TCP stream
        // would cut a healthy connection.
        beast::get_lowest_layer(m_Ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = m_Core->Options().readTimeout;  // also bounds a close we start
        // A client that answers nothing, not even a ping, is dropped (Beast pings at half the limit).
        std::chrono::milliseconds idle = m_Core->Options().webSocketIdleTimeout;
        // A limit of zero or less turns off both the idle timeout and the pings.
        timeouts.idle_timeout =
            idle.count() > 0 ? websocket::stream_base::duration(idle) : websocket::stream_base::none();
        timeouts.keep_alive_pings = idle.count() > 0;
        m_Ws.set_option(timeouts);
        m_Ws.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& response) { response.set(beast::http::field::server, "localbackend"); }));
        // A longer message makes the read fail, and OnRead then ends the session with 1006.
        m_Ws.read_message_max(m_Core->Options().maxFrameBytes);
        m_Ws.async_accept(m_Message, beast::bind_front_handler(&WebSocketSession::OnAccept, Self()));
    }

    // Returns before anything is sent. The item is dropped without notice if by then the session
    // is silent, closing or ended.
    void Send(bool binary, std::string data) override {
        asio::post(m_Executor, [self = Self(), binary, data = std::move(data)]() mutable {
            self->Queue(Outgoing{binary, std::move(data), false, 0, {}});
        });
    }

    void Close(int code, std::string reason) override {
        asio::post(m_Executor, [self = Self(), code, reason = std::move(reason)]() mutable {
            self->Queue(Outgoing{false, {}, true, code, std::move(reason)});
        });
    }

    // The future becomes ready once the session has gone silent. Waiting for it inside one of this
    // connection's own hooks would deadlock, as the posted work cannot run until the hook returns.
    std::future<void> Silence() override {
        std::promise<void> applied;
        std::future<void> done = applied.get_future();
        asio::post(m_Executor, [self = Self(), applied = std::move(applied)]() mutable {
            self->GoSilent();
            applied.set_value();
        });
        return done;
    }

private:
    // Either a frame, using binary and data, or a close, using code and reason.
    struct Outgoing {
        bool binary = false;
        std::string data;
        bool close = false;
        int code = 0;
        std::string reason;
    };

    std::shared_ptr<WebSocketSession> Self() { return this->shared_from_this(); }
    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(m_Ws); }
    ConnectionId Id() const { return m_Upgrade.connection; }
    std::string PeerReason() { return std::string(m_Ws.reason().reason.data(), m_Ws.reason().reason.size()); }

    void OnAccept(error_code ec) {
        if (ec) {
            engine::Log::Warning("[localbackend] WebSocket handshake on " + m_Upgrade.path +
                                 " failed: " + ec.message());
            return;
        }
        // Recorded before any fault or hook runs, so a connection with a fault counts as opened
        // too; a failed handshake leaves no record.
        m_Core->RecordWebSocketOpen(m_Upgrade, Self());
        switch (m_Plan.fault) {
            case WebSocketFault::Silent:
                m_Silent = true;
                return Discard();
            case WebSocketFault::OversizedFrame:
                return SendOversized();
            case WebSocketFault::TruncatedFrame:
                return SendTruncated();
            case WebSocketFault::InvalidUtf8Frame:
                // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue one. The length
                // of 4 is correct, so only the text is invalid.
                return SendRawThenHold(FrameHeader(4) + "ab\xC3\x28");
            case WebSocketFault::None:
                break;
        }
        // Finishes before the first read starts, so onFrame cannot run ahead of it.
        if (m_Plan.handlers.onOpen) Guard("onOpen", [&] { m_Plan.handlers.onOpen(Id(), m_Upgrade); });
        AwaitFirstFrame();
        Read();
    }

    // The push channel's client says who it is ("/connect") first: one that only answers pings holds a
    // descriptor for nothing, and goes after webSocketConnectTimeout.
    void AwaitFirstFrame() {
        std::chrono::milliseconds limit = m_Core->Options().webSocketConnectTimeout;
        // Only connections with an auto-answer are timed, and only with a limit above zero.
        if (!m_Plan.autoAnswer || limit.count() <= 0) return;
        m_ConnectTimer.expires_after(limit);
        m_ConnectTimer.async_wait([self = Self()](error_code ec) {
            // A cancelled wait arrives with an error. The flags cover a timer that had already
            // expired, its handler queued, when the first frame or the end came in.
            if (ec || self->m_HeardFrame || self->m_Ended) return;
            engine::Log::Warning("[localbackend] WebSocket " + std::to_string(self->Id()) + " sent nothing in " +
                                 std::to_string(self->m_Core->Options().webSocketConnectTimeout.count()) +
                                 " ms; closed");
            error_code ignored;
            self->Lowest().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            self->Lowest().socket().close(ignored);
            // Recorded right here: closing the socket aborts the pending read, whose own call to
            // Ended then comes second and changes nothing.
            self->Ended(kPolicyViolationClose, "nothing sent in time");
        });
    }

    // Runs a hook of the test or a backend service; an exception is logged and the connection goes on.
    template <class F>
    void Guard(const char* what, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[localbackend] WebSocket ") + what + " hook on " + m_Upgrade.path +
                               " threw: " + e.what());
        }
    }

    void Read() { m_Ws.async_read(m_ReadBuffer, beast::bind_front_handler(&WebSocketSession::OnRead, Self())); }

    void OnRead(error_code ec, std::size_t) {
        // GoSilent cancelled the read, or a frame was already on its way to this handler: both
        // lead to discarding, and the frame is not recorded. Any other error falls through and
        // ends the session.
        if (m_Silent) {
            m_ReadBuffer.clear();
            if (!ec || ec == asio::error::operation_aborted) return Discard();
        }
        if (ec == asio::error::operation_aborted && m_CloseQueued) return;  // OnClosed records it
        if (ec == websocket::error::closed) return Ended(m_Ws.reason().code, PeerReason());
        if (ec) return Ended(kAbnormalClose, ec.message());
        // exchange returns the old value, so the timer is cancelled on the first frame only.
        if (!std::exchange(m_HeardFrame, true)) m_ConnectTimer.cancel();
        WebSocketFrame frame{Id(), !m_Ws.got_text(), beast::buffers_to_string(m_ReadBuffer.data())};
        // The frame holds its own copy by now. The next read appends to this buffer, so without
        // the clear it would begin with the old bytes.
        m_ReadBuffer.clear();
        m_Core->RecordWebSocketFrame(Id(), frame.binary, frame.data);
        // A path's own hook takes precedence over the auto-answer; the frame has been recorded in
        // either case.
        if (m_Plan.handlers.onFrame) {
            Guard("onFrame", [&] { m_Plan.handlers.onFrame(Id(), frame); });
        } else if (m_Plan.autoAnswer) {
            std::optional<std::string> answer;
            Guard("auto-answer", [&] { answer = m_Plan.autoAnswer(frame.data); });
            if (answer) Queue(Outgoing{frame.binary, std::move(*answer), false, 0, {}});
        }
        // Started only after the hook has returned, which keeps frames in order and one at a time.
        Read();
    }

    // Several paths can report the same end; the first one sets the code and reason, and onClose
    // runs at most once.
    void Ended(int code, const std::string& reason) {
        if (m_Ended) return;
        m_Ended = true;
        m_Core->RecordWebSocketClose(Id(), code, reason);
        if (m_Plan.handlers.onClose) Guard("onClose", [&] { m_Plan.handlers.onClose(Id(), code); });
    }

    void Queue(Outgoing item) {
        if (m_Silent || m_Ended || m_CloseQueued) return;
        // Set when the close is queued, not when it is sent: frames queued earlier still go out,
        // later ones are refused.
        if (item.close) m_CloseQueued = true;
        m_Queue.push_back(std::move(item));
        if (!m_Writing) WriteNext();
    }

    // Beast allows one write at a time, so m_Writing stays set until the handler runs. The item
    // stays at the front meanwhile because the write uses its data in place; adding to the back of
    // a deque does not move it.
    void WriteNext() {
        m_Writing = true;
        Outgoing& item = m_Queue.front();
        if (item.close) {
            websocket::close_reason reason;
            reason.code = static_cast<std::uint16_t>(item.code);
            // A close reason holds at most 123 bytes.
            std::string_view text(item.reason);
            text = text.substr(0, reason.reason.max_size());
            reason.reason.assign(text.data(), text.size());
            m_Ws.async_close(reason, beast::bind_front_handler(&WebSocketSession::OnClosed, Self()));
            return;
        }
        m_Ws.binary(item.binary);
        m_Ws.async_write(asio::buffer(item.data), beast::bind_front_handler(&WebSocketSession::OnWritten, Self()));
    }

    void OnWritten(error_code ec, std::size_t) {
        m_Writing = false;
        m_Queue.pop_front();
        // The remaining items are dropped without recording an end here; that is left to the read
        // side.
        if (ec || m_Silent) {
            m_Queue.clear();
            return;
        }
        if (!m_Queue.empty()) WriteNext();
    }

    // The close reads the peer's answer itself; the pending read then ends as aborted.
    void OnClosed(error_code ec) {
        m_Writing = false;
        m_Queue.clear();
        // A failed closing handshake is recorded as 1006; otherwise the code and reason come from
        // the peer's close frame.
        if (ec) return Ended(kAbnormalClose, ec.message());
        Ended(m_Ws.reason().code, PeerReason());
    }

    void GoSilent() {
        if (m_Silent || m_Ended) return;
        m_Silent = true;
        // Keep only a write in flight (its buffer is in use); the cancel ends it and the pending read,
        // whose handler then switches to dropping bytes.
        if (m_Writing)
            m_Queue.erase(m_Queue.begin() + 1, m_Queue.end());
        else
            m_Queue.clear();
        // Does not close the socket: the client still sees an open connection that no longer
        // answers.
        Lowest().cancel();
    }

    // Reads and drops raw bytes (under TLS too) until the peer goes.
    void Discard() {
        // Reading at the TCP level bypasses the WebSocket layer, so pings and close frames get no
        // answer. The bytes are never looked at.
        Lowest().async_read_some(asio::buffer(m_Scratch),
                                 beast::bind_front_handler(&WebSocketSession::OnDiscard, Self()));
    }

    void OnDiscard(error_code ec, std::size_t) {
        if (ec) return Ended(kAbnormalClose, ec.message());
        Discard();
    }

    // Announces the full size in one header, then sends the payload piece by piece instead of
    // building it in memory. m_Raw is a member because the write only refers to its bytes.
    void SendOversized() {
        std::size_t size = m_Core->Options().oversizedFrameBytes;
        m_Raw = FrameHeader(size);
        m_RawLeft = size;
        Discard();  // notices the client giving up while the frame is still going out
        asio::async_write(m_Ws.next_layer(), asio::buffer(m_Raw),
                          beast::bind_front_handler(&WebSocketSession::OnOversizedWritten, Self()));
    }

    void OnOversizedWritten(error_code ec, std::size_t) {
        // When nothing is left the connection stays open, and the running Discard records its end.
        if (ec || m_RawLeft == 0) return;
        static const std::string kChunk(64 * 1024, 'x');
        // 150000 bytes go out as 65536, 65536 and 18928. The chunk is static and never modified,
        // so sessions can share it.
        std::size_t count = std::min(m_RawLeft, kChunk.size());
        m_RawLeft -= count;
        asio::async_write(m_Ws.next_layer(), asio::buffer(kChunk.data(), count),
                          beast::bind_front_handler(&WebSocketSession::OnOversizedWritten, Self()));
    }

    // Writes the bytes as they are, then only reads and drops: the connection is never closed from here.
    void SendRawThenHold(std::string bytes) {
        m_Raw = std::move(bytes);
        Discard();
        // The empty handler is there for its copy of Self(), which keeps m_Raw alive during the
        // write; a write error is ignored because Discard sees the connection end.
        asio::async_write(m_Ws.next_layer(), asio::buffer(m_Raw), [self = Self()](error_code, std::size_t) {});
    }

    void SendTruncated() {
        // The header promises 1000 bytes and 10 follow, so the client still expects 990 when the
        // socket goes.
        m_Raw = FrameHeader(1000) + std::string(10, 'x');
        asio::async_write(m_Ws.next_layer(), asio::buffer(m_Raw),
                          beast::bind_front_handler(&WebSocketSession::OnTruncatedWritten, Self()));
    }

    void OnTruncatedWritten(error_code, std::size_t) {
        error_code ignored;
        // Acts on the TCP socket itself, so neither a WebSocket close frame nor a TLS close notice
        // is sent.
        Lowest().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        Lowest().socket().close(ignored);
        // No read is pending in this mode, so nothing else would record the end.
        Ended(kAbnormalClose, "truncated frame sent");
    }

    // A copy taken at construction, so the test thread can post without touching the stream.
    typename Stream::executor_type m_Executor;
    // Runs only from AwaitFirstFrame until the first frame or the limit.
    asio::steady_timer m_ConnectTimer;
    websocket::stream<Stream> m_Ws;
    std::shared_ptr<BackendCore> m_Core;
    Request m_Upgrade;
    BackendCore::UpgradePlan m_Plan;
    ConnectionSlot m_Slot;
    UpgradeMessage m_Message;
    beast::flat_buffer m_ReadBuffer;
    std::deque<Outgoing> m_Queue;
    std::array<char, 4096> m_Scratch{};
    std::string m_Raw;
    std::size_t m_RawLeft = 0;
    // True from WriteNext until OnWritten or OnClosed; Queue starts a write only while it is
    // false.
    bool m_Writing = false;
    bool m_CloseQueued = false;
    bool m_Silent = false;
    bool m_Ended = false;
    bool m_HeardFrame = false;
};

// The session must belong to a shared_ptr before Run, because Self() depends on it. Once this
// function returns, the pending accept keeps the session alive.
template <class Stream>
void Start(Stream stream, std::shared_ptr<BackendCore> core, Request upgrade, UpgradeMessage message,
           BackendCore::UpgradePlan plan, ConnectionSlot slot) {
    auto session = std::make_shared<WebSocketSession<Stream>>(std::move(stream), std::move(core), std::move(upgrade),
                                                              std::move(plan), std::move(slot));
    session->Run(std::move(message));
}

}  // namespace

// Call it on the connection's strand: Run starts the handshake directly, without posting. The
// stream and the slot now belong to the session.
void StartWebSocketSession(beast::tcp_stream stream, std::shared_ptr<BackendCore> core, Request upgrade,
                           UpgradeMessage message, BackendCore::UpgradePlan plan, ConnectionSlot slot) {
    Start(std::move(stream), std::move(core), std::move(upgrade), std::move(message), std::move(plan), std::move(slot));
}

// The same session over TLS; the two overloads differ only in the stream type the template is
// built for.
void StartWebSocketSession(beast::ssl_stream<beast::tcp_stream> stream, std::shared_ptr<BackendCore> core,
                           Request upgrade, UpgradeMessage message, BackendCore::UpgradePlan plan,
                           ConnectionSlot slot) {
    Start(std::move(stream), std::move(core), std::move(upgrade), std::move(message), std::move(plan), std::move(slot));
}

}  // namespace localbackend
