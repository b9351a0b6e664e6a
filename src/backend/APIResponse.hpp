#pragma once
// The backend's envelope and error records. Every answer carries {"statusCode", "success", "message"} and a
// "data" member with its payload; a failed request's body is an ErrorResponse.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/json/JsonRecord.hpp"

namespace zk {

// The envelope alone: what answers without a payload are read as.
struct APIResponse {
    std::int32_t statusCode = 0;
    bool success = false;
    std::string message;
};
ZK_JSON_RECORD(APIResponse, statusCode, success, message);

struct ErrorData {
    std::optional<std::string> error;  // the error text; absent and null are kept apart from ""
    std::string stack;                 // the server's stack text; read by nothing
};
ZK_JSON_RECORD(ErrorData, error, stack);

// The body of a failed request.
struct ErrorResponse : APIResponse {
    ErrorData data;
};
ZK_JSON_RECORD(ErrorResponse, statusCode, success, message, data);

// Empty base of a response's payload record.
struct ResponseData {};
ZK_JSON_RECORD(ResponseData);

struct Response {
    ResponseData data;
};
ZK_JSON_RECORD(Response, data);

}  // namespace zk
