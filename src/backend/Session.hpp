#pragma once
// The account records: the session the backend hands out, the e-mail sign-in and sign-up requests, their
// failures, and the session answer of the "/auth/" endpoints.
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "backend/APIResponse.hpp"
#include "engine/json/JsonRecord.hpp"
#include "framework/Params.hpp"

namespace zk {

// One signed-in session; never changed once built.
class Session : public Params {
public:
    Session(std::string value, std::string ws, std::string refresh, bool newUser)
        : m_Value(std::move(value)), m_Ws(std::move(ws)), m_Refresh(std::move(refresh)), m_New(newUser) {}

    // The session token: the REST cookie is "session=" + it.
    [[nodiscard]] const std::string& Value() const { return m_Value; }
    // The WebSocket token, sent with the channel's "/connect" (stored as "ws").
    [[nodiscard]] const std::string& Ws() const { return m_Ws; }
    // Exchanged for a new session by "/auth/signin/refresh".
    [[nodiscard]] const std::string& Refresh() const { return m_Refresh; }
    // The account was made by this sign-in (games-services sign-in only).
    [[nodiscard]] bool NewUser() const { return m_New; }

private:
    std::string m_Value;
    std::string m_Ws;
    std::string m_Refresh;
    bool m_New;
};

// An e-mail sign-in request. The password is held in memory only until the sign-in request has been sent:
// the repository then forgets it (ForgetPassword), so the record kept under "authentication" carries none.
class Authentication : public Params {
public:
    Authentication(std::optional<std::string> email, std::optional<std::string> password, std::string founderId,
                   bool remember)
        : m_Email(std::move(email)),
          m_Password(std::move(password)),
          m_FounderId(std::move(founderId)),
          m_Remember(remember) {}
    Authentication(std::optional<std::string> email, std::optional<std::string> password, bool remember)
        : Authentication(std::move(email), std::move(password), std::string(), remember) {}

    // None is a missing value (reported before anything is sent).
    [[nodiscard]] const std::optional<std::string>& Email() const { return m_Email; }
    [[nodiscard]] const std::optional<std::string>& Password() const { return m_Password; }
    // Not sent by the repository.
    [[nodiscard]] const std::string& FounderId() const { return m_FounderId; }
    [[nodiscard]] bool Remember() const { return m_Remember; }

    // Drops the typed password (Password() reads none from then on).
    void ForgetPassword() { m_Password.reset(); }

private:
    std::optional<std::string> m_Email;
    std::optional<std::string> m_Password;
    std::string m_FounderId;
    bool m_Remember;
};

// The two passwords of a registration differ (the comparing constructor).
class PasswordNotMatch : public std::runtime_error {
public:
    PasswordNotMatch() : std::runtime_error("[accounts] the passwords do not match") {}
};

// A sign-up request.
class Registration : public Params {
public:
    // The comparing form: throws PasswordNotMatch when the two passwords differ (exactly).
    Registration(std::string userId, std::string email, std::string password, std::string repeatPassword,
                 std::string nickname);
    // The form's record: no user id, the passwords not compared.
    Registration(std::string email, std::string password, std::string repeatPassword, std::string nickname);

    // The e-mail domain of Guest() records: a domain the backend's operator controls.
    static inline std::string guestMailDomain = "guest.zentrik.game";

    // A throw-away guest: a new GUID as the user id (the e-mail is it "@" guestMailDomain), another new GUID
    // as the password (never derived from the user id), "guest" + 1000..9998 as the nickname.
    static Registration Guest();

    [[nodiscard]] const std::string& UserId() const { return m_UserId; }
    [[nodiscard]] const std::string& Email() const { return m_Email; }
    [[nodiscard]] const std::string& Password() const { return m_Password; }
    [[nodiscard]] const std::string& RepeatPassword() const { return m_RepeatPassword; }
    [[nodiscard]] const std::string& Nickname() const { return m_Nickname; }

private:
    std::string m_UserId;
    std::string m_Email;
    std::string m_Password;
    std::string m_RepeatPassword;
    std::string m_Nickname;
};

// The e-mail sign-in was refused (status 401).
class InvalidCredentials : public std::runtime_error {
public:
    InvalidCredentials() : std::runtime_error("[accounts] invalid credentials") {}
};

// The account is banned (status 402); Message() is the backend's error text.
class UserBanned : public std::runtime_error {
public:
    explicit UserBanned(std::string message)
        : std::runtime_error("[accounts] banned: " + message), m_Message(std::move(message)) {}
    [[nodiscard]] const std::string& Message() const { return m_Message; }

private:
    std::string m_Message;
};

// data of the session answers. The three tokens keep absent apart from empty: a sign-in answer that lacks
// one is reported.
struct SessionHttpResponseData {
    std::optional<std::string> session;
    std::optional<std::string> wsToken;
    std::optional<std::string> refreshToken;
    bool newUser = false;
};
ZK_JSON_RECORD(SessionHttpResponseData, session, wsToken, refreshToken, newUser);

struct SessionHttpResponse : APIResponse {
    std::optional<SessionHttpResponseData> data;
};
ZK_JSON_RECORD(SessionHttpResponse, statusCode, success, message, data);

}  // namespace zk
