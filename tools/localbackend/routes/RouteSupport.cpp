#include "localbackend/routes/RouteSupport.hpp"

#include <charconv>

namespace localbackend {

RouteError BadRequest(const std::string& error) { return RouteError(400, "Bad Request", error); }
RouteError NotFound(const std::string& error) { return RouteError(404, "Not Found", error); }

Handler Guarded(std::function<Response(const Request&)> handler) {
    return [handler = std::move(handler)](const Request& request) {
        try {
            return handler(request);
        } catch (const RouteError& refused) {
            return ErrorResponse(refused.Status(), refused.Message(), refused.what());
        }
    };
}

const std::string& RequireField(const Request& request, std::string_view name) {
    auto it = request.form.find(std::string(name));
    if (it != request.form.end()) return it->second;
    const std::string type = ToLower(request.Header("content-type"));
    if (!request.body.empty() && type.find("application/x-www-form-urlencoded") == std::string::npos)
        throw BadRequest("the body is not application/x-www-form-urlencoded");
    throw BadRequest("missing form field \"" + std::string(name) + "\"");
}

const std::string& RequireText(const Request& request, std::string_view name) {
    const std::string& value = RequireField(request, name);
    if (value.find_first_not_of(" \t\r\n") == std::string::npos)
        throw BadRequest("form field \"" + std::string(name) + "\" is empty");
    return value;
}

namespace {

int ParseInt(const std::string& text, std::string_view name) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw BadRequest(std::string(name) + " must be a decimal integer, got \"" + text + "\"");
    return value;
}

}  // namespace

int RequireIntParam(const Request& request, const std::string& name) {
    auto it = request.params.find(name);
    if (it == request.params.end()) throw BadRequest("missing path parameter " + name);
    return ParseInt(it->second, name);
}

int RequireIntField(const Request& request, std::string_view name) {
    return ParseInt(RequireField(request, name), name);
}

bool RequireBoolField(const Request& request, std::string_view name) {
    const std::string& value = RequireField(request, name);
    if (value == "True" || value == "true") return true;
    if (value == "False" || value == "false") return false;
    throw BadRequest("form field \"" + std::string(name) + "\" must be True or False, got \"" + value + "\"");
}

std::string AbsoluteUrl(const Request& request, const std::string& path) {
    std::string host = request.Header("host");
    if (host.empty()) host = "127.0.0.1";
    return std::string(request.secure ? "https://" : "http://") + host + path;
}

std::string RequireSession(const Request& request, const GameState& state) {
    const std::string token = request.Cookie("session");
    if (token.empty()) throw RouteError(401, "Unauthorized", "no session cookie");
    std::optional<std::string> user = state.SessionUser(token);
    if (!user) throw RouteError(401, "Unauthorized", "the session is unknown or has expired");
    return *user;
}

Response EmptyResponse(std::string_view message) { return EnvelopeResponse(nlohmann::json::object(), 200, message); }

}  // namespace localbackend
