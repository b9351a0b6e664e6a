/*
 * Plays a scripted sign-in: Authenticate fixes the outcome at the call, and a posted notice
 * applies it later. The signed-in flag then decides whether code requests and DisplayName have
 * anything to give. It sits in a shared State, so a notice that outlives the service still has a
 * flag to write.
 */
#include "engine/sdk/GamesSignIn.hpp"

#include <memory>

#include "engine/sdk/Notice.hpp"

namespace engine {

StandInGamesSignIn::StandInGamesSignIn() : m_State(std::make_shared<State>()) {}

void StandInGamesSignIn::Authenticate(std::function<void(SignInStatus)> onOutcome) {
    ++m_AuthenticateCalls;
    PostSdkNotice([state = m_State, outcome = m_Outcome, done = std::move(onOutcome)] {
        // Set before the callback runs, so the callback already sees the new state. A failed
        // outcome also clears an earlier sign-in.
        state->authenticated = outcome == SignInStatus::Success;
        if (done) done(outcome);
    });
}

bool StandInGamesSignIn::IsAuthenticated() const { return m_State->authenticated; }

void StandInGamesSignIn::RequestServerSideAccess(bool forceRefreshToken,
                                                 std::function<void(std::optional<std::string>)> onAuthCode) {
    m_AccessRequests.push_back(forceRefreshToken);
    std::optional<std::string> code;
    // Decided now, not when the notice runs. The request is already counted, so the first one gets
    // number 1.
    if (m_State->authenticated)
        code = m_CodeScripted
                   ? m_Code
                   : std::optional<std::string>("standin-auth-code-" + std::to_string(m_AccessRequests.size()));
    if (!onAuthCode) return;
    PostSdkNotice([code, done = std::move(onAuthCode)] { done(code); });
}

std::string StandInGamesSignIn::DisplayName() const { return m_State->authenticated ? m_DisplayName : std::string(); }

void StandInGamesSignIn::SetAuthCode(std::optional<std::string> code) {
    m_CodeScripted = true;
    m_Code = std::move(code);
}

}  // namespace engine
