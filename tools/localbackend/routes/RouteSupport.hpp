#pragma once
// What the stateful routes share: refusals as error envelopes, form fields, the session cookie. Internal to
// routes/.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/json/JsonRecord.hpp"
#include "localbackend/Envelope.hpp"
#include "localbackend/RouteTable.hpp"
#include "localbackend/state/GameState.hpp"

namespace localbackend {

// Thrown inside a guarded handler; answered with the error envelope (data {"error", "stack"}).
class RouteError : public std::runtime_error {
public:
    RouteError(int status, std::string message, const std::string& error)
        : std::runtime_error(error), m_Status(status), m_Message(std::move(message)) {}
    int Status() const { return m_Status; }
    const std::string& Message() const { return m_Message; }

private:
    int m_Status;
    std::string m_Message;
};

RouteError BadRequest(const std::string& error);
RouteError NotFound(const std::string& error);

// Answers a RouteError with its error envelope; any other exception is the server's (500).
Handler Guarded(std::function<Response(const Request&)> handler);

// A form field that must be present (it may be empty); 400 when missing.
const std::string& RequireField(const Request& request, std::string_view name);
// The same, and not empty (after white space is trimmed).
const std::string& RequireText(const Request& request, std::string_view name);
// A path parameter holding a decimal 32-bit integer; 400 otherwise.
int RequireIntParam(const Request& request, const std::string& name);
// A form field holding a decimal 32-bit integer; 400 otherwise.
int RequireIntField(const Request& request, std::string_view name);
// A form field holding "True" or "False" (also "true" and "false"); 400 otherwise.
bool RequireBoolField(const Request& request, std::string_view name);

// The address of a path on this backend, as the client reached it (its "host" header, else 127.0.0.1).
std::string AbsoluteUrl(const Request& request, const std::string& path);

// A decimal 32-bit integer field that must not be negative (an id, an index, a step, a page); 400 otherwise.
int RequireNonNegativeField(const Request& request, std::string_view name);
int RequireNonNegativeParam(const Request& request, const std::string& name);

// A refused claim, purchase or change as its error envelope: 401 for a gone account, 403 for another player's
// receipt or signature, 404 for an unknown id or a box not owned, 409 for what was done already (a claim, a
// purchase of a track, a spent signature, a second league, an empty stock), 400 for the rest. `subject` names
// what was asked for ("level 11", "box 7").
void Require(GameRefusal refusal, const std::string& subject = "");

// The signed-in user of the request's "session" cookie; 401 when the cookie is missing, unknown or expired.
std::string RequireSession(const Request& request, const GameState& state);

// The envelope around a record of the JSON layer.
template <class T>
Response RecordResponse(const T& record, std::string_view message = "") {
    return EnvelopeResponse(engine::json::WriteRecord(record), 200, message);
}
// The envelope without a payload, for the answers the client reads as a bare envelope.
Response EmptyResponse(std::string_view message = "");

}  // namespace localbackend
