#pragma once
// The stateful mode's game state: accounts, sessions, heroes, profiles and the diagnostic events, shared
// by the route handlers (which run on several server threads at once) and the tests. Every operation is
// thread-safe. Nothing here knows HTTP: the routes turn refusals into status codes.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "localbackend/state/Accounts.hpp"
#include "localbackend/state/DiagnosticEventLog.hpp"
#include "localbackend/state/HeroStore.hpp"
#include "localbackend/state/InventoryStore.hpp"
#include "localbackend/state/ProfileStore.hpp"
#include "localbackend/state/Sessions.hpp"
#include "localbackend/state/SignInLimits.hpp"

namespace localbackend {

struct StatefulOptions {
    std::chrono::seconds sessionLifetime{std::chrono::hours(24)};
    std::chrono::seconds refreshLifetime{std::chrono::hours(24 * 30)};
    // The one region's room server. The region record carries the host alone: the client adds the
    // room service's port 5055 itself, so a room server in the backend listens on roomServicePort.
    std::string roomServiceHost = "127.0.0.1";
    std::uint16_t roomServicePort = 5055;
    std::string regionKey = "AR";
    int passwordIterations = 100000;        // PBKDF2-HMAC-SHA256
    std::size_t maxRecordedEvents = 10000;  // the newest are kept; 0 keeps none
    // A games-services auth code is this prefix and anything after it (what the client's stand-in
    // games-services sign-in hands out). Every such code is the stand-in's one player.
    std::string gamesAuthCodePrefix = "standin-auth-code-";
    // The games service's exchange of an auth code for its player (the subject); nullopt refuses the
    // code. Unset: the stand-in rule above. The account is picked by this, never by the nickname sent.
    std::function<std::optional<std::string>(std::string_view authCode)> gamesCodeSubject;
    SignInLimits signInLimits;
};

enum class Refusal {
    None,
    BadCredentials,  // unknown e-mail, wrong password, an account without a password
    EmailTaken,
    NotAGuest,
    UnknownAccount,
    InvalidGrant,  // a games-services auth code that is not one
    UnknownToken,  // a refresh token unknown, spent or expired
};

struct SignInResult {
    Refusal refusal = Refusal::None;
    SessionTokens tokens;
    bool newUser = false;  // the account was made by this sign-in
    explicit operator bool() const { return refusal == Refusal::None; }
};

class GameState {
public:
    explicit GameState(StatefulOptions options = {});

    const StatefulOptions& Options() const { return m_Options; }
    // Session expiry runs on this clock; tests move it on instead of waiting.
    void SetClock(std::function<StateClock::time_point()> now);

    // ---- Accounts and sessions. A new account gets the starter heroes, a loadout and a profile.
    SignInResult SignUpGuest();
    Refusal SignUpWithEmail(std::string_view email, std::string_view password, std::string nickname);
    SignInResult SignInWithEmail(std::string_view email, std::string_view password);
    // Signs the games-services player in, making the account on first sight (newUser).
    SignInResult SignInWithGamesCode(std::string_view authCode, const std::string& nickname);
    // A refresh token renews its session once.
    SignInResult Renew(std::string_view refreshToken);
    bool SignOut(std::string_view session);
    // Turns the signed-in guest into an e-mail account.
    Refusal FinishGuest(const std::string& userId, std::string_view email, std::string_view password,
                        std::string nickname);
    bool DeleteAccount(const std::string& userId);
    // The brakes on sign-in attempts and guest sign-ups (the routes ask it before the work).
    SignInLimiter& Limiter() { return m_Limiter; }

    // Whether a session token is live now (the room server's custom authentication asks this).
    bool IsLiveSession(std::string_view token) const;
    std::optional<std::string> SessionUser(std::string_view token) const;
    // Told of every session that a sign-out, a renewal or an account deletion ends (the room server drops
    // its connections); returns an id for RemoveSessionEndListener.
    std::size_t AddSessionEndListener(Sessions::EndListener listener) {
        return m_Sessions.AddEndListener(std::move(listener));
    }
    void RemoveSessionEndListener(std::size_t id) { m_Sessions.RemoveEndListener(id); }
    std::size_t LiveSessionCount() const { return m_Sessions.LiveCount(); }
    bool HasAccount(const std::string& userId) const { return m_Accounts.Has(userId); }
    std::optional<Account> AccountOf(const std::string& userId) const { return m_Accounts.ByUserId(userId); }
    std::size_t AccountCount() const { return m_Accounts.Size(); }

    // ---- What the signed-in player reads.
    std::optional<zk::ProfileHttpResponseData> Profile(const std::string& userId) const;
    std::optional<std::vector<zk::Zentrik::HeroHttpResponse>> Heroes(const std::string& userId) const;
    std::optional<SelectedHeroesData> SelectedHeroes(const std::string& userId) const;
    // Another player's card: nickname, verified mark and the loadout's four heroes.
    std::optional<zk::PlayerHttpResponseData> PlayerCard(const std::string& userId) const;
    std::vector<zk::ProfileAvatarHttpResponseProfile> AvatarPage(const std::string& userId, int page) const {
        return m_Profiles.AvatarPage(userId, page);
    }

    // ---- Inventory: items keep their index for life.
    std::optional<zk::Zentrik::InventoryHttpResponse> Inventory(const std::string& userId) const {
        return m_Inventory.Get(userId);
    }
    std::optional<std::int32_t> AddItem(const std::string& userId, zk::Zentrik::InventoryItemHttpResponse item) {
        return m_Inventory.Add(userId, std::move(item));
    }
    ConsumeResult ConsumeItem(const std::string& userId, std::int32_t index) {
        return m_Inventory.Consume(userId, index);
    }

    // ---- Account changes; each is false for an unknown user.
    bool ChangeNickname(const std::string& userId, const std::string& nickname) {
        return m_Profiles.ChangeNickname(userId, nickname);
    }
    // False too for an avatar id the backend does not offer.
    bool SelectAvatar(const std::string& userId, const std::string& avatarId) {
        return m_Profiles.SelectAvatar(userId, avatarId);
    }
    bool SetCryptoProgram(const std::string& userId, bool enabled) {
        return m_Profiles.SetCryptoProgram(userId, enabled);
    }
    bool SaveMessagingToken(const std::string& userId, MessagingToken token) {
        return m_Profiles.SaveMessagingToken(userId, std::move(token));
    }
    std::optional<MessagingToken> MessagingTokenOf(const std::string& userId) const {
        return m_Profiles.MessagingTokenOf(userId);
    }
    bool RequestEmailChange(const std::string& userId) { return m_Profiles.RequestEmailChange(userId); }
    int EmailChangeRequests(const std::string& userId) const { return m_Profiles.EmailChangeRequests(userId); }
    // Records a reset for an e-mail account (nothing for an unknown e-mail, and nothing tells them apart).
    void RequestPasswordReset(std::string_view email);
    // The e-mails of the accounts whose reset was asked for, in order.
    std::vector<std::string> PasswordResetRequests() const;

    // ---- Diagnostic events.
    void RecordEvent(DiagnosticEvent event) { m_Events.Record(std::move(event)); }
    std::vector<DiagnosticEvent> DiagnosticEvents() const { return m_Events.All(); }
    void ClearDiagnosticEvents() { m_Events.Clear(); }

private:
    void GiveNewPlayerItsThings(const Account& account);
    // Verifies against a fixed hash, so an unknown e-mail costs as long as a wrong password.
    void SpendVerifyTime(std::string_view password);

    const StatefulOptions m_Options;
    Accounts m_Accounts;
    Sessions m_Sessions;
    HeroStore m_Heroes;
    InventoryStore m_Inventory;
    ProfileStore m_Profiles;
    DiagnosticEventLog m_Events;
    mutable std::mutex m_ResetMutex;
    std::vector<std::string> m_PasswordResets;
    SignInLimiter m_Limiter;
    std::once_flag m_DummyOnce;
    PasswordHash m_DummyHash;
};

}  // namespace localbackend
