#pragma once
// What the local backend received: one HTTP request (or WebSocket upgrade) as the tests read it back.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace localbackend {

// One id per accepted TCP connection; a WebSocket keeps the id of the connection that upgraded.
using ConnectionId = std::uint64_t;

// Header fields in arrival order, looked up without regard to case ("cookie" finds "Cookie").
class Headers {
public:
    void Add(std::string name, std::string value);
    // The first value of the field, or an empty text when it is missing.
    std::string Get(std::string_view name) const;
    std::optional<std::string> Find(std::string_view name) const;
    std::vector<std::string> GetAll(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name).has_value(); }
    const std::vector<std::pair<std::string, std::string>>& All() const { return m_Fields; }
    std::size_t Size() const { return m_Fields.size(); }

private:
    std::vector<std::pair<std::string, std::string>> m_Fields;
};

struct Request {
    std::string method;                              // as sent: "GET", "POST"
    std::string target;                              // path and query as sent: "/heroes/all?page=2"
    std::string path;                                // target up to '?', not decoded
    std::string query;                               // after '?', not decoded; empty when none
    std::map<std::string, std::string> queryParams;  // query decoded like a form
    Headers headers;
    std::string body;                           // raw body text, whatever its type
    std::map<std::string, std::string> form;    // decoded when Content-Type is application/x-www-form-urlencoded
    std::map<std::string, std::string> params;  // ":name" segments of the matched route, decoded
    bool secure = false;                        // arrived on the HTTPS listener
    bool tlsResumed = false;                    // on HTTPS: the handshake resumed an earlier TLS session
    std::string remoteAddress;                  // the client's IP address ("127.0.0.1")
    bool upgrade = false;                       // a WebSocket upgrade request
    ConnectionId connection = 0;
    unsigned version = 11;  // 10 or 11

    std::string Header(std::string_view name) const { return headers.Get(name); }
    // The value of one cookie of the "cookie" header ("session" in "a=1; session=xyz"); empty when absent.
    std::string Cookie(std::string_view name) const;
};

// ASCII lower case, for header names and methods.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace localbackend
