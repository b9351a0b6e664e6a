#include "localbackend/Envelope.hpp"

namespace localbackend {

std::string Envelope(const nlohmann::json& data, int statusCode, bool success, std::string_view message) {
    // Written by hand to keep the members in the backend's order. Invalid UTF-8 from a handler is
    // replaced rather than thrown out of a server thread.
    auto dump = [](const nlohmann::json& value) {
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    return "{\"statusCode\":" + std::to_string(statusCode) + ",\"success\":" + (success ? "true" : "false") +
           ",\"message\":" + dump(nlohmann::json(std::string(message))) + ",\"data\":" + dump(data) + "}";
}

std::string ErrorEnvelope(int statusCode, std::string_view message, std::string_view error) {
    return Envelope(nlohmann::json{{"error", std::string(error)}, {"stack", ""}}, statusCode, false, message);
}

Response EnvelopeResponse(const nlohmann::json& data, int statusCode, std::string_view message) {
    return Response::Json(statusCode, Envelope(data, statusCode, statusCode < 400, message));
}

Response ErrorResponse(int statusCode, std::string_view message, std::string_view error) {
    return Response::Json(statusCode, ErrorEnvelope(statusCode, message, error));
}

}  // namespace localbackend
