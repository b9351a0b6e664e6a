#pragma once
// Removes credentials from free text before it leaves the client in a diagnostic event: the values of
// session, WebSocket and refresh tokens and passwords, whether the text quotes a JSON answer
// ("session":"..."), a form or cookie (password=...; session=...) or a log line (token: ...).
#include <string>
#include <string_view>

namespace zk {

// What a redacted value reads as.
inline constexpr std::string_view kRedacted = "[redacted]";

// `text` with the value after each secret name replaced by kRedacted. A secret name is one of "session",
// "session_token", "sessionToken", "ws", "wsToken", "refreshToken", "refresh_token", "password" and "token"
// (any case) as a whole word, optionally quoted, followed by ':' or '='. A quoted value is replaced up to its
// closing quote (escapes respected); a bare one up to white space or one of & ; , } ] " '. null, true and
// false are left as they are.
[[nodiscard]] std::string RedactSecrets(std::string_view text);

}  // namespace zk
