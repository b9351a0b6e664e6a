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

int RequireIntParam(const Request& request, const std::string& name) {
    auto it = request.params.find(name);
    if (it == request.params.end()) throw BadRequest("missing path parameter " + name);
    const std::string& text = it->second;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw BadRequest(name + " must be a decimal integer, got \"" + text + "\"");
    return value;
}

std::string RequireSession(const Request& request, const GameState& state) {
    const std::string token = request.Cookie("session");
    if (token.empty()) throw RouteError(401, "Unauthorized", "no session cookie");
    std::optional<std::string> user = state.SessionUser(token);
    if (!user) throw RouteError(401, "Unauthorized", "the session is unknown or has expired");
    return *user;
}

Response EmptyResponse(std::string_view message) {
    return EnvelopeResponse(nlohmann::json::object(), 200, message);
}

}  // namespace localbackend
