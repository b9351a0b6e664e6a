/*
 * Signs a returning user in without the form, by one of two services. ReloginService renews the
 * session from the stored refresh token; GoogleAuthenticatorService first signs in to the games
 * services, then tries the same renewal and falls back to exchanging an auth code at the backend.
 * Both hide the panels before they begin and bring them back on failure. Their coroutines are
 * fire-and-forget, so failures are logged, reported or shown here instead of reaching a caller.
 * Each holds a reference to its service and tests it after a wait, since the scene may close
 * first.
 */
#include "backend/AutomaticSignIn.hpp"

#include <exception>
#include <stdexcept>
#include <utility>

#include "backend/APIRequest.hpp"
#include "backend/HttpException.hpp"
#include "backend/PreferenceKeys.hpp"
#include "backend/RepositorySupport.hpp"
#include "backend/SessionStore.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/sdk/Sdk.hpp"
#include "framework/EventDispatchers.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/ServerEventDispatcher.hpp"

namespace zk {

namespace {

// Chooses the "Google error" notice and the "google_invalid_grant" event when the backend sign-in
// with the auth code fails.
constexpr int kInvalidGrant = 400;
// The one status on which ReloginService throws the stored session away.
constexpr int kUnauthorized = 401;

// Takes the exception itself, where the helper of the same name in AuthenticationService.cpp takes
// a finished FailureText; both are local to their files, so the names do not clash.
std::string StackAndMessage(const char* intro, const std::exception_ptr& failure) {
    const FailureText text = DescribeFailure(failure);
    return std::string(intro) + "Stack: " + text.stackTrace + ", Message: " + text.message;
}

}  // namespace

// ---- ReloginService

void ReloginService::Start() {
    // Tested before the remember flag, so a held sign-in does not start even for a remembered
    // user. The panels stay as they are, and the button appears only if a refresh token is stored,
    // as there is nothing to renew without one.
    if (AutomaticSignIn::Held()) {
        engine::Log::Info("[sign-in] the room service could not be reached: no automatic sign-in until asked");
        if (engine::GameObject* tryAgain = m_TryAgain.Get())
            tryAgain->SetActive(!Core::GetStoredValue<std::string>(PreferenceKeys::RefreshToken).empty());
        return;
    }
    if (!Core::GetStoredValue<bool>(PreferenceKeys::Remember)) return;
    // Has to come before Relogin, whose failure path restores the panel recorded in
    // m_ObjectToEnable.
    HidePanels(m_ObjectsToDisable, m_ObjectToEnable, m_SigningIn);
    Relogin(engine::Ref<ReloginService>(this));
}

// Tests neither the hold nor the remember flag, because the user has asked for this attempt. The
// button is hidden first, so it cannot be pressed again while the renewal runs.
void ReloginService::TryAgain() {
    if (engine::GameObject* tryAgain = m_TryAgain.Get()) tryAgain->SetActive(false);
    HidePanels(m_ObjectsToDisable, m_ObjectToEnable, m_SigningIn);
    Relogin(engine::Ref<ReloginService>(this));
}

// The handlers only set flags, and the clean-up follows after them. Of the failures, a 401 sets
// both flags; a 503 or an unset reference sets failed alone, so the stored token remains for
// another try.
engine::FireAndForget ReloginService::Relogin(engine::Ref<ReloginService> self) {
    bool failed = false;
    bool refused = false;
    try {
        AuthenticationService& service =
            RequireReference(self->m_AuthenticationService, "ReloginService.m_AuthenticationService");
        engine::Task<void> relogin = service.Relogin();
        co_await relogin;
        // The renewed session is already stored at this point, so a closed scene only skips the
        // load.
        if (!self) co_return;
        RequireReference(self->m_SceneLoader, "ReloginService.m_SceneLoader").Load(AuthenticationService::kNextScene);
    } catch (const HttpException& e) {
        engine::Log::Warning(std::string("[sign-in] the stored session could not be renewed: ") + e.what());
        failed = true;
        refused = e.StatusCode() == kUnauthorized;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("[sign-in] the stored session could not be renewed: ") + e.what());
        failed = true;
    }
    // Does not depend on self: the refused values are deleted even if the scene has closed. With
    // the remember flag gone too, the next Start returns before it sends anything.
    if (refused) {
        // Sent again on every launch it would only be refused again.
        DeleteStoredValues(
            {PreferenceKeys::Remember, PreferenceKeys::RefreshToken, PreferenceKeys::Session, PreferenceKeys::Ws});
        NotificationBridge::Instance().Send(kSessionEndedTitle, kSessionEndedMessage);
    }
    if (failed && self) RestorePanels(self->m_ObjectToEnable, self->m_SigningIn);
}

// ---- GoogleAuthenticatorService

void GoogleAuthenticatorService::Start() {
    if (Core::GetStoredValue<bool>(PreferenceKeys::RememberGoogle) && !AutomaticSignIn::Held()) Initialize();
}

// Called only when the answer says the account is new, so a returning Google user is not counted
// as a registration.
void GoogleAuthenticatorService::TrackRegistration() {
    const std::string description = "User has registered with google";
    SocialEventDispatcher::Dispatch("user_registration", description);
    AnalyticsEventDispatcher::Dispatch("user_registration", description);
    AttributionEventDispatcher::Dispatch("user_registration", description);
}

void GoogleAuthenticatorService::Initialize() {
    HidePanels(m_ObjectsToDisable, m_ObjectToEnable, m_SigningIn);
    engine::GamesSignIn& games = engine::Sdk::GamesServices();
    games.SetDebugLogging(true);
    games.Activate();
    // The callback may run after the scene has closed, so it captures a reference it can test and
    // not a bare this.
    engine::Ref<GoogleAuthenticatorService> self(this);
    games.Authenticate([self](engine::SignInStatus status) {
        if (self) self->OnSignInOutcome(status);
    });
}

// Success leaves the overlay up, because the request for the auth code and the backend sign-in
// still follow. The other two outcomes end the attempt and restore the panels.
void GoogleAuthenticatorService::OnSignInOutcome(engine::SignInStatus status) {
    switch (status) {
        case engine::SignInStatus::Success: {
            engine::Ref<GoogleAuthenticatorService> self(this);
            engine::Sdk::GamesServices().RequestServerSideAccess(true, [self](std::optional<std::string> code) {
                if (self) SignInWithCode(self, std::move(code));
            });
            return;
        }
        case engine::SignInStatus::Canceled:
            ServerEventDispatcher::Send("google_signin_canceled", "User has cancel the google sign in");
            Restore();
            return;
        case engine::SignInStatus::InternalError:
            NotificationBridge::Instance().Send("Unkown error: 33", "Google signin error. Contact with support");
            ServerEventDispatcher::Send("google_signin_internal_error", "Some internal error on google signin");
            Restore();
            return;
    }
}

// As in the other reports, "True" means missing.
std::string GoogleAuthenticatorService::ObjectTrack() const {
    return std::string("m_DependencyInjector: ") + MissingText(!m_DependencyInjector) +
           ", m_SceneLoader: " + MissingText(!m_SceneLoader) +
           ", APIRequest.OnInvalidSession: " + MissingText(APIRequest::OnInvalidSession.Empty());
}

void GoogleAuthenticatorService::Restore() { RestorePanels(m_ObjectToEnable, m_SigningIn); }

// A successful renewal ends the flow with the auth code unused. A failed one is reported without a
// notice, and the sign-in goes on with the code, so the user sees a message only if that fails as
// well.
engine::FireAndForget GoogleAuthenticatorService::SignInWithCode(engine::Ref<GoogleAuthenticatorService> self,
                                                                 std::optional<std::string> code) {
    // 1. The stored refresh token first.
    if (Core::GetStoredValue<bool>(PreferenceKeys::RememberGoogle) &&
        !Core::GetStoredValue<std::string>(PreferenceKeys::RefreshToken).empty()) {
        std::exception_ptr reloginFailure;
        try {
            AuthenticationService& service =
                RequireReference(self->m_AuthenticationService, "GoogleAuthenticatorService.m_AuthenticationService");
            engine::Task<void> relogin = service.Relogin();
            co_await relogin;
            if (!self) co_return;
            Core::StoreValue(PreferenceKeys::RememberGoogle, true);
            RequireReference(self->m_SceneLoader, "GoogleAuthenticatorService.m_SceneLoader")
                .Load(AuthenticationService::kNextScene);
            co_return;
        } catch (...) {
            reloginFailure = std::current_exception();
        }
        // The report below reads the service's fields, and there is no use in going on for a
        // closed scene.
        if (!self) co_return;
        ServerEventDispatcher::Send(
            "google_relogin_error",
            StackAndMessage("Error relogin with google.", reloginFailure) + ". ObjectTrack: " + self->ObjectTrack());
    }

    // 2 to 5. The backend sign-in with the auth code.
    std::exception_ptr failure;
    try {
        GoogleRegistrar* registrar = nullptr;
        if (DependencyInjector* injector = self->m_DependencyInjector.Get())
            registrar = injector->Get<GoogleRegistrar>();
        // The injector comes first and the designer-set fallback second. With a fallback two
        // events are sent and the flow continues; without one only "google_registrar_null_object"
        // goes out, and the exception leads to the common failure handling below.
        if (!registrar) {
            const std::string description = "m_GoogleRegistrar is null?: True";
            if (self->m_FallbackGoogleRegistrar)
                ServerEventDispatcher::Send("google_using_fallback_registrar", description);
            ServerEventDispatcher::Send("google_registrar_null_object", description);
            registrar = self->m_FallbackGoogleRegistrar.Get();
            if (!registrar) throw UnsetReference("[sign-in] no GoogleRegistrar in the injector and no fallback");
        }
        // A missing code or an empty name does not stop the flow: kMissingCode and kMissingName
        // take their places, so both fields are filled and the backend's answer decides.
        const std::string name = engine::Sdk::GamesServices().DisplayName();
        engine::Task<std::shared_ptr<Session>> pending =
            registrar->Execute(code.value_or(kMissingCode), name.empty() ? std::string(kMissingName) : name);
        std::shared_ptr<Session> session = co_await pending;
        if (!session) {
            ServerEventDispatcher::Send("google_registrar_null_object", "m_Session is null?: True");
            throw MalformedAnswer("[sign-in] the games-services sign-in carried no session");
        }
        if (session->NewUser()) TrackRegistration();
        // Session and flag are stored before the scene is loaded, so the next scene finds them.
        KeepSession(*session);
        Core::StoreValue(PreferenceKeys::RememberGoogle, true);
        // Goes straight to the engine, so it needs neither m_SceneLoader nor a service that
        // outlived the request.
        engine::Scenes().LoadScene(AuthenticationService::kNextScene);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;

    // Stays false for a failure without an HTTP status, such as a missing registrar, which then
    // gets the general notice.
    bool invalidGrant = false;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpException& e) {
        invalidGrant = e.StatusCode() == kInvalidGrant;
    } catch (...) {
    }
    // The service may have gone during the request; the report then says so instead of reading its
    // fields.
    std::string description = StackAndMessage("Error authenticating with google.", failure) +
                              ". ObjectTrack: " + (self ? self->ObjectTrack() : std::string("the service is gone"));
    if (invalidGrant) {
        NotificationBridge::Instance().Send(
            "Google error", "Error iniciando con la cuenta de google. Prueba más tarde o como invitado.");
        ServerEventDispatcher::Send("google_invalid_grant", std::move(description));
    } else {
        NotificationBridge::Instance().Send("Unkown error: 32", "Google signin error. Contact with support");
        ServerEventDispatcher::Send("google_authenticate_error", std::move(description));
    }
    if (self) self->Restore();
}

}  // namespace zk
