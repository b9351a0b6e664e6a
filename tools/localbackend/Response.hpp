#pragma once
// What a route answers: status, body and headers. Tests write {200, body}.
#include <string>
#include <utility>
#include <vector>

namespace localbackend {

struct Response {
    static constexpr const char* kJson = "application/json; charset=utf-8";

    Response() = default;
    Response(int statusCode, std::string bodyText, std::string type = kJson,
             std::vector<std::pair<std::string, std::string>> extraHeaders = {})
        : status(statusCode),
          body(std::move(bodyText)),
          contentType(std::move(type)),
          headers(std::move(extraHeaders)) {}

    int status = 200;
    std::string body;
    std::string contentType = kJson;
    // Extra fields, sent in order (repeats allowed, e.g. several Set-Cookie). A "Content-Type" here
    // replaces contentType; Content-Length and Connection are always the server's.
    std::vector<std::pair<std::string, std::string>> headers;

    static Response Json(int status, std::string body) { return Response{status, std::move(body)}; }
    static Response Text(int status, std::string body, std::string contentType = "text/plain; charset=utf-8") {
        return Response{status, std::move(body), std::move(contentType)};
    }
    // The page a proxy in front of the backend shows when the backend is down (the HtmlError502 fault).
    static Response BadGatewayPage();
};

}  // namespace localbackend
