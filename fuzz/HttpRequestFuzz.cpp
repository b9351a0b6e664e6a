// Feeds arbitrary bytes to the local backend's request side as a client would send them: Beast's request
// parser with the backend's limits, the request as the handlers see it (target, query, headers, the form of
// a form-encoded body, cookies), the route table's pattern matching, and the form and cookie parsers on the
// raw bytes too. A crash, a leak, undefined behaviour or a form that does not survive an encode and a parse
// again is a finding.
#include <boost/asio/buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "localbackend/HttpSession.hpp"
#include "localbackend/Request.hpp"
#include "localbackend/RouteTable.hpp"
#include "localbackend/UrlEncoding.hpp"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;

// A form's fields come back from their own encoding unchanged.
void CheckFormRoundTrip(const std::map<std::string, std::string>& form) {
    if (localbackend::ParseForm(localbackend::EncodeForm(form)) != form) std::abort();
}

const localbackend::RouteTable& Routes() {
    static const localbackend::RouteTable table = [] {
        localbackend::RouteTable routes;
        for (const char* pattern : {"/auth/signin", "/auth/signup/", "/battle-pass/info/:season/:type",
                                    "/static/flags/:file", "/heroes/*", "/"})
            routes.Add("POST", pattern, localbackend::Response{200, "{}"});
        routes.Add("*", "/profile/:id", localbackend::Response{200, "{}"});
        return routes;
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The raw bytes as a form body and as a cookie header.
    CheckFormRoundTrip(localbackend::ParseForm(bytes));
    localbackend::Request cookies;
    cookies.headers.Add("Cookie", std::string(bytes));
    static_cast<void>(cookies.Cookie("session"));

    // The bytes as a request on the wire, parsed as the backend's sessions parse them.
    http::request_parser<http::string_body> parser;
    parser.body_limit(64 * 1024);
    parser.header_limit(16 * 1024);
    parser.eager(true);
    beast::error_code ec;
    std::size_t used = 0;
    while (used < size && !ec && !parser.is_done()) {
        std::size_t n = parser.put(boost::asio::buffer(data + used, size - used), ec);
        if (n == 0 && !ec) break;  // needs more than there is
        used += n;
    }
    if (!ec && !parser.is_done() && parser.need_eof()) parser.put_eof(ec);
    if (ec || !parser.is_done()) return 0;

    localbackend::Request request = localbackend::MakeRequest(parser.get(), 1, false);
    CheckFormRoundTrip(request.form);
    CheckFormRoundTrip(request.queryParams);
    static_cast<void>(request.Cookie("session"));
    static_cast<void>(request.Header("content-type"));
    if (auto match = Routes().Find(request.method, request.path)) {
        for (const auto& [name, value] : match->params)
            if (name.empty()) std::abort();
    }
    return 0;
}
