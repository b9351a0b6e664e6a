/*
 * Hands account calls from the use cases on to the profile repository. Every Execute passes
 * ForwardTo the repository reference, a label for it and a lambda holding the single repository
 * call, then returns the resulting task. None of them is a coroutine, so nothing is awaited here,
 * and no state is kept between calls.
 */
#include "profile/ProfileUseCases.hpp"

#include <utility>

#include "backend/RepositorySupport.hpp"

namespace zk {

namespace {
// One label serves all the use cases because the reference lives in their common base, so the
// label alone does not tell which of them was called.
constexpr const char* kRepository = "ProfileUseCase.m_ProfileRepository";
}  // namespace

engine::Task<ProfilePtr> ProfileFinder::Execute() {
    return ForwardTo(m_ProfileRepository, kRepository,
                     [](ProfileRepository& repository) { return repository.Profile(); });
}

engine::Task<std::shared_ptr<PlayerProfile>> PlayerProfileFinder::Execute(std::string m_UserId) {
    // The lambda borrows the parameter, which ends when Execute returns, so it has to run before
    // then. It also moves the text out, so it can run only once.
    return ForwardTo(m_ProfileRepository, kRepository, [&m_UserId](ProfileRepository& repository) {
        return repository.GetPlayerProfile(std::move(m_UserId));
    });
}

engine::Task<std::shared_ptr<Leaderboard>> LeaderboardFinder::Execute(int m_Page) {
    return ForwardTo(m_ProfileRepository, kRepository,
                     [m_Page](ProfileRepository& repository) { return repository.Leaderboard(m_Page); });
}

engine::Task<std::shared_ptr<LeaderboardV2>> LeaderboardV2Finder::Execute(LeaderboardType m_Type, int m_Page) {
    return ForwardTo(m_ProfileRepository, kRepository, [m_Type, m_Page](ProfileRepository& repository) {
        return repository.GetLeaderboardV2(m_Page, m_Type);
    });
}

engine::Task<void> ProfileNicknameChanger::Execute(std::string m_NewNickname) {
    return ForwardTo(m_ProfileRepository, kRepository, [&m_NewNickname](ProfileRepository& repository) {
        return repository.ChangeNickname(std::move(m_NewNickname));
    });
}

engine::Task<std::shared_ptr<ProfileAvatarCollection>> AvatarsFinder::Execute(int m_Page) {
    return ForwardTo(m_ProfileRepository, kRepository,
                     [m_Page](ProfileRepository& repository) { return repository.Avatars(m_Page); });
}

engine::Task<void> AvatarSelector::Execute(std::shared_ptr<ProfileAvatar> m_Avatar) {
    return ForwardTo(m_ProfileRepository, kRepository, [&m_Avatar](ProfileRepository& repository) {
        return repository.ChangeAvatar(std::move(m_Avatar));
    });
}

engine::Task<void> CryptoProgramChanger::Execute(bool m_Enabled) {
    // Captured by value, so unlike the string captures this lambda does not depend on the
    // parameter's lifetime.
    return ForwardTo(m_ProfileRepository, kRepository,
                     [m_Enabled](ProfileRepository& repository) { return repository.ChangeCryptoProgram(m_Enabled); });
}

engine::Task<void> ChangeEmailRequester::Execute() {
    return ForwardTo(m_ProfileRepository, kRepository,
                     [](ProfileRepository& repository) { return repository.RequestChangeEmail(); });
}

engine::Task<void> ForgotPasswordRequester::Execute(std::optional<std::string> m_Email) {
    // The optional is moved as a whole, so an absent email reaches the repository as absent, not
    // as an empty text.
    return ForwardTo(m_ProfileRepository, kRepository, [&m_Email](ProfileRepository& repository) {
        return repository.ForgotPassword(std::move(m_Email));
    });
}

}  // namespace zk
