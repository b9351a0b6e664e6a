#pragma once
// How the REST client's requests fail: HttpException for an error answer with a JSON error body,
// RequestFailed for a failure without a body (no connection, a time-out, an empty error answer), and
// MalformedAnswer when a repository cannot turn a success answer into its result.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace zk {

class HttpException : public std::runtime_error {
public:
    // message: the body's "message"; error: its data.error (none when unset); statusCode: its "statusCode".
    HttpException(const std::string& message, std::optional<std::string> error, std::int32_t statusCode)
        : std::runtime_error(message), m_Error(std::move(error)), m_StatusCode(statusCode) {}

    // The error text, or "null error registered" when it is unset.
    [[nodiscard]] std::string Error() const { return m_Error.value_or("null error registered"); }
    // The error body's statusCode (0 when the body had none), not the HTTP status line.
    [[nodiscard]] std::int32_t StatusCode() const { return m_StatusCode; }

private:
    std::optional<std::string> m_Error;
    std::int32_t m_StatusCode;
};

// A request that failed with nothing to read: no connection, a refused certificate, an empty error answer.
class RequestFailed : public std::runtime_error {
public:
    RequestFailed(const std::string& what, long responseCode)
        : std::runtime_error(what), m_ResponseCode(responseCode) {}

    // The HTTP status of the answer, 0 when none came.
    [[nodiscard]] long ResponseCode() const { return m_ResponseCode; }

private:
    long m_ResponseCode;
};

// A success answer that reads but lacks what its result needs (a missing record, an empty list where a first
// element is needed, a number that does not parse).
class MalformedAnswer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zk
