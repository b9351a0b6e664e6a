/*
 * Carries the account operations to the backend as POST requests through APIRequest. The use cases
 * at the end hand their arguments through ForwardTo to an AuthenticationRepository, whose API
 * implementation fills a form, posts it and awaits the answer. Sign-in, Google, refresh and guest
 * turn the returned tokens into a Session; the others discard the envelope, so their failures
 * arrive as exceptions. Authenticate has a longer path of its own, with reported events and two
 * dedicated exceptions, while the other session operations share SessionOf.
 */
#include "backend/AuthenticationRepository.hpp"

#include <stdexcept>
#include <utility>

#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"

namespace zk {

namespace {

constexpr const char* kRequestField = "APIAuthenticationRepository._request";
// Both codes are compared with the statusCode that HttpException takes from the error body.
constexpr int kUnauthorized = 401;
constexpr int kBanned = 402;

// Builds the fields that Register and Finish have in common. A null record throws while the
// arguments of Post are still being evaluated, so no request goes out; `operation` serves the
// exception text alone.
engine::WebForm RegistrationForm(const std::shared_ptr<Registration>& registration, const char* operation) {
    if (!registration) throw std::invalid_argument(std::string("[accounts] ") + operation + " was given no record");
    engine::WebForm form;
    form.AddField("email", registration->Email());
    form.AddField("password", registration->Password());
    form.AddField("nickname", registration->Nickname());
    return form;
}

// The sign-in request carries its own copy of the password: the records need it no longer.
void ForgetTypedPassword(Authentication& authentication) {
    authentication.ForgetPassword();
    if (std::shared_ptr<Authentication> kept =
            SharedData<Authentication>::Instance().GetStored(SharedDataKeys::Authentication))
        kept->ForgetPassword();
}

// A token the sign-in answer lacks is reported and read as empty.
std::string Token(const std::optional<std::string>& token, const char* event, const char* description) {
    if (!token) ServerEventDispatcher::Send(event, description);
    return token.value_or(std::string());
}

}  // namespace

// The operations use nothing of the component past their first await: it may be destroyed meanwhile.

engine::Task<std::shared_ptr<Session>> APIAuthenticationRepository::Authenticate(
    std::shared_ptr<Authentication> authentication) {
    if (!authentication) {
        ServerEventDispatcher::Send("authentication_object_null",
                                    "m_Authentication object on line 57 APIAuthenticationRepository is null");
        throw std::invalid_argument("[accounts] Authenticate was given no record");
    }
    // Both gaps are looked up before anything is thrown, so a record lacking both sends two events
    // and then one exception. This tests presence: a value that is present but empty passes and is
    // left to the backend to judge.
    const bool noEmail = !authentication->Email();
    const bool noPassword = !authentication->Password();
    if (noEmail)
        ServerEventDispatcher::Send("authentication_email_object_null",
                                    "m_Authentication.Email() object on line 60 APIAuthenticationRepository is null");
    if (noPassword)
        ServerEventDispatcher::Send(
            "authentication_password_object_null",
            "m_Authentication.Password() object on line 63 APIAuthenticationRepository is null");
    if (noEmail || noPassword) throw std::invalid_argument("[accounts] Authenticate needs an e-mail and a password");

    // Declared outside the block so that the form, which holds the password, is destroyed before
    // the await. A form declared beside it would stay in the coroutine frame until the answer
    // came.
    engine::Task<std::shared_ptr<SessionHttpResponse>> answer;
    {
        engine::WebForm form;
        form.AddField("email", *authentication->Email());
        form.AddField("password", *authentication->Password());
        answer = RequireReference(_request, kRequestField).Post<SessionHttpResponse>("/auth/signin", form);
    }
    // Has to come after Post, because the form is filled from these same fields. It does not wait
    // for the outcome, so the records lose the password after a refused sign-in too.
    ForgetTypedPassword(*authentication);

    std::shared_ptr<SessionHttpResponse> response;
    try {
        // Request failures surface here, at the await, not at the Post call. A 401 becomes
        // InvalidCredentials and a 402 becomes UserBanned with the backend's error text; another
        // code, such as 500, is rethrown unchanged. As the path starts with "/auth/", a 401 does
        // not raise OnInvalidSession.
        response = co_await answer;
    } catch (const HttpException& refused) {
        if (refused.StatusCode() == kUnauthorized) throw InvalidCredentials();
        if (refused.StatusCode() == kBanned) throw UserBanned(refused.Error());
        throw;
    }
    // A success answer with an empty body completes with nullptr, so this test must come before
    // data is looked at.
    if (!response) {
        ServerEventDispatcher::Send("response_on_authenticate_null",
                                    "m_Response object on line 68 APIAuthenticationRepository is null");
        throw MalformedAnswer("[accounts] POST /auth/signin: the answer is empty");
    }
    if (!response->data) {
        ServerEventDispatcher::Send("response_data_on_authenticate_null",
                                    "m_Response.data object on line 68 APIAuthenticationRepository is null");
        throw MalformedAnswer("[accounts] POST /auth/signin: the answer has no data");
    }
    const SessionHttpResponseData& data = *response->data;
    // A missing token does not fail the sign-in: without refreshToken, for example, the Session
    // gets the other two and "" in its place. Reading the tokens into locals also fixes the order
    // of their events, since the arguments of a single call may be evaluated in any order.
    std::string session = Token(data.session, "response_data_session_on_authenticate_null",
                                "m_Response.data.session object on line 74 APIAuthenticationRepository is null");
    std::string ws = Token(data.wsToken, "response_data_wstoken_on_authenticate_null",
                           "m_Response.data.wsToken object on line 77 APIAuthenticationRepository is null");
    std::string refresh =
        Token(data.refreshToken, "response_data_refreshToken_on_authenticate_null",
              "m_Response.data.refreshToken object on line 80 APIAuthenticationRepository is null");
    co_return std::make_shared<Session>(std::move(session), std::move(ws), std::move(refresh), false);
}

// The shared way from a POST to a Session. Its parameters are by value because a coroutine
// outlives the caller's locals: the callers are plain functions that move their form in and return
// this task. With readNewUser false the Session's flag is false whatever the answer says.
engine::Task<std::shared_ptr<Session>> APIAuthenticationRepository::SessionOf(engine::Ref<APIRequest> request,
                                                                             std::string path, engine::WebForm form,
                                                                             bool readNewUser) {
    engine::Task<std::shared_ptr<SessionHttpResponse>> answer =
        RequireReference(request, kRequestField).Post<SessionHttpResponse>(path, form);
    std::shared_ptr<SessionHttpResponse> response = co_await answer;
    // An empty body and a body without data end in the same exception, with the path telling the
    // operations apart. Missing tokens become "" here without an event, unlike in Authenticate.
    if (!response || !response->data) throw MalformedAnswer("[accounts] POST " + path + ": the answer has no data");
    const SessionHttpResponseData& data = *response->data;
    co_return std::make_shared<Session>(data.session.value_or(std::string()), data.wsToken.value_or(std::string()),
                                        data.refreshToken.value_or(std::string()), readNewUser && data.newUser);
}

engine::Task<void> APIAuthenticationRepository::Register(std::shared_ptr<Registration> registration) {
    engine::Task<std::shared_ptr<APIResponse>> answer =
        RequireReference(_request, kRequestField)
            .Post<APIResponse>("/auth/signup/", RegistrationForm(registration, "Register"));
    // The envelope is not kept: completion means the account was accepted, and a refusal is thrown
    // from this await.
    co_await answer;
}

engine::Task<std::shared_ptr<Session>> APIAuthenticationRepository::GoogleAuthenticate(std::string code,
                                                                                      std::string nickname) {
    engine::WebForm form;
    // The code travels under the field name "token", here and in GoogleRegister.
    form.AddField("token", code);
    form.AddField("nickname", nickname);
    return SessionOf(_request, "/auth/signin/google", std::move(form), true);
}

engine::Task<std::shared_ptr<Session>> APIAuthenticationRepository::RefreshSession(std::string refreshToken) {
    engine::WebForm form;
    form.AddField("refreshToken", refreshToken);
    // A refresh continues an existing account, so the new-user flag is not read.
    return SessionOf(_request, "/auth/signin/refresh", std::move(form), false);
}

// Reads the bare envelope, so no Session comes of it; GoogleAuthenticate is the operation that
// returns one.
engine::Task<void> APIAuthenticationRepository::GoogleRegister(std::string code) {
    engine::WebForm form;
    form.AddField("token", code);
    engine::Task<std::shared_ptr<APIResponse>> answer =
        RequireReference(_request, kRequestField).Post<APIResponse>("/auth/signup/google", form);
    co_await answer;
}

// Sends the same three fields as Register to another path. Nothing in the form names the guest
// account; the request carries the session cookie that APIRequest adds.
engine::Task<void> APIAuthenticationRepository::Finish(std::shared_ptr<Registration> registration) {
    engine::Task<std::shared_ptr<APIResponse>> answer =
        RequireReference(_request, kRequestField)
            .Post<APIResponse>("/auth/signup/finish-initial", RegistrationForm(registration, "Finish"));
    co_await answer;
}

engine::Task<std::shared_ptr<Session>> APIAuthenticationRepository::Guest() {
    // Post sends no body for an empty form, so the path alone asks for a guest account.
    return SessionOf(_request, "/auth/signup/guest", engine::WebForm{}, false);
}

// Takes no account argument and sends no body: the session cookie is the only thing sent that ties
// the request to a user.
engine::Task<void> APIAuthenticationRepository::Delete() {
    engine::Task<std::shared_ptr<APIResponse>> answer =
        RequireReference(_request, kRequestField).Post<APIResponse>("/auth/signup/delete", engine::WebForm{});
    co_await answer;
}

// ---- Use cases.

namespace {
// One name serves all the use cases below, since they all forward to the same
// m_AuthenticationRepository.
constexpr const char* kRepositoryField = "AuthenticationUseCase.m_AuthenticationRepository";
}  // namespace

// The lambda captures the parameter by reference and moves from it, so ForwardTo has to call it
// before returning: the parameter ends with this function. The repository's operation takes it by
// value and keeps it for the length of the request. The use cases below with arguments follow the
// same rule.
engine::Task<std::shared_ptr<Session>> UserAuthenticator::Execute(std::shared_ptr<Authentication> authentication) {
    return ForwardTo(m_AuthenticationRepository, kRepositoryField, [&authentication](AuthenticationRepository& r) {
        return r.Authenticate(std::move(authentication));
    });
}

engine::Task<void> UserRegistrar::Execute(std::shared_ptr<Registration> registration) {
    return ForwardTo(m_AuthenticationRepository, kRepositoryField,
                     [&registration](AuthenticationRepository& r) { return r.Register(std::move(registration)); });
}

engine::Task<void> FinishGuestRegistrar::Execute(std::shared_ptr<Registration> registration) {
    return ForwardTo(m_AuthenticationRepository, kRepositoryField,
                     [&registration](AuthenticationRepository& r) { return r.Finish(std::move(registration)); });
}

engine::Task<std::shared_ptr<Session>> GuestRegistrar::Execute() {
    return ForwardTo(m_AuthenticationRepository, kRepositoryField,
                     [](AuthenticationRepository& r) { return r.Guest(); });
}

// Goes to GoogleAuthenticate, not GoogleRegister, because the caller needs the Session and its
// new-user flag.
engine::Task<std::shared_ptr<Session>> GoogleRegistrar::Execute(std::string code, std::string nickname) {
    return ForwardTo(m_AuthenticationRepository, kRepositoryField, [&code, &nickname](AuthenticationRepository& r) {
        return r.GoogleAuthenticate(std::move(code), std::move(nickname));
    });
}

engine::Task<std::shared_ptr<Session>> SessionRefresher::Execute(std::string refreshToken) {
    return ForwardTo(m_AuthenticationRepository, kRepositoryField,
                     [&refreshToken](AuthenticationRepository& r) { return r.RefreshSession(std::move(refreshToken)); });
}

engine::Task<void> UserDeleter::Execute() {
    return ForwardTo(m_AuthenticationRepository, kRepositoryField,
                     [](AuthenticationRepository& r) { return r.Delete(); });
}

}  // namespace zk
