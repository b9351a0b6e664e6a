/*
 * Decides how the local backend answers each request and keeps the records that tests read and
 * wait on. A session first takes a connection slot, then asks for a plan, which is built under the
 * lock and carried out after it is released, and reports requests, frames and closes back.
 * Recorded changes end in ChangedLocked, which wakes the waiting test threads. Scripting calls
 * only alter later plans and wake nobody. The connection caps have their own mutex, and the two
 * mutexes are never held together here.
 */
#include "localbackend/BackendCore.hpp"

#include <algorithm>

#include "localbackend/Envelope.hpp"

namespace localbackend {

namespace {
// One flag per thread, false until that thread calls MarkServerThread itself; nothing resets it.
thread_local bool t_ServerThread = false;
}  // namespace

bool OnServerThread() { return t_ServerThread; }
void MarkServerThread() { t_ServerThread = true; }

BackendCore::BackendCore(BackendOptions options) : m_Options(std::move(options)) {}

// Increments before returning, so the first id is 1. WaitForWebSocketClose compares against this
// counter to tell ids already handed out from ones not yet used.
ConnectionId BackendCore::NextConnectionId() {
    std::lock_guard lock(m_Mutex);
    return ++m_NextConnection;
}

// Takes the same mutex as WithChannel, so clearing the flag waits for a channel call in progress
// and turns away later ones.
void BackendCore::SetRunning(bool running) {
    std::lock_guard lock(m_Mutex);
    m_Running = running;
    ChangedLocked();
}

bool BackendCore::Running() const {
    std::lock_guard lock(m_Mutex);
    return m_Running;
}

// The cap starts at 0, so Admit refuses everyone until this is called. Lowering it closes nothing;
// it only blocks new connections until enough slots are returned.
void BackendCore::SetConnectionCap(std::size_t total) {
    std::lock_guard lock(m_AdmitMutex);
    m_ConnectionCap = total;
}

// Checks and counts in one locked step, so two simultaneous connections cannot both take the last
// place. The core must be owned by a shared_ptr, because the slot's deleter holds one.
ConnectionSlot BackendCore::Admit(const std::string& address) {
    {
        std::lock_guard lock(m_AdmitMutex);
        std::size_t& fromAddress = m_ConnectionsByAddress[address];
        if (m_OpenConnections >= m_ConnectionCap || fromAddress >= m_Options.maxConnectionsPerAddress) {
            // The lookup above creates an entry at 0 for an unknown address. Dropping it on
            // refusal keeps the map to addresses that have open connections.
            if (fromAddress == 0) m_ConnectionsByAddress.erase(address);
            return nullptr;
        }
        ++fromAddress;
        ++m_OpenConnections;
    }
    {
        std::lock_guard lock(m_Mutex);  // for WaitUntil on OpenConnectionCount
        ChangedLocked();
    }
    // The slot keeps the core alive: a session may outlive the backend's own reference by a moment.
    return ConnectionSlot(static_cast<void*>(this), [core = shared_from_this(), address](void*) {
        // Runs once, when the last copy of the slot is released, on whichever thread that happens.
        std::unique_lock lock(core->m_AdmitMutex);
        --core->m_OpenConnections;
        auto it = core->m_ConnectionsByAddress.find(address);
        if (it != core->m_ConnectionsByAddress.end() && --it->second == 0) core->m_ConnectionsByAddress.erase(it);
        // Released before the records mutex is taken, so no lock order between the two ever
        // arises.
        lock.unlock();
        std::lock_guard changed(core->m_Mutex);
        core->ChangedLocked();
    });
}

std::size_t BackendCore::OpenConnectionCount() const {
    std::lock_guard lock(m_AdmitMutex);
    return m_OpenConnections;
}

// A failed exchange reloads queued, so the limit is checked again before each attempt. With a
// limit of 1, two threads may both read 0; one raises it to 1, the other then sees 1 and returns
// false.
bool BackendCore::TakeWork() {
    std::size_t queued = m_QueuedWork.load();
    do {
        if (queued >= m_Options.maxQueuedWork) return false;
    } while (!m_QueuedWork.compare_exchange_weak(queued, queued + 1));
    return true;
}

// Call exactly once for each TakeWork that returned true. The counter is unsigned, so an extra
// call at 0 would wrap to a huge value and make TakeWork refuse everything.
void BackendCore::WorkDone() { --m_QueuedWork; }

// The caller must hold m_Mutex. The version lets WaitUntil notice a change that happened while it
// was not yet waiting.
void BackendCore::ChangedLocked() {
    ++m_Version;
    m_Changed.notify_all();
}

Handler BackendCore::DefaultHandlerLocked() const {
    if (m_Default) return m_Default;
    return [](const Request& request) {
        return ErrorResponse(404, "Not Found", "no route for " + request.method + " " + request.path);
    };
}

// Scripts are searched before routes, so a script can cover a route temporarily and removing it
// brings the route back.
BackendCore::HttpPlan BackendCore::PlanHttp(const Request& request) const {
    std::lock_guard lock(m_Mutex);
    HttpPlan plan;
    std::optional<RouteTable::Match> match = m_Scripts.Find(request.method, request.path);
    if (!match) match = m_Routes.Find(request.method, request.path);
    if (match) {
        plan.handler = std::move(match->route.handler);
        plan.options = match->route.options;
        plan.params = std::move(match->params);
    } else {
        plan.handler = DefaultHandlerLocked();
    }
    // A server-wide fault replaces the route's own fault but leaves the handler and the other
    // options as they are.
    if (m_Fault != Fault::None) plan.options.fault = m_Fault;
    return plan;
}

// Ordinary routes are not consulted here: a route on the same path neither blocks an upgrade nor
// answers a refused one.
BackendCore::UpgradePlan BackendCore::PlanUpgrade(const Request& request) const {
    std::lock_guard lock(m_Mutex);
    UpgradePlan plan;
    // A script on the path answers the upgrade as plain HTTP, as does a server-wide fault.
    std::optional<RouteTable::Match> match = m_Scripts.Find(request.method, request.path);
    if (match || m_Fault != Fault::None) {
        if (match) {
            plan.http.handler = std::move(match->route.handler);
            plan.http.options = match->route.options;
            plan.http.params = std::move(match->params);
        } else {
            plan.http.handler = DefaultHandlerLocked();
        }
        if (m_Fault != Fault::None) plan.http.options.fault = m_Fault;
        return plan;
    }
    auto matches = [&](const std::string& pattern) { return MatchPathPattern(pattern, request.path, nullptr); };
    // An empty list means every path accepts WebSockets; once it has entries, a path matching none
    // of them gets the default HTTP answer.
    if (!m_WebSocketPaths.empty() && std::none_of(m_WebSocketPaths.begin(), m_WebSocketPaths.end(), matches)) {
        plan.http.handler = DefaultHandlerLocked();
        return plan;
    }
    plan.accept = true;
    plan.fault = m_WebSocketFault;
    // The server-wide WebSocket fault wins. Otherwise the first matching pattern decides, in the
    // order the patterns were first added, even if its entry says None.
    if (plan.fault == WebSocketFault::None) {
        for (const auto& [pattern, fault] : m_WebSocketFaults)
            if (matches(pattern)) {
                plan.fault = fault;
                break;
            }
    }
    // Again the first match wins; without one the plan keeps its default handlers and the upgrade
    // is still accepted.
    for (const auto& [pattern, handlers] : m_WebSocketHandlers)
        if (matches(pattern)) {
            plan.handlers = handlers;
            break;
        }
    plan.autoAnswer = m_AutoAnswer;
    return plan;
}

Fault BackendCore::ServerFault() const {
    std::lock_guard lock(m_Mutex);
    return m_Fault;
}

void BackendCore::Script(Route route) {
    std::lock_guard lock(m_Mutex);
    m_Scripts.Add(std::move(route.method), std::move(route.pattern), std::move(route.handler), route.options);
}

void BackendCore::Unscript(const std::string& method, const std::string& path) {
    std::lock_guard lock(m_Mutex);
    m_Scripts.Remove(method, path);
}

void BackendCore::ClearScripts() {
    std::lock_guard lock(m_Mutex);
    m_Scripts.Clear();
}

// Passing an empty handler brings back the built-in 404 answer.
void BackendCore::SetDefault(Handler handler) {
    std::lock_guard lock(m_Mutex);
    m_Default = std::move(handler);
}

void BackendCore::SetFault(Fault fault) {
    std::lock_guard lock(m_Mutex);
    m_Fault = fault;
}

void BackendCore::AddRoute(Route route) {
    std::lock_guard lock(m_Mutex);
    m_Routes.Add(std::move(route.method), std::move(route.pattern), std::move(route.handler), route.options);
}

// The callback runs with m_Mutex held, so it must not call any method of this class that locks it,
// or it would deadlock.
void BackendCore::EditRoutes(const std::function<void(RouteTable&)>& f) {
    std::lock_guard lock(m_Mutex);
    f(m_Routes);
}

void BackendCore::AcceptWebSocketsOn(std::vector<std::string> patterns) {
    std::lock_guard lock(m_Mutex);
    m_WebSocketPaths = std::move(patterns);
}

void BackendCore::SetWebSocketAutoAnswer(WebSocketAutoAnswer answer) {
    std::lock_guard lock(m_Mutex);
    m_AutoAnswer = std::move(answer);
}

// The pattern is compared as plain text. Replacing in place keeps its position, which matters
// because PlanUpgrade stops at the first match.
void BackendCore::SetWebSocketHandlers(const std::string& pattern, WebSocketHandlers handlers) {
    std::lock_guard lock(m_Mutex);
    for (auto& entry : m_WebSocketHandlers)
        if (entry.first == pattern) {
            entry.second = std::move(handlers);
            return;
        }
    m_WebSocketHandlers.emplace_back(pattern, std::move(handlers));
}

void BackendCore::ScriptWebSocketFault(const std::string& pattern, WebSocketFault fault) {
    std::lock_guard lock(m_Mutex);
    for (auto& entry : m_WebSocketFaults)
        if (entry.first == pattern) {
            entry.second = fault;
            return;
        }
    m_WebSocketFaults.emplace_back(pattern, fault);
}

void BackendCore::SetWebSocketFault(WebSocketFault fault) {
    std::lock_guard lock(m_Mutex);
    m_WebSocketFault = fault;
}

void BackendCore::RecordRequest(const Request& request) {
    if (!m_Options.record) return;
    std::lock_guard lock(m_Mutex);
    m_Requests.push_back(request);
    ChangedLocked();
}

// The connection is entered even when recording is off, because sending and counting need it; only
// the request copy and the notice are optional. Call once per connection, since each call appends
// to the opening order.
void BackendCore::RecordWebSocketOpen(const Request& upgrade, const std::shared_ptr<WebSocketChannel>& channel) {
    std::lock_guard lock(m_Mutex);
    Connection& connection = m_Connections[upgrade.connection];
    connection.info.id = upgrade.connection;
    connection.info.path = upgrade.path;
    connection.info.secure = upgrade.secure;
    connection.info.open = true;
    if (m_Options.record) connection.info.request = upgrade;
    // Held weakly, so the record does not keep a finished session alive.
    connection.channel = channel;
    m_ConnectionOrder.push_back(upgrade.connection);
    if (m_Options.record) m_Notices.push_back({WebSocketNotice::Kind::Open, upgrade.connection, 0, {}});
    ChangedLocked();
}

void BackendCore::RecordWebSocketFrame(ConnectionId id, bool binary, const std::string& data) {
    if (!m_Options.record) return;
    std::lock_guard lock(m_Mutex);
    auto it = m_Connections.find(id);
    // Must come before the push below: the current size is the index the new frame is about to
    // get. With 4 frames stored, the frame becomes number 4.
    if (it != m_Connections.end()) it->second.frames.push_back(m_Frames.size());
    m_Frames.push_back({id, binary, data});
    ChangedLocked();
}

void BackendCore::RecordWebSocketClose(ConnectionId id, int code, const std::string& reason) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Connections.find(id);
    // The first close wins. A later one finds the connection closed or gone and leaves the code,
    // reason and notices untouched.
    if (it == m_Connections.end() || !it->second.info.open) return;
    if (!m_Options.record) {
        m_Connections.erase(it);
        // The map and the order list must lose the id together, because WebSocketConnections looks
        // up each listed id with at(), which throws on a missing one.
        std::erase(m_ConnectionOrder, id);
    } else {
        it->second.info.open = false;
        it->second.info.closeCode = code;
        it->second.info.closeReason = reason;
        it->second.channel.reset();
        m_Notices.push_back({WebSocketNotice::Kind::Close, id, code, reason});
    }
    ChangedLocked();
}

void BackendCore::RecordAllWebSocketsClosed(int code, const std::string& reason) {
    // Ids are collected first because RecordWebSocketClose takes the same non-recursive mutex and
    // may erase from the map being walked. A connection that closes in between is simply skipped
    // there.
    std::vector<ConnectionId> open;
    {
        std::lock_guard lock(m_Mutex);
        for (const auto& [id, connection] : m_Connections)
            if (connection.info.open) open.push_back(id);
    }
    for (ConnectionId id : open) RecordWebSocketClose(id, code, reason);
}

// The callback runs under m_Mutex and must not call back into methods that lock it. False means
// the callback did not run: stopped, unknown, closed, or the session is already destroyed.
bool BackendCore::WithChannel(ConnectionId id, const std::function<void(WebSocketChannel&)>& f) {
    // The channel is used under the lock so Stop cannot tear the io_context down in between.
    std::lock_guard lock(m_Mutex);
    if (!m_Running) return false;
    auto it = m_Connections.find(id);
    if (it == m_Connections.end() || !it->second.info.open) return false;
    std::shared_ptr<WebSocketChannel> channel = it->second.channel.lock();
    if (!channel) return false;
    f(*channel);
    return true;
}

// The count covers channels the callback was run on, so an open record whose session is gone is
// not included.
std::size_t BackendCore::WithEveryChannel(const std::function<void(WebSocketChannel&)>& f) {
    std::lock_guard lock(m_Mutex);
    if (!m_Running) return 0;
    std::size_t count = 0;
    for (auto& [id, connection] : m_Connections) {
        if (!connection.info.open) continue;
        if (std::shared_ptr<WebSocketChannel> channel = connection.channel.lock()) {
            f(*channel);
            ++count;
        }
    }
    return count;
}

std::vector<Request> BackendCore::Requests() const {
    std::lock_guard lock(m_Mutex);
    return m_Requests;
}

std::size_t BackendCore::RequestCount() const {
    std::lock_guard lock(m_Mutex);
    return m_Requests.size();
}

std::optional<Request> BackendCore::LastRequest() const {
    std::lock_guard lock(m_Mutex);
    if (m_Requests.empty()) return std::nullopt;
    return m_Requests.back();
}

// Counts from 1 over the requests since the last ClearRequests, and returns at once if enough are
// there. With 2 recorded, n = 3 waits for one more and returns index 2. With recording off it can
// only time out.
std::optional<Request> BackendCore::WaitForRequest(std::size_t n, std::chrono::milliseconds timeout) const {
    if (n == 0) return std::nullopt;
    std::unique_lock lock(m_Mutex);
    if (!m_Changed.wait_for(lock, timeout, [&] { return m_Requests.size() >= n; })) return std::nullopt;
    return m_Requests[n - 1];
}

// Restarts the numbering, so waiting for request 1 afterwards means the next one to arrive.
void BackendCore::ClearRequests() {
    std::lock_guard lock(m_Mutex);
    m_Requests.clear();
    ChangedLocked();
}

std::size_t BackendCore::OpenWebSocketCount() const {
    std::lock_guard lock(m_Mutex);
    return static_cast<std::size_t>(std::count_if(m_Connections.begin(), m_Connections.end(),
                                                  [](const auto& entry) { return entry.second.info.open; }));
}

std::vector<WebSocketConnectionInfo> BackendCore::WebSocketConnections() const {
    std::lock_guard lock(m_Mutex);
    std::vector<WebSocketConnectionInfo> out;
    out.reserve(m_ConnectionOrder.size());
    for (ConnectionId id : m_ConnectionOrder) out.push_back(m_Connections.at(id).info);
    return out;
}

std::optional<WebSocketConnectionInfo> BackendCore::WebSocketConnection(ConnectionId id) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_Connections.find(id);
    if (it == m_Connections.end()) return std::nullopt;
    return it->second.info;
}

std::vector<WebSocketFrame> BackendCore::WebSocketFrames() const {
    std::lock_guard lock(m_Mutex);
    return m_Frames;
}

std::vector<WebSocketFrame> BackendCore::WebSocketFrames(ConnectionId id) const {
    std::lock_guard lock(m_Mutex);
    std::vector<WebSocketFrame> out;
    auto it = m_Connections.find(id);
    if (it == m_Connections.end()) return out;
    // The stored indices stay valid because m_Frames only ever grows.
    for (std::size_t index : it->second.frames) out.push_back(m_Frames[index]);
    return out;
}

std::vector<WebSocketNotice> BackendCore::WebSocketNotices() const {
    std::lock_guard lock(m_Mutex);
    return m_Notices;
}

// With recording on, closed connections keep their number. With it off they leave the list, so n
// then counts only connections still open.
std::optional<ConnectionId> BackendCore::WaitForWebSocket(std::size_t n, std::chrono::milliseconds timeout) const {
    if (n == 0) return std::nullopt;
    std::unique_lock lock(m_Mutex);
    if (!m_Changed.wait_for(lock, timeout, [&] { return m_ConnectionOrder.size() >= n; })) return std::nullopt;
    return m_ConnectionOrder[n - 1];
}

std::optional<WebSocketFrame> BackendCore::WaitForWebSocketFrame(std::optional<ConnectionId> id, std::size_t n,
                                                                 std::chrono::milliseconds timeout) const {
    if (n == 0) return std::nullopt;
    std::unique_lock lock(m_Mutex);
    const std::vector<std::size_t>* indices = nullptr;
    // Looks the connection up afresh on each wake, as it may open during the wait or be forgotten.
    // An id not yet known just keeps waiting.
    auto ready = [&] {
        if (!id) return m_Frames.size() >= n;
        auto it = m_Connections.find(*id);
        indices = it == m_Connections.end() ? nullptr : &it->second.frames;
        return indices && indices->size() >= n;
    };
    if (!m_Changed.wait_for(lock, timeout, ready)) return std::nullopt;
    // The lock is held again here, so the pointer set by the last check is still good. If a
    // connection owns frames 0 and 3, n = 2 picks entry 1, which is frame 3.
    return id ? m_Frames[(*indices)[n - 1]] : m_Frames[n - 1];
}

// With recording on, an unknown id is waited for until the timeout, since it may still open and
// close.
bool BackendCore::WaitForWebSocketClose(ConnectionId id, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_Mutex);
    return m_Changed.wait_for(lock, timeout, [&] {
        auto it = m_Connections.find(id);
        // Without records a closed connection is forgotten at once.
        if (it == m_Connections.end()) return !m_Options.record && id <= m_NextConnection;
        return !it->second.info.open;
    });
}

// The condition is called without the lock, so it may use this class's own getters. It is tried
// again only after a recorded change or at the deadline, so a condition on anything else may be
// noticed late.
bool BackendCore::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(m_Mutex);
            // Read before the condition is tried: a change that lands between the two makes the
            // version differ, and the wait below returns at once instead of missing it.
            seen = m_Version;
        }
        if (condition()) return true;
        std::unique_lock lock(m_Mutex);
        // The deadline was fixed at the start, so a steady stream of changes does not extend the
        // wait. On timeout the condition gets one last try, unlocked like the others.
        if (!m_Changed.wait_until(lock, deadline, [&] { return m_Version != seen; })) {
            lock.unlock();
            return condition();
        }
    }
}

}  // namespace localbackend
