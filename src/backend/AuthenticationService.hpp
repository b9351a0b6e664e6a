#pragma once
// Every flow of the sign-in scene "Auth": e-mail sign-in, a new e-mail account, a guest account turned into
// an e-mail account, a new guest, and a new session from the stored refresh token (automatic sign-in). The
// form widgets only read their inputs and call it.
//
// A flow that signs in keeps the session (SessionStore.hpp: cookie, "session", "refresh_token", "ws") and
// asks the scene loader for "Loading" exactly once; a flow that fails shows its notice (Failure handling of
// the docs, docs/signin.md) and loads nothing. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "backend/AuthenticationRepository.hpp"
#include "backend/Session.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SceneLoader.hpp"

namespace zk {

class AuthenticationService : public Service {
public:
    static constexpr const char* kNextScene = "Loading";
    // The notice of a guest sign-up that failed (its text says what the server answered).
    static constexpr const char* kGuestFailedTitle = "Guest sign-up failed";

    // Designer-set.
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<SceneLoader> m_SceneLoader;
    engine::Ref<engine::GameObject> m_SigningIn;                      // the overlay of the guest flow
    std::vector<engine::Ref<engine::GameObject>> m_ObjectsToDisable;  // hidden while the guest flow runs
    // Set at run time: the panel the guest flow shows again when it fails.
    engine::Ref<engine::GameObject> m_ObjectToEnable;

    // Fetched from the injector when the component is created.
    engine::Ref<UserAuthenticator> m_UserAuthenticator;
    engine::Ref<UserRegistrar> m_UserRegistrar;
    engine::Ref<FinishGuestRegistrar> m_FinishGuestRegistrar;
    engine::Ref<GuestRegistrar> m_GuestRegistrar;

    // E-mail sign-in: keeps the session, stores "remember", keeps the record under "authentication" and
    // loads "Loading". InvalidCredentials and UserBanned show their notice and complete the task; anything
    // else sends "authenticate_error", shows "Unkown error: 08" and fails the task with the error.
    engine::Task<void> Authenticate(std::shared_ptr<Authentication> authentication);
    // A new e-mail account, then its sign-in (which loads "Loading" when it succeeds, and only then).
    // Completes with true when the account was made; a failure shows its notice and completes with false.
    engine::Task<bool> Registration(std::shared_ptr<::zk::Registration> registration);
    // The signed-in guest account becomes an e-mail account, then its sign-in as above. Completes normally.
    engine::Task<void> Finish(std::shared_ptr<::zk::Registration> registration);
    // A new guest account: the panels give way to the overlay; on success the session is kept, "remember"
    // stored as true, "Loading" loaded and the registration reported; on failure the panels come back.
    engine::Task<void> Guest();
    // A new session from the stored "refresh_token", kept; nothing else. Failures reach the caller.
    engine::Task<void> Relogin();
    // "user_registration" ("User has registered with " + type) to the three analytics services.
    static void TrackRegistration(const std::string& registrationType);

protected:
    // When the object is first active: fetches the use cases from the injector.
    void Awake() override;

private:
    // The e-mail sign-in itself: true when it signed in (and asked for "Loading"); a refused sign-in shows
    // its notice and gives false; an unknown failure is reported and rethrown.
    static engine::Task<bool> SignIn(engine::Ref<AuthenticationService> self,
                                     std::shared_ptr<Authentication> authentication);
    static engine::Task<bool> RegisterAndSignIn(engine::Ref<AuthenticationService> self,
                                                std::shared_ptr<::zk::Registration> registration);
    static engine::Task<void> FinishAndSignIn(engine::Ref<AuthenticationService> self,
                                              std::shared_ptr<::zk::Registration> registration);
    static engine::Task<void> GuestFlow(engine::Ref<AuthenticationService> self);
    static engine::Task<void> ReloginFlow(engine::Ref<AuthenticationService> self);
    void LoadNextScene();
};

}  // namespace zk
