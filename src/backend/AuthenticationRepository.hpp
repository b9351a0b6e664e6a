#pragma once
// The account side of the backend client: the "/auth/" endpoints behind an abstract repository, and the
// one-operation use cases through which the sign-in, automatic sign-in, invalid-session and account screens
// reach it. What is stored on the device after a sign-in is the callers' affair.
//
//   std::shared_ptr<Session> session = co_await authenticator->Execute(authentication);
//
// Failures reach the caller through the task: InvalidCredentials (401) and UserBanned (402) for the e-mail
// sign-in, otherwise the request's own failure untouched (HttpException, RequestFailed, JsonReadError), and
// MalformedAnswer for a session answer without data. No "/auth/" request raises APIRequest::OnInvalidSession.
#include <memory>
#include <string>

#include "backend/APIRequest.hpp"
#include "backend/Session.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"

namespace zk {

// A scene component, not a Core.
class AuthenticationRepository : public engine::Behaviour {
public:
    virtual engine::Task<std::shared_ptr<Session>> Authenticate(std::shared_ptr<Authentication> authentication) = 0;
    virtual engine::Task<void> Register(std::shared_ptr<Registration> registration) = 0;
    virtual engine::Task<std::shared_ptr<Session>> GoogleAuthenticate(std::string code, std::string nickname) = 0;
    virtual engine::Task<std::shared_ptr<Session>> RefreshSession(std::string refreshToken) = 0;
    virtual engine::Task<void> GoogleRegister(std::string code) = 0;
    virtual engine::Task<void> Finish(std::shared_ptr<Registration> registration) = 0;
    virtual engine::Task<std::shared_ptr<Session>> Guest() = 0;
    virtual engine::Task<void> Delete() = 0;
};

class APIAuthenticationRepository : public AuthenticationRepository {
public:
    // The scene's REST client, set by the designers.
    engine::Ref<APIRequest> _request;

    // POST "/auth/signin" with "email" and "password". A missing record, e-mail or password is reported as a
    // diagnostic event and fails without a request. Once the request is sent the typed password is forgotten,
    // in the record and in the one kept under "authentication". 401 fails with InvalidCredentials, 402 with
    // UserBanned; an answer without a token is reported and gives an empty token.
    engine::Task<std::shared_ptr<Session>> Authenticate(std::shared_ptr<Authentication> authentication) override;
    // POST "/auth/signup/" (trailing slash) with "email", "password", "nickname".
    engine::Task<void> Register(std::shared_ptr<Registration> registration) override;
    // POST "/auth/signin/google" with "token" and "nickname"; NewUser() as the answer says.
    engine::Task<std::shared_ptr<Session>> GoogleAuthenticate(std::string code, std::string nickname) override;
    // POST "/auth/signin/refresh" with "refreshToken".
    engine::Task<std::shared_ptr<Session>> RefreshSession(std::string refreshToken) override;
    // POST "/auth/signup/google" with "token".
    engine::Task<void> GoogleRegister(std::string code) override;
    // POST "/auth/signup/finish-initial" with "email", "password", "nickname": the signed-in guest becomes an
    // e-mail account.
    engine::Task<void> Finish(std::shared_ptr<Registration> registration) override;
    // POST "/auth/signup/guest" with an empty form.
    engine::Task<std::shared_ptr<Session>> Guest() override;
    // POST "/auth/signup/delete" with an empty form: deletes the signed-in account. A failure reaches the
    // caller, so nobody signs out as if the account were gone when it is not.
    engine::Task<void> Delete() override;

private:
    // POSTs the form and builds the session of the answer's data (MalformedAnswer without data).
    static engine::Task<std::shared_ptr<Session>> SessionOf(engine::Ref<APIRequest> request, std::string path,
                                                            engine::WebForm form, bool readNewUser);
};

// Base of the use cases: the designer-set repository. Each Execute forwards to one operation and hands back
// its task; a missing repository fails it with UnsetReference.
class AuthenticationUseCase : public Service {
public:
    engine::Ref<AuthenticationRepository> m_AuthenticationRepository;
};

class UserAuthenticator : public AuthenticationUseCase {
public:
    engine::Task<std::shared_ptr<Session>> Execute(std::shared_ptr<Authentication> authentication);
};

class UserRegistrar : public AuthenticationUseCase {
public:
    engine::Task<void> Execute(std::shared_ptr<Registration> registration);
};

class FinishGuestRegistrar : public AuthenticationUseCase {
public:
    engine::Task<void> Execute(std::shared_ptr<Registration> registration);
};

class GuestRegistrar : public AuthenticationUseCase {
public:
    engine::Task<std::shared_ptr<Session>> Execute();
};

class GoogleRegistrar : public AuthenticationUseCase {
public:
    engine::Task<std::shared_ptr<Session>> Execute(std::string code, std::string nickname);
};

class SessionRefresher : public AuthenticationUseCase {
public:
    engine::Task<std::shared_ptr<Session>> Execute(std::string refreshToken);
};

class UserDeleter : public AuthenticationUseCase {
public:
    engine::Task<void> Execute();
};

}  // namespace zk
