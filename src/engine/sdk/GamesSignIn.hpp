#pragma once
// The platform's games-services sign-in: interactive sign-in, a server-side auth code for the backend,
// and the signed-in player's display name.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class SignInStatus { Success, InternalError, Canceled };

class GamesSignIn {
public:
    GamesSignIn() = default;
    GamesSignIn(const GamesSignIn&) = delete;
    GamesSignIn& operator=(const GamesSignIn&) = delete;
    virtual ~GamesSignIn() = default;

    virtual void SetDebugLogging(bool enabled) = 0;
    // Makes this the platform's games service (before signing in).
    virtual void Activate() = 0;
    // Interactive sign-in; onOutcome runs on the main thread with the outcome.
    virtual void Authenticate(std::function<void(SignInStatus)> onOutcome) = 0;
    [[nodiscard]] virtual bool IsAuthenticated() const = 0;
    // A one-time code the backend exchanges for the player's identity; onAuthCode gets nullopt when there is
    // none (not signed in, or the platform gave none).
    virtual void RequestServerSideAccess(bool forceRefreshToken,
                                         std::function<void(std::optional<std::string>)> onAuthCode) = 0;
    // The signed-in player's display name; empty when unknown.
    [[nodiscard]] virtual std::string DisplayName() const = 0;
};

// The app's stand-in and the tests' recording: signs in as "Player" and hands out the code
// "standin-auth-code-<n>" (n counting requests from 1) unless scripted. Answers next frame. Main thread.
class StandInGamesSignIn final : public GamesSignIn {
public:
    StandInGamesSignIn();

    void SetDebugLogging(bool enabled) override { m_DebugLogging = enabled; }
    void Activate() override { ++m_ActivateCalls; }
    void Authenticate(std::function<void(SignInStatus)> onOutcome) override;
    [[nodiscard]] bool IsAuthenticated() const override;
    void RequestServerSideAccess(bool forceRefreshToken,
                                 std::function<void(std::optional<std::string>)> onAuthCode) override;
    [[nodiscard]] std::string DisplayName() const override;

    // Script. The outcome of the next sign-ins; Success unless set.
    void SetSignInOutcome(SignInStatus outcome) { m_Outcome = outcome; }
    // The code handed out (nullopt: none); unset: the numbered stand-in code.
    void SetAuthCode(std::optional<std::string> code);
    // The display name once signed in; "Player" unless set (empty: unknown).
    void SetDisplayName(std::string name) { m_DisplayName = std::move(name); }

    // Record.
    [[nodiscard]] bool DebugLogging() const { return m_DebugLogging; }
    [[nodiscard]] int ActivateCalls() const { return m_ActivateCalls; }
    [[nodiscard]] int AuthenticateCalls() const { return m_AuthenticateCalls; }
    // The force-refresh-token option of every server-side access request, in order.
    [[nodiscard]] const std::vector<bool>& ServerSideAccessRequests() const { return m_AccessRequests; }

private:
    struct State {
        bool authenticated = false;
    };
    std::shared_ptr<State> m_State;
    SignInStatus m_Outcome = SignInStatus::Success;
    bool m_CodeScripted = false;
    std::optional<std::string> m_Code;
    std::string m_DisplayName = "Player";
    bool m_DebugLogging = false;
    int m_ActivateCalls = 0;
    int m_AuthenticateCalls = 0;
    std::vector<bool> m_AccessRequests;
};

}  // namespace engine
