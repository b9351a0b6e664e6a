#pragma once
// Method and path pattern -> handler. Scripts of tests and the stateful game endpoints are both kept in one.
//
// Patterns are paths whose segments are literal, ":name" (one non-empty segment, decoded into
// Request::params["name"]) or a last "*" (the rest of the path, possibly empty, in params["*"]).
// The method "*" matches every method. A literal pattern beats one with parameters, an exact method beats
// "*", and among equals the route added first wins. Adding the same method and pattern again replaces it.
// Not thread-safe on its own: LocalBackend guards its tables.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localbackend/Faults.hpp"
#include "localbackend/Request.hpp"
#include "localbackend/Response.hpp"

namespace localbackend {

// Runs on one of the server's threads, possibly at the same time as the handlers of other connections.
using Handler = std::function<Response(const Request&)>;

// A part of the worker queue that some worker routes share (the sign-ups), so that together they never take
// all of it from the others (the sign-in).
struct WorkShare {
    explicit WorkShare(double part) : part(part) {}
    const double part;  // of BackendOptions::maxQueuedWork (at least one request)
    std::atomic<std::size_t> queued{0};
};

// Converts from a delay or a fault, so a script reads Script("GET", "/x", {200, body}, 300ms) or
// Script("GET", "/x", {200, body}, Fault::SlowDrip).
struct RouteOptions {
    RouteOptions() = default;
    template <class Rep, class Period>
    RouteOptions(std::chrono::duration<Rep, Period> wait)  // NOLINT(google-explicit-constructor)
        : delay(std::chrono::duration_cast<std::chrono::milliseconds>(wait)) {}
    RouteOptions(Fault kind) : fault(kind) {}  // NOLINT(google-explicit-constructor)
    template <class Rep, class Period>
    RouteOptions(std::chrono::duration<Rep, Period> wait, Fault kind)
        : delay(std::chrono::duration_cast<std::chrono::milliseconds>(wait)), fault(kind) {}

    std::chrono::milliseconds delay{0};  // wait before answering (after the handler ran)
    Fault fault = Fault::None;
    // The handler is slow on purpose (password hashing): it runs on the backend's worker threads, so the
    // I/O threads go on serving every other connection meanwhile.
    bool worker = false;
    // With worker: the share of the worker queue the route's requests wait in (null: the whole queue);
    // past it they are answered 503 at once.
    std::shared_ptr<WorkShare> workShare;
};

struct Route {
    std::string method;
    std::string pattern;
    Handler handler;
    RouteOptions options;
};

class RouteTable {
public:
    struct Match {
        Route route;
        std::map<std::string, std::string> params;
    };

    void Add(std::string method, std::string pattern, Handler handler, RouteOptions options = {});
    // A fixed answer.
    void Add(std::string method, std::string pattern, Response response, RouteOptions options = {});
    bool Remove(std::string_view method, std::string_view pattern);
    void Clear() { m_Routes.clear(); }

    std::optional<Match> Find(std::string_view method, std::string_view path) const;
    const std::vector<Route>& Routes() const { return m_Routes; }
    std::size_t Size() const { return m_Routes.size(); }
    bool Empty() const { return m_Routes.empty(); }

private:
    std::vector<Route> m_Routes;
};

// Whether path matches pattern (rules above); fills params when given and matching.
bool MatchPathPattern(std::string_view pattern, std::string_view path, std::map<std::string, std::string>* params);

}  // namespace localbackend
