/*
 * Keeps the routes in one list, in the order they were added, and picks the best one for a request
 * by a linear scan. Find scores a route by its pattern and method, and calls MatchPathPattern only
 * when that score would beat the best so far. Methods are upper-cased both when stored and when
 * looked up, while patterns and paths are compared byte for byte. Find hands back a copy of the
 * route, so its result stays usable after the table changes.
 */
#include "localbackend/RouteTable.hpp"

#include "localbackend/UrlEncoding.hpp"

namespace localbackend {

namespace {
// Drops one leading slash and keeps empty parts: "/a//b/" gives "a", "", "b", "", and both "" and
// "/" give one empty segment. The views point into path, which must outlive them.
std::vector<std::string_view> Segments(std::string_view path) {
    std::vector<std::string_view> out;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (true) {
        std::size_t slash = path.find('/');
        out.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

bool IsLiteral(std::string_view pattern) {
    return pattern.find(':') == std::string_view::npos && pattern.find('*') == std::string_view::npos;
}
}  // namespace

bool MatchPathPattern(std::string_view pattern, std::string_view path, std::map<std::string, std::string>* params) {
    // Compared whole, so a trailing slash counts; params is left untouched.
    if (IsLiteral(pattern)) return pattern == path;
    std::vector<std::string_view> want = Segments(pattern);
    std::vector<std::string_view> have = Segments(path);
    std::map<std::string, std::string> found;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (want[i] == "*" && i + 1 == want.size()) {
            // The rest of the path, joined back with its slashes.
            std::string rest;
            for (std::size_t j = i; j < have.size(); ++j) {
                if (j > i) rest += '/';
                rest += have[j];
            }
            found["*"] = PercentDecode(rest, false);
            if (params) *params = std::move(found);
            return true;
        }
        if (i >= have.size()) return false;
        if (!want[i].empty() && want[i].front() == ':') {
            if (have[i].empty()) return false;
            found[std::string(want[i].substr(1))] = PercentDecode(have[i], false);
        } else if (want[i] != have[i]) {
            return false;
        }
    }
    if (want.size() != have.size()) return false;
    if (params) *params = std::move(found);
    return true;
}

void RouteTable::Add(std::string method, std::string pattern, Handler handler, RouteOptions options) {
    method = ToUpper(method);
    // Replacing in place keeps the route's position, and with it its rank among equal scores.
    for (Route& route : m_Routes) {
        if (route.method == method && route.pattern == pattern) {
            route.handler = std::move(handler);
            route.options = std::move(options);
            return;
        }
    }
    m_Routes.push_back(Route{std::move(method), std::move(pattern), std::move(handler), std::move(options)});
}

void RouteTable::Add(std::string method, std::string pattern, Response response, RouteOptions options) {
    Add(std::move(method), std::move(pattern),
        Handler([response = std::move(response)](const Request&) { return response; }), std::move(options));
}

bool RouteTable::Remove(std::string_view method, std::string_view pattern) {
    std::string upper = ToUpper(method);
    for (auto it = m_Routes.begin(); it != m_Routes.end(); ++it) {
        if (it->method == upper && it->pattern == pattern) {
            m_Routes.erase(it);
            return true;
        }
    }
    return false;
}

std::optional<RouteTable::Match> RouteTable::Find(std::string_view method, std::string_view path) const {
    std::string upper = ToUpper(method);
    const Route* best = nullptr;
    int bestScore = -1;
    std::map<std::string, std::string> bestParams;
    for (const Route& route : m_Routes) {
        bool exactMethod = route.method == upper;
        if (!exactMethod && route.method != "*") continue;
        // Literal with exact method scores 3, literal with "*" 2, parameters with exact method 1,
        // parameters with "*" 0.
        int score = (IsLiteral(route.pattern) ? 2 : 0) + (exactMethod ? 1 : 0);
        // An equal score is skipped, so the earlier route stays; starting at -1 lets a score of 0
        // win.
        if (score <= bestScore) continue;
        std::map<std::string, std::string> params;
        if (!MatchPathPattern(route.pattern, path, &params)) continue;
        best = &route;
        bestScore = score;
        bestParams = std::move(params);
    }
    if (!best) return std::nullopt;
    return Match{*best, std::move(bestParams)};
}

}  // namespace localbackend
