#pragma once
// The backend's JSON envelope, shared by every stateful route: {"statusCode", "success", "message", "data"}.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "localbackend/Response.hpp"

namespace localbackend {

// The envelope text around data.
std::string Envelope(const nlohmann::json& data, int statusCode = 200, bool success = true,
                     std::string_view message = "");
// A failed answer's body: the envelope with success false and data {"error", "stack"}.
std::string ErrorEnvelope(int statusCode, std::string_view message, std::string_view error = "");

// Responses whose HTTP status is the envelope's statusCode.
Response EnvelopeResponse(const nlohmann::json& data, int statusCode = 200, std::string_view message = "");
Response ErrorResponse(int statusCode, std::string_view message, std::string_view error = "");

}  // namespace localbackend
