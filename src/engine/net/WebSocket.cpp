/*
 * Parses WebSocket addresses and runs the main-thread half of a client whose network half is a
 * WebSocketConnection. Connect creates that connection, sends and closes are handed on to it, and
 * DispatchMessageQueue takes the notices it has queued and turns them into state changes and event
 * calls. The state therefore lags behind the socket until the next drain. A handler may destroy or
 * reconnect the client in the middle of a drain, so the drain works on locals and checks a shared
 * guard before each notice.
 */
#include "engine/net/WebSocket.hpp"

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/Log.hpp"
#include "engine/net/WebSocketConnection.hpp"

namespace engine {

const char* WebSocketStateName(WebSocketState state) {
    switch (state) {
        case WebSocketState::Connecting:
            return "Connecting";
        case WebSocketState::Open:
            return "Open";
        case WebSocketState::Closing:
            return "Closing";
        case WebSocketState::Closed:
            return "Closed";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new state is left out.
    return "Closed";
}

// ---- WebSocketUrl

bool WebSocketUrl::Parse(const std::string& text, WebSocketUrl& out, std::string& error) {
    // Every refusal goes through here, so `error` is written only on failure and quotes the whole
    // input.
    auto fail = [&](const std::string& why) {
        error = "bad WebSocket URL '" + text + "': " + why;
        return false;
    };
    // Filled in locally and moved to `out` at the very end: a refused address leaves the caller's
    // value as it was.
    WebSocketUrl url;
    std::size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos) return fail("expected ws:// or wss://");
    std::string scheme = text.substr(0, schemeEnd);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme == "wss")
        url.secure = true;
    else if (scheme != "ws")
        return fail("the scheme must be ws or wss");
    url.port = url.secure ? 443 : 80;

    std::size_t authorityStart = schemeEnd + 3;
    // The authority ends at the first of these, so a query may follow the host directly, without a
    // slash.
    std::size_t authorityEnd = text.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos) authorityEnd = text.size();
    std::string authority = text.substr(authorityStart, authorityEnd - authorityStart);
    if (authority.find('@') != std::string::npos) return fail("user information is not supported");
    // The host ends up in the Host header, where a space or a line break would alter the request.
    for (unsigned char c : authority)
        if (c <= ' ' || c >= 0x7f) return fail("the host holds a space or a control character");

    std::string portText;
    if (!authority.empty() && authority.front() == '[') {
        // An IPv6 literal has colons of its own, so the port is looked for only after the bracket:
        // '[a:b]:9000' gives the host 'a:b' and the port text '9000'.
        std::size_t close = authority.find(']');
        if (close == std::string::npos) return fail("an unclosed '[' in the host");
        url.host = authority.substr(1, close - 1);
        std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return fail("unexpected text after the IPv6 address");
            portText = rest.substr(1);
            if (portText.empty()) return fail("an empty port");
        }
    } else {
        std::size_t colon = authority.rfind(':');
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return fail("an empty port");
            authority.resize(colon);
        }
        url.host = authority;
    }
    if (url.host.empty()) return fail("no host");
    if (!portText.empty()) {
        // Five digits at most keeps std::stoul from overflowing: '70000' gets through here and
        // fails the range check below, '000080' is refused for its length, '00080' is 80.
        if (portText.size() > 5 ||
            !std::all_of(portText.begin(), portText.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
            return fail("the port must be a number from 1 to 65535");
        unsigned long port = std::stoul(portText);
        if (port == 0 || port > 65535) return fail("the port must be a number from 1 to 65535");
        url.port = static_cast<std::uint16_t>(port);
    }

    // The target is the path and query; a fragment never goes on the wire.
    std::string target = text.substr(authorityEnd);
    if (std::size_t hash = target.find('#'); hash != std::string::npos) target.resize(hash);
    for (unsigned char c : target)
        if (c <= ' ' || c == 0x7f) return fail("the path holds a space or a control character");
    // The HTTP request line needs a path that starts with a slash: '' becomes '/', and '?x=1'
    // becomes '/?x=1'.
    if (target.empty() || target.front() == '?') target.insert(0, "/");
    url.target = target;
    out = std::move(url);
    return true;
}

std::string WebSocketUrl::HostHeader() const {
    // A colon can only come from an IPv6 literal, whose brackets Parse removed; without them the
    // port could not be told from the address.
    std::string header = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port != (secure ? 443 : 80)) header += ":" + std::to_string(port);
    return header;
}

// ---- WebSocket

namespace {
// Built on first use, so a client created during static initialisation still finds it ready.
WebSocketSettings& Defaults() {
    static WebSocketSettings settings;
    return settings;
}
}  // namespace

const WebSocketSettings& WebSocket::DefaultSettings() { return Defaults(); }

void WebSocket::SetDefaultSettings(WebSocketSettings settings) { Defaults() = std::move(settings); }

// The defaults are copied into the client; a later SetDefaultSettings does not reach clients that
// already exist.
WebSocket::WebSocket(std::string url) : WebSocket(std::move(url), DefaultSettings()) {}

WebSocket::WebSocket(std::string url, WebSocketSettings settings)
    : m_Url(std::move(url)), m_Settings(std::move(settings)) {}

WebSocket::~WebSocket() {
    // A drain running further up the stack (a handler destroyed us) stops at its next notice.
    m_Guard->alive = false;
    // Joins the I/O thread. A batch being delivered further up the stack belongs to that drain and
    // outlives this.
    m_Connection.reset();
}

void WebSocket::Connect() {
    if (m_State != WebSocketState::Closed) {
        Log::Warning(std::string("[websocket] Connect() ignored: ") + m_Url + " is " + WebSocketStateName(m_State));
        return;
    }
    // The previous connection has ended (its close notice was delivered): join it and forget what is left.
    ++m_Guard->generation;
    // Destroying the old connection joins its thread first, so a client never has two I/O threads.
    m_Connection.reset();
    m_Connection = std::make_unique<WebSocketConnection>(m_Url, m_Settings);
    // Set before Start, which reports even a bad address only as queued notices; the state then
    // moves at the next drain.
    m_State = WebSocketState::Connecting;
    m_Connection->Start();
}

bool WebSocket::SendText(std::string text) { return Send(false, std::move(text)); }

bool WebSocket::SendBinary(std::string bytes) { return Send(true, std::move(bytes)); }

bool WebSocket::Send(bool binary, std::string data) {
    // The state may still say Open after the socket has ended, as the close notice may be waiting
    // for a drain; the connection's own check then returns false.
    if (!m_Connection || (m_State != WebSocketState::Connecting && m_State != WebSocketState::Open)) return false;
    return m_Connection->Send(binary, std::move(data));
}

void WebSocket::Close(int code, std::string reason) {
    if (!m_Connection || (m_State != WebSocketState::Connecting && m_State != WebSocketState::Open)) return;
    // Changed at once: further sends are refused and an Open notice still in the queue is skipped,
    // while messages that arrive before the end are still delivered.
    m_State = WebSocketState::Closing;
    m_Connection->Close(code, std::move(reason));
}

std::size_t WebSocket::QueuedCount() const { return m_Connection ? m_Connection->QueuedCount() : 0; }

std::size_t WebSocket::DispatchMessageQueue() {
    // A nested drain would overtake the notices the outer one still holds.
    if (!m_Connection || m_Dispatching) return 0;
    if (m_Connection->QueuedCount() == 0) return 0;
    std::unique_ptr<WebSocketInbox> batch = std::move(m_Spare);
    if (!batch) batch = std::make_unique<WebSocketInbox>();
    // Swaps the empty batch for the full inbox, so handlers run without the inbox lock and the I/O
    // thread can go on queuing.
    m_Connection->TakeNotices(*batch);

    // Only locals from here: a handler may destroy this client or reconnect it.
    std::shared_ptr<DispatchGuard> guard = m_Guard;
    // Connect raises the generation: if a handler takes it from 3 to 4, the rest of this batch
    // belongs to the old connection and is not delivered.
    const std::uint64_t generation = guard->generation;
    auto current = [&] { return guard->alive && guard->generation == generation; };
    const std::string url = m_Url;  // for a log line after a handler destroyed us
    m_Dispatching = true;
    WebSocketMessage message;  // reused within the drain; a local, as a handler may destroy this client
    std::size_t delivered = 0;
    bool dropMessages = false;
    for (const WebSocketNotice& notice : batch->notices) {
        if (!current()) break;
        const char* what = "open";
        try {
            switch (notice.kind) {
                case WebSocketNotice::Kind::Open:
                    // After Close() the game no longer wants to hear that it opened.
                    if (m_State != WebSocketState::Connecting) continue;
                    // In each case the state changes before the handler runs, so a handler sees
                    // the new state and OnClose may call Connect.
                    m_State = WebSocketState::Open;
                    // Counted before the call, so a notice whose handler throws is included;
                    // skipped ones are not.
                    ++delivered;
                    OnOpen.Invoke();
                    break;
                case WebSocketNotice::Kind::Message:
                    if (dropMessages) continue;
                    what = "message";
                    message.binary = notice.binary;
                    // A large payload is moved out rather than copied; a small one is copied into
                    // the reused string.
                    if (notice.large)
                        message.data = std::move(batch->large[notice.offset]);
                    else
                        message.data.assign(batch->Text(notice));
                    ++delivered;
                    OnMessage.Invoke(message);
                    break;
                case WebSocketNotice::Kind::Error: {
                    what = "error";
                    m_State = WebSocketState::Closed;
                    std::string reason(batch->Text(notice));
                    Log::Error("[websocket] " + reason);
                    ++delivered;
                    OnError.Invoke(reason);
                    break;
                }
                case WebSocketNotice::Kind::Close:
                    what = "close";
                    m_State = WebSocketState::Closed;
                    ++delivered;
                    OnClose.Invoke(notice.code);
                    break;
            }
        } catch (const std::exception& e) {
            Log::Exception(
                std::string("[websocket] exception in the ") + what + " handler of " + url + ": " + e.what() +
                (notice.kind == WebSocketNotice::Kind::Message ? "; the rest of this drain's messages are dropped"
                                                               : ""));
            if (notice.kind == WebSocketNotice::Kind::Message) dropMessages = true;
        } catch (...) {
            Log::Exception(std::string("[websocket] exception in the ") + what + " handler of " + url +
                           (notice.kind == WebSocketNotice::Kind::Message
                                ? "; the rest of this drain's messages are dropped"
                                : ""));
            if (notice.kind == WebSocketNotice::Kind::Message) dropMessages = true;
        }
    }
    // Tests only that the client still exists: after a reconnect the flag must be cleared too, or
    // later drains would return 0.
    if (guard->alive) {
        m_Dispatching = false;
        // Keep the buffers for the next drain unless a burst made them large.
        constexpr std::size_t kKeepNotices = 4096;
        constexpr std::size_t kKeepBytes = 1024 * 1024;
        // Judged by the memory held, not by what is in use. A batch grown to 8192 notices is freed
        // on return, and the next drain makes a new one.
        if (batch->notices.capacity() <= kKeepNotices && batch->bytes.capacity() <= kKeepBytes) {
            batch->Clear();
            m_Spare = std::move(batch);
        }
    }
    return delivered;
}

}  // namespace engine
