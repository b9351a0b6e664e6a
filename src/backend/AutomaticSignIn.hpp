#pragma once
// Automatic sign-in when the "Auth" scene starts: a returning player does not see the forms.
//   ReloginService: with "remember" stored, the stored refresh token becomes a new session and "Loading" loads.
//   GoogleAuthenticatorService: with "remember_google" stored (or from the scene's games-services control),
//   the platform's games-services sign-in, then the stored refresh token or the backend sign-in with a
//   server-side auth code.
// Both hide the scene's panels behind the signing-in overlay while they work and bring them back when they
// fail, so the player falls back to the forms. A stored session the backend refuses is forgotten, with one
// notice. After the room service could not be reached, the next "Auth" signs nobody in by itself (it would
// only loop back to the same failure): the forms stay, with a "Try again" control. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "backend/AuthenticationRepository.hpp"
#include "backend/AuthenticationService.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/sdk/GamesSignIn.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SceneLoader.hpp"

namespace zk {

// Whether the next "Auth" may sign in by itself. Held when the loading gave up on the room service; released
// when "Loading" starts again.
class AutomaticSignIn {
public:
    AutomaticSignIn() = delete;
    static void Hold() { s_Held = true; }
    static void Release() { s_Held = false; }
    [[nodiscard]] static bool Held() { return s_Held; }

private:
    static inline bool s_Held = false;
};

class ReloginService : public Service {
public:
    // The notice of a stored session the backend refused.
    static constexpr const char* kSessionEndedTitle = "Session ended";
    static constexpr const char* kSessionEndedMessage = "Your saved session is no longer valid. Please sign in again.";

    // Designer-set.
    engine::Ref<AuthenticationService> m_AuthenticationService;
    engine::Ref<SceneLoader> m_SceneLoader;
    engine::Ref<engine::GameObject> m_SigningIn;
    std::vector<engine::Ref<engine::GameObject>> m_ObjectsToDisable;
    // The "Try again" control, shown when the automatic sign-in is held and a refresh token is stored.
    engine::Ref<engine::GameObject> m_TryAgain;
    // Set at run time: the panel shown again when the relogin fails.
    engine::Ref<engine::GameObject> m_ObjectToEnable;

    // The "Try again" control: the relogin with the stored refresh token, as at the start.
    void TryAgain();

protected:
    // Once, before the first update (every component of the scene is awake): with "remember" stored, the
    // relogin, unless the automatic sign-in is held (then the "Try again" control shows); otherwise nothing.
    void Start() override;

private:
    static engine::FireAndForget Relogin(engine::Ref<ReloginService> self);
};

class GoogleAuthenticatorService : public Service {
public:
    // Designer-set.
    engine::Ref<AuthenticationService> m_AuthenticationService;
    engine::Ref<SceneLoader> m_SceneLoader;
    engine::Ref<engine::GameObject> m_SigningIn;
    std::vector<engine::Ref<engine::GameObject>> m_ObjectsToDisable;
    engine::Ref<DependencyInjector> m_DependencyInjector;
    // Used when the injector offers no GoogleRegistrar.
    engine::Ref<GoogleRegistrar> m_FallbackGoogleRegistrar;
    // Set at run time.
    engine::Ref<engine::GameObject> m_ObjectToEnable;

    static constexpr const char* kMissingCode = "errorcode";
    static constexpr const char* kMissingName = "errorusername";

    // Starts a games-services sign-in (the scene's control; and at the start with "remember_google").
    void Initialize() override;
    // "user_registration" ("User has registered with google") to the three analytics services.
    static void TrackRegistration();

protected:
    // Once, before the first update: with "remember_google" stored, Initialize(), unless the automatic
    // sign-in is held.
    void Start() override;

private:
    void OnSignInOutcome(engine::SignInStatus status);
    static engine::FireAndForget SignInWithCode(engine::Ref<GoogleAuthenticatorService> self,
                                                std::optional<std::string> code);
    [[nodiscard]] std::string ObjectTrack() const;
    void Restore();
};

}  // namespace zk
