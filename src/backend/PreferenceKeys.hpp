#pragma once
// The stored preferences of sign-in, sessions and Loading, declared once. The values are texts unless noted.
namespace zk::PreferenceKeys {

inline constexpr const char* Session = "session";                 // the REST session token
inline constexpr const char* RefreshToken = "refresh_token";      // renews the session
inline constexpr const char* Ws = "ws";                           // the WebSocket token
inline constexpr const char* Remember = "remember";               // bool: renew the session at start
inline constexpr const char* RememberGoogle = "remember_google";  // bool: games-services sign-in at start
inline constexpr const char* Server = "server";                   // the chosen region's room server
inline constexpr const char* Region = "region";                   // the chosen region's key
inline constexpr const char* UserId = "user_id";                  // the signed-in player's id
// The older e-mail sign-in screens' remembered login; the newer flows only ever delete them.
inline constexpr const char* Email = "email";
inline constexpr const char* Password = "password";

}  // namespace zk::PreferenceKeys
