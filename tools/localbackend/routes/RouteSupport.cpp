/*
 * Turns request text into checked values and failed checks into error answers. The helpers throw a
 * RouteError as soon as a check fails, and the Guarded wrapper around a handler turns it into the
 * error envelope, so route code needs no error branches. The number helpers are layered: a lookup
 * finds the text, ParseInt converts it, and the non-negative variants then check the sign. Require
 * does the same job for refusals reported by the game state. Nothing here keeps state of its own.
 */
#include "localbackend/routes/RouteSupport.hpp"

#include <charconv>

namespace localbackend {

// Builds the exception without throwing it: the caller must write throw, or the check has no
// effect.
RouteError BadRequest(const std::string& error) { return RouteError(400, "Bad Request", error); }
RouteError NotFound(const std::string& error) { return RouteError(404, "Not Found", error); }

// The wrapper owns the handler it is given. Catching the error undoes nothing the handler did
// before the throw, so a handler should finish its checks before it changes anything, or change
// things inside a transaction.
Handler Guarded(std::function<Response(const Request&)> handler) {
    return [handler = std::move(handler)](const Request& request) {
        try {
            return handler(request);
        } catch (const RouteError& refused) {
            return ErrorResponse(refused.Status(), refused.Message(), refused.what());
        }
    };
}

// The result refers to the string inside request.form, so it is valid only while the request
// lives; copy it before keeping it longer.
const std::string& RequireField(const Request& request, std::string_view name) {
    auto it = request.form.find(std::string(name));
    if (it != request.form.end()) return it->second;
    // Tells apart two causes of a missing field. The type is lowered and searched rather than
    // compared, so "Application/X-WWW-Form-Urlencoded; charset=utf-8" still counts as a form. An
    // empty body is reported as a missing field whatever its type.
    const std::string type = ToLower(request.Header("content-type"));
    if (!request.body.empty() && type.find("application/x-www-form-urlencoded") == std::string::npos)
        throw BadRequest("the body is not application/x-www-form-urlencoded");
    throw BadRequest("missing form field \"" + std::string(name) + "\"");
}

const std::string& RequireText(const Request& request, std::string_view name) {
    const std::string& value = RequireField(request, name);
    // White space is only tested for, not removed: "  " is refused, while " a " passes and is
    // returned with its spaces.
    if (value.find_first_not_of(" \t\r\n") == std::string::npos)
        throw BadRequest("form field \"" + std::string(name) + "\" is empty");
    return value;
}

namespace {

int ParseInt(const std::string& text, std::string_view name) {
    int value = 0;
    // from_chars skips no white space and takes no plus sign. "-5" gives -5, "12x" stops at the x
    // and fails the end check, and "2147483648" fails as out of range for a 32-bit int.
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
    // Just these two spellings of each value count; "TRUE" or "1" ends in the 400 below.
    if (value == "True" || value == "true") return true;
    if (value == "False" || value == "false") return false;
    throw BadRequest("form field \"" + std::string(name) + "\" must be True or False, got \"" + value + "\"");
}

// Accepts 0 to 2147483647. "-1" is a valid integer, so it passes the parser and is refused here
// with a message of its own.
int RequireNonNegativeField(const Request& request, std::string_view name) {
    const int value = RequireIntField(request, name);
    if (value < 0) throw BadRequest(std::string(name) + " must not be negative, got " + std::to_string(value));
    return value;
}

int RequireNonNegativeParam(const Request& request, const std::string& name) {
    const int value = RequireIntParam(request, name);
    if (value < 0) throw BadRequest(name + " must not be negative, got " + std::to_string(value));
    return value;
}

// Returns only for None, so code after the call may use the result that came with the refusal.
// Call it before reading that result.
void Require(GameRefusal refusal, const std::string& subject) {
    // The subject starts or ends a sentence: "level 11" with AlreadyClaimed gives "level 11 is
    // claimed already", and an empty one gives "it is claimed already".
    const std::string what = subject.empty() ? "it" : subject;
    switch (refusal) {
        case GameRefusal::None:
            return;
        case GameRefusal::UnknownUser:
            throw RouteError(401, "Unauthorized", "the account no longer exists");
        case GameRefusal::UnknownSeason:
            throw NotFound("no battle pass for that season");
        case GameRefusal::UnknownItem:
            throw NotFound("unknown " + what);
        case GameRefusal::NotOwned:
            throw NotFound("the account owns no " + what);
        case GameRefusal::FreeTrack:
            throw BadRequest("the FREE track is not sold");
        case GameRefusal::AlreadyBought:
            throw RouteError(409, "Conflict", "the track is bought already");
        case GameRefusal::NotEnoughGems:
            throw BadRequest("not enough gems");
        case GameRefusal::NotEnoughTokens:
            throw BadRequest("not enough tokens");
        case GameRefusal::MaxLevel:
            throw BadRequest("every battle-pass level is reached");
        case GameRefusal::NotBought:
            throw BadRequest("the track is not bought");
        case GameRefusal::Locked:
            throw BadRequest("the step is above the player's points");
        case GameRefusal::NoPrize:
            throw BadRequest(what + " has no prize");
        case GameRefusal::AlreadyClaimed:
            throw RouteError(409, "Conflict", what + " is claimed already");
        case GameRefusal::NotReached:
            throw BadRequest(what + " is not reached yet");
        case GameRefusal::NotCompleted:
            throw BadRequest(what + " is not completed");
        case GameRefusal::OutOfStock:
            throw RouteError(409, "Conflict", what + " is out of stock");
        case GameRefusal::StoreProduct:
            throw BadRequest(what + " is paid with money: only a store's receipt buys it");
        case GameRefusal::ForeignReceipt:
            throw RouteError(403, "Forbidden", "the receipt names another player");
        case GameRefusal::NoTickets:
            throw BadRequest("no roulette ticket left");
        case GameRefusal::UnknownSignature:
            throw NotFound("unknown advert signature");
        case GameRefusal::ForeignSignature:
            throw RouteError(403, "Forbidden", "the advert signature was issued to another player");
        case GameRefusal::SignatureUsed:
            throw RouteError(409, "Conflict", "the advert signature is spent already");
        case GameRefusal::InLeague:
            throw RouteError(409, "Conflict", "the player is in a league already");
        case GameRefusal::NotInLeague:
            throw RouteError(403, "Forbidden", "the player is not in " + what);
        case GameRefusal::LeagueRunning:
            throw BadRequest(what + " has not ended");
        case GameRefusal::LeagueEnded:
            throw BadRequest(what + " has ended");
        case GameRefusal::InvalidStep:
            throw BadRequest("the onboarding step must be 0 to 99");
    }
    // The switch has no default, which lets compilers warn when a new refusal lacks a case. A
    // value that still gets here is answered as a server error instead of passing as success.
    throw RouteError(500, "Internal Server Error", "unhandled refusal");
}

std::string AbsoluteUrl(const Request& request, const std::string& path) {
    std::string host = request.Header("host");
    if (host.empty()) host = "127.0.0.1";
    return std::string(request.secure ? "https://" : "http://") + host + path;
}

// Calling this before reading any field makes a signed-out request get 401 rather than a 400 about
// its form.
std::string RequireSession(const Request& request, const GameState& state) {
    const std::string token = request.Cookie("session");
    if (token.empty()) throw RouteError(401, "Unauthorized", "no session cookie");
    std::optional<std::string> user = state.SessionUser(token);
    if (!user) throw RouteError(401, "Unauthorized", "the session is unknown or has expired");
    return *user;
}

// The payload is an empty object, {}, not null, which a default-constructed json value would be.
Response EmptyResponse(std::string_view message) { return EnvelopeResponse(nlohmann::json::object(), 200, message); }

}  // namespace localbackend
