/*
 * Runs the sign-in flows as coroutines. The public methods wrap the service in a reference and
 * start a static coroutine, which tests that reference again before touching the service after a
 * request, because the scene may have closed meanwhile. Registering and finishing a guest account
 * both end in SignIn, so the e-mail flows share one place that keeps the session and asks for the
 * next scene. Failures are first caught into an exception_ptr, and reports and notices follow
 * after the try block. Relogin differs: it handles nothing itself and lets a failure through to
 * whoever awaits it.
 */
#include "backend/AuthenticationService.hpp"

#include <exception>
#include <stdexcept>
#include <utility>

#include "backend/APIRequest.hpp"
#include "backend/HttpException.hpp"
#include "backend/PreferenceKeys.hpp"
#include "backend/RepositorySupport.hpp"
#include "backend/SessionStore.hpp"
#include "engine/Log.hpp"
#include "framework/EventDispatchers.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/ServerEventDispatcher.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"

namespace zk {

namespace {

// The status on which RegisterAndSignIn tells the user that the account exists; other failures get
// the general notice and a report.
constexpr int kEmailTaken = 400;

// Gives the use case in held, asking the injector only while held is empty, for example when Awake
// ran without an injector. The find is written back into the caller's field, so the next flow
// skips the lookup.
template <typename T>
T& Fetch(engine::Ref<T>& held, const engine::Ref<DependencyInjector>& injector, const char* field) {
    if (!held)
        if (DependencyInjector* found = injector.Get()) held = found->Get<T>();
    // With no injector, or none of this type in it, held is still empty here; field is the name
    // the resulting error carries.
    return RequireReference(held, field);
}

// "True" means that nobody was subscribed to the event at the time of the report.
std::string InvalidSessionTrack() { return MissingText(APIRequest::OnInvalidSession.Empty()); }

// "m_X: True, m_DependencyInjector: False, m_SceneLoader: False" for the flow's own use case.
std::string ObjectTrack(const char* useCase, bool missingUseCase, const AuthenticationService* self) {
    // "True" stands for missing. A service that is already gone counts as missing both objects,
    // and the test of self comes first so that a null pointer is not followed.
    std::string track = std::string(useCase) + ": " + MissingText(missingUseCase);
    track += ", m_DependencyInjector: ";
    track += MissingText(!self || !self->m_DependencyInjector);
    track += ", m_SceneLoader: ";
    track += MissingText(!self || !self->m_SceneLoader);
    return track;
}

// The intro is joined without a space: "Error authenticating." gives "Error authenticating.Stack:
// ..., Message: ...".
std::string StackAndMessage(const char* intro, const FailureText& failure) {
    return std::string(intro) + "Stack: " + failure.stackTrace + ", Message: " + failure.message;
}

}  // namespace

// Without an injector the references stay empty and Fetch looks again when a flow needs one.
// SessionRefresher is not kept here, since ReloginFlow asks for it on each run.
void AuthenticationService::Awake() {
    DependencyInjector* injector = m_DependencyInjector.Get();
    if (!injector) return;
    m_UserAuthenticator = injector->Get<UserAuthenticator>();
    m_UserRegistrar = injector->Get<UserRegistrar>();
    m_FinishGuestRegistrar = injector->Get<FinishGuestRegistrar>();
    m_GuestRegistrar = injector->Get<GuestRegistrar>();
}

// A missing loader is logged and not thrown: the callers are inside their try blocks with the
// session already stored, and an exception would turn a finished sign-in into a failure notice.
// The log text spells the scene name out, so it does not follow a change of kNextScene.
void AuthenticationService::LoadNextScene() {
    if (SceneLoader* loader = m_SceneLoader.Get())
        loader->Load(kNextScene);
    else
        engine::Log::Error("[sign-in] AuthenticationService.m_SceneLoader is not set: \"Loading\" cannot be loaded");
}

// Needs no service object, so GuestFlow can still report a registration after the scene has
// closed. The type "guest" gives "User has registered with guest".
void AuthenticationService::TrackRegistration(const std::string& registrationType) {
    const std::string description = "User has registered with " + registrationType;
    SocialEventDispatcher::Dispatch("user_registration", description);
    AnalyticsEventDispatcher::Dispatch("user_registration", description);
    AttributionEventDispatcher::Dispatch("user_registration", description);
}

// Drops the bool of SignIn, so a refused or banned user completes the task normally, while a
// rethrown failure passes through the co_await. The object itself is used only before the wait, to
// make the reference.
engine::Task<void> AuthenticationService::Authenticate(std::shared_ptr<Authentication> authentication) {
    engine::Task<bool> signIn = SignIn(engine::Ref<AuthenticationService>(this), std::move(authentication));
    co_await signIn;
}

// Hands back the task of the static coroutine without awaiting it. The type is written
// ::zk::Registration because inside the class the plain name finds this method.
engine::Task<bool> AuthenticationService::Registration(std::shared_ptr<::zk::Registration> registration) {
    return RegisterAndSignIn(engine::Ref<AuthenticationService>(this), std::move(registration));
}

engine::Task<void> AuthenticationService::Finish(std::shared_ptr<::zk::Registration> registration) {
    return FinishAndSignIn(engine::Ref<AuthenticationService>(this), std::move(registration));
}

engine::Task<void> AuthenticationService::Guest() { return GuestFlow(engine::Ref<AuthenticationService>(this)); }

engine::Task<void> AuthenticationService::Relogin() { return ReloginFlow(engine::Ref<AuthenticationService>(this)); }

engine::Task<bool> AuthenticationService::SignIn(engine::Ref<AuthenticationService> self,
                                                 std::shared_ptr<Authentication> authentication) {
    // Starts as Failed, so whatever leaves the try block by the last handler keeps that value and
    // has failure set. The rethrow at the end relies on this pairing, as a null exception_ptr must
    // not be rethrown.
    enum class Outcome { SignedIn, Refused, Banned, Failed };
    Outcome outcome = Outcome::Failed;
    std::string bannedMessage;
    std::exception_ptr failure;
    try {
        // Thrown inside the try block so that a missing service or record is reported and shown
        // like a failed request.
        if (!self) throw std::logic_error("[sign-in] the sign-in service is gone");
        if (!authentication) throw std::invalid_argument("[sign-in] no sign-in record");
        UserAuthenticator& authenticator =
            Fetch(self->m_UserAuthenticator, self->m_DependencyInjector, "AuthenticationService.m_UserAuthenticator");
        engine::Task<std::shared_ptr<Session>> pending = authenticator.Execute(authentication);
        std::shared_ptr<Session> session = co_await pending;
        if (!session) throw MalformedAnswer("[sign-in] the sign-in answer carried no session");
        // The session, the flag and the record are stored before the scene is requested, so the
        // next scene finds them. None of this needs the service, so an answer that arrives after
        // the scene has closed still keeps the session.
        KeepSession(*session);
        Core::StoreValue(PreferenceKeys::Remember, authentication->Remember());
        SharedData<Authentication>::Instance().Store(SharedDataKeys::Authentication, authentication);
        // The service may have gone during the request; the sign-in then still counts as done,
        // only without a scene load.
        if (self) self->LoadNextScene();
        outcome = Outcome::SignedIn;
    } catch (const InvalidCredentials&) {
        outcome = Outcome::Refused;
    } catch (const UserBanned& banned) {
        outcome = Outcome::Banned;
        // Copied out because the notice is sent after the handler, when the exception may no
        // longer exist.
        bannedMessage = banned.Message();
    } catch (...) {
        failure = std::current_exception();
    }
    auto& bridge = NotificationBridge::Instance();
    switch (outcome) {
        case Outcome::SignedIn:
            co_return true;
        case Outcome::Refused:
            bridge.Send("Invalid credentials", "Please check your credentials");
            co_return false;
        case Outcome::Banned:
            bridge.Send("User banned", bannedMessage);
            co_return false;
        case Outcome::Failed:
            break;
    }
    // Only Failed gets this far; the other outcomes have returned from the switch.
    const FailureText text = DescribeFailure(failure);
    AuthenticationService* service = self.Get();
    std::string description = StackAndMessage("Error authenticating.", text) + ". ObjectTrack: " +
                              ObjectTrack("m_UserAuthenticator", !service || !service->m_UserAuthenticator, service) +
                              ", APIRequest.OnInvalidSession: " + InvalidSessionTrack();
    ServerEventDispatcher::Send("authenticate_error", std::move(description));
    bridge.Send("Unkown error: 08", "Contact with support");
    // Fails the task of Authenticate, and takes RegisterAndSignIn and FinishAndSignIn into their
    // own failure handling.
    std::rethrow_exception(failure);
}

// The result tells whether the account was made, not whether the sign-in worked. If the
// registration succeeds and the sign-in is refused, SignIn shows its notice and this still gives
// true; if the registration itself fails, it gives false.
engine::Task<bool> AuthenticationService::RegisterAndSignIn(engine::Ref<AuthenticationService> self,
                                                            std::shared_ptr<::zk::Registration> registration) {
    bool made = false;
    std::exception_ptr failure;
    try {
        if (!self) throw std::logic_error("[sign-in] the sign-in service is gone");
        if (!registration) throw std::invalid_argument("[sign-in] no registration record");
        UserRegistrar& registrar =
            Fetch(self->m_UserRegistrar, self->m_DependencyInjector, "AuthenticationService.m_UserRegistrar");
        engine::Task<void> pending = registrar.Execute(registration);
        co_await pending;
        // Set between the two requests, so a later failure of the sign-in cannot take it back.
        made = true;
        auto authentication = std::make_shared<Authentication>(registration->Email(), registration->Password(), true);
        engine::Task<bool> signIn = SignIn(self, std::move(authentication));
        co_await signIn;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return made;

    // An exception_ptr shows its type only when rethrown. A failure that is not an HttpException
    // leaves status empty, and an empty optional never equals 400, so it goes on to the general
    // report.
    std::optional<std::int32_t> status;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpException& e) {
        status = e.StatusCode();
    } catch (...) {
    }
    if (status == kEmailTaken) {
        auto title = std::make_shared<LocalizationParams>("user_exists_title_notification", "", "");
        auto message = std::make_shared<LocalizationParams>("user_exists_body_notification", "", "");
        message->SetParams({{"email", registration ? registration->Email() : std::string()}});
        NotificationBridge::Instance().Send(std::move(title), std::move(message));
        co_return made;
    }
    AuthenticationService* service = self.Get();
    const FailureText text = DescribeFailure(failure);
    ServerEventDispatcher::Send("registration_error",
                                StackAndMessage("Error registrating.", text) + ". ObjectTrack: " +
                                    ObjectTrack("m_UserRegistrar", !service || !service->m_UserRegistrar, service));
    NotificationBridge::Instance().Send("Unkown error: 06", "Contact with support");
    co_return made;
}

// Either step may fail, and both failures end in the same log lines, report and notice. The result
// of SignIn is ignored because a refusal has already been shown there.
engine::Task<void> AuthenticationService::FinishAndSignIn(engine::Ref<AuthenticationService> self,
                                                          std::shared_ptr<::zk::Registration> registration) {
    std::exception_ptr failure;
    try {
        if (!self) throw std::logic_error("[sign-in] the sign-in service is gone");
        if (!registration) throw std::invalid_argument("[sign-in] no registration record");
        FinishGuestRegistrar& registrar = Fetch(self->m_FinishGuestRegistrar, self->m_DependencyInjector,
                                                "AuthenticationService.m_FinishGuestRegistrar");
        engine::Task<void> pending = registrar.Execute(registration);
        co_await pending;
        auto authentication = std::make_shared<Authentication>(registration->Email(), registration->Password(), true);
        engine::Task<bool> signIn = SignIn(self, std::move(authentication));
        co_await signIn;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    const FailureText text = DescribeFailure(failure);
    engine::Log::Error("[sign-in] " + text.stackTrace);
    engine::Log::Error("[sign-in] " + text.message);
    ServerEventDispatcher::Send("finish_guest_registration_error", StackAndMessage("Error guest registrating.", text));
    NotificationBridge::Instance().Send("Unkown error: 07", "Contact with support");
}

// Hides the panels before the use case is fetched, so that a failed fetch and a failed request
// both end in the same restore.
engine::Task<void> AuthenticationService::GuestFlow(engine::Ref<AuthenticationService> self) {
    std::exception_ptr failure;
    try {
        if (!self) throw std::logic_error("[sign-in] the sign-in service is gone");
        HidePanels(self->m_ObjectsToDisable, self->m_ObjectToEnable, self->m_SigningIn);
        GuestRegistrar& registrar =
            Fetch(self->m_GuestRegistrar, self->m_DependencyInjector, "AuthenticationService.m_GuestRegistrar");
        engine::Task<std::shared_ptr<Session>> pending = registrar.Execute();
        std::shared_ptr<Session> session = co_await pending;
        if (!session) throw MalformedAnswer("[sign-in] the guest sign-up answer carried no session");
        KeepSession(*session);
        Core::StoreValue(PreferenceKeys::Remember, true);
        if (self) self->LoadNextScene();
        // Reached only once the session is kept, so a failed sign-up is not counted as a
        // registration.
        TrackRegistration("guest");
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    ServerEventDispatcher::Send("error_on_guest_registrar",
                                StackAndMessage("Error guest registrating.", DescribeFailure(failure)));
    NotificationBridge::Instance().Send(kGuestFailedTitle, FailureNotice(failure));
    // Only a failure restores the panels; on success the overlay stays up until the next scene
    // takes over.
    if (self) RestorePanels(self->m_ObjectToEnable, self->m_SigningIn);
}

// Has no try block, so each caller decides what a failed renewal means. It loads no scene and
// leaves the remember flags alone; those are the callers' steps too. After the wait it does not
// use self, so the renewed session is kept even if the service has gone.
engine::Task<void> AuthenticationService::ReloginFlow(engine::Ref<AuthenticationService> self) {
    if (!self) throw std::logic_error("[sign-in] the sign-in service is gone");
    DependencyInjector& injector =
        RequireReference(self->m_DependencyInjector, "AuthenticationService.m_DependencyInjector");
    SessionRefresher& refresher = injector.Require<SessionRefresher>();
    engine::Task<std::shared_ptr<Session>> pending =
        refresher.Execute(Core::GetStoredValue<std::string>(PreferenceKeys::RefreshToken));
    std::shared_ptr<Session> session = co_await pending;
    if (!session) throw MalformedAnswer("[sign-in] the renewal answer carried no session");
    KeepSession(*session);
}

}  // namespace zk
