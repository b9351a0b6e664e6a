#include "localbackend/state/GameState.hpp"

#include "localbackend/state/SecureRandom.hpp"

namespace localbackend {

GameState::GameState(StatefulOptions options)
    : m_Options(std::move(options)),
      m_Sessions(m_Options.sessionLifetime, m_Options.refreshLifetime),
      m_Events(m_Options.maxRecordedEvents),
      m_Limiter(m_Options.signInLimits) {}

void GameState::SetClock(std::function<StateClock::time_point()> now) {
    m_Limiter.SetClock(now);
    m_Sessions.SetClock(std::move(now));
}

void GameState::GiveNewPlayerItsThings(const Account& account) {
    m_Heroes.GiveStarterSet(account.userId);
    m_Inventory.GiveStarterItems(account.userId);
    m_Profiles.Create(account);
}

void GameState::SpendVerifyTime(std::string_view password) {
    std::call_once(m_DummyOnce, [this] { m_DummyHash = HashPassword("", m_Options.passwordIterations); });
    static_cast<void>(VerifyPassword(password, m_DummyHash));
}

SignInResult GameState::SignUpGuest() {
    // "guest" and a number from 1000 to 9998, as the client's own guest records are named.
    Account account = m_Accounts.CreateGuest("guest" + std::to_string(1000 + RandomBelow(8999)));
    GiveNewPlayerItsThings(account);
    return SignInResult{Refusal::None, m_Sessions.Issue(account.userId), false};
}

Refusal GameState::SignUpWithEmail(std::string_view email, std::string_view password, std::string nickname) {
    if (m_Accounts.ByEmail(email)) return Refusal::EmailTaken;  // saves the hash; the create checks again
    std::optional<Account> account =
        m_Accounts.CreateWithEmail(email, HashPassword(password, m_Options.passwordIterations), std::move(nickname));
    if (!account) return Refusal::EmailTaken;
    GiveNewPlayerItsThings(*account);
    return Refusal::None;
}

SignInResult GameState::SignInWithEmail(std::string_view email, std::string_view password) {
    std::optional<Account> account = m_Accounts.ByEmail(email);
    if (!account || !account->password) {
        SpendVerifyTime(password);
        return SignInResult{Refusal::BadCredentials, {}, false};
    }
    if (!VerifyPassword(password, *account->password)) return SignInResult{Refusal::BadCredentials, {}, false};
    return SignInResult{Refusal::None, m_Sessions.Issue(account->userId), false};
}

SignInResult GameState::SignInWithGamesCode(std::string_view authCode, const std::string& nickname) {
    std::optional<std::string> subject;
    if (m_Options.gamesCodeSubject) {
        subject = m_Options.gamesCodeSubject(authCode);
    } else if (const std::string& prefix = m_Options.gamesAuthCodePrefix;
               authCode.size() > prefix.size() && authCode.substr(0, prefix.size()) == prefix) {
        subject = "standin-player";
    }
    if (!subject || subject->empty()) return SignInResult{Refusal::InvalidGrant, {}, false};
    bool created = false;
    Account account = m_Accounts.FindOrCreateGamesPlayer(*subject, nickname, created);
    if (created) GiveNewPlayerItsThings(account);
    return SignInResult{Refusal::None, m_Sessions.Issue(account.userId), created};
}

SignInResult GameState::Renew(std::string_view refreshToken) {
    std::optional<SessionTokens> tokens = m_Sessions.Renew(refreshToken);
    if (!tokens) return SignInResult{Refusal::UnknownToken, {}, false};
    if (!m_Accounts.Has(tokens->userId)) {
        m_Sessions.End(tokens->session);
        return SignInResult{Refusal::UnknownAccount, {}, false};
    }
    return SignInResult{Refusal::None, std::move(*tokens), false};
}

bool GameState::SignOut(std::string_view session) { return m_Sessions.End(session); }

Refusal GameState::FinishGuest(const std::string& userId, std::string_view email, std::string_view password,
                               std::string nickname) {
    std::optional<Account> account = m_Accounts.ByUserId(userId);
    if (!account) return Refusal::UnknownAccount;
    if (!account->isGuest) return Refusal::NotAGuest;
    if (m_Accounts.ByEmail(email)) return Refusal::EmailTaken;
    switch (m_Accounts.AttachEmail(userId, email, HashPassword(password, m_Options.passwordIterations),
                                   std::move(nickname))) {
        case AccountChange::Done:
            break;
        case AccountChange::UnknownAccount:
            return Refusal::UnknownAccount;
        case AccountChange::EmailTaken:
            return Refusal::EmailTaken;
        case AccountChange::NotAGuest:
            return Refusal::NotAGuest;
    }
    if (std::optional<Account> changed = m_Accounts.ByUserId(userId)) m_Profiles.UpdateIdentity(*changed);
    return Refusal::None;
}

bool GameState::DeleteAccount(const std::string& userId) {
    m_Sessions.EndAllOf(userId);
    bool removed = m_Accounts.Remove(userId);
    m_Heroes.Remove(userId);
    m_Inventory.Remove(userId);
    m_Profiles.Remove(userId);
    return removed;
}

bool GameState::IsLiveSession(std::string_view token) const { return SessionUser(token).has_value(); }

std::optional<std::string> GameState::SessionUser(std::string_view token) const {
    std::optional<std::string> user = m_Sessions.UserOf(token);
    if (user && !m_Accounts.Has(*user)) return std::nullopt;
    return user;
}

std::optional<zk::ProfileHttpResponseData> GameState::Profile(const std::string& userId) const {
    return m_Profiles.Get(userId);
}

std::optional<std::vector<zk::Zentrik::HeroHttpResponse>> GameState::Heroes(const std::string& userId) const {
    return m_Heroes.All(userId);
}

std::optional<SelectedHeroesData> GameState::SelectedHeroes(const std::string& userId) const {
    return m_Heroes.Selected(userId);
}

std::optional<zk::PlayerHttpResponseData> GameState::PlayerCard(const std::string& userId) const {
    std::optional<zk::ProfileHttpResponseData> profile = m_Profiles.Get(userId);
    std::optional<SelectedHeroesData> loadout = m_Heroes.Selected(userId);
    if (!profile || !loadout) return std::nullopt;
    return zk::PlayerHttpResponseData{profile->profile.nickname, profile->profile.verified, loadout->character,
                                      loadout->weapon,           loadout->secondary,        loadout->complement};
}

void GameState::RequestPasswordReset(std::string_view email) {
    std::optional<Account> account = m_Accounts.ByEmail(email);
    if (!account || !account->password) return;
    std::lock_guard lock(m_ResetMutex);
    m_PasswordResets.push_back(account->email);
}

std::vector<std::string> GameState::PasswordResetRequests() const {
    std::lock_guard lock(m_ResetMutex);
    return m_PasswordResets;
}

}  // namespace localbackend
