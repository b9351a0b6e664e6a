#pragma once
// The stateful mode's game state: accounts, sessions, heroes, inventories, profiles, battle passes, support
// forms and the diagnostic events, shared by the route handlers (which run on several server threads at once) and the tests. Every operation is
// thread-safe. Nothing here knows HTTP: the routes turn refusals into status codes.
#include <array>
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
#include "localbackend/state/BattlePassStore.hpp"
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
    // Gems a GOLD or CRYPTO track costs, and one battle-pass level.
    int battlePassPrice = 100;
    int battlePassPointPrice = 50;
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

// Why a battle-pass purchase or claim was refused.
enum class GameRefusal {
    None,
    UnknownUser,
    UnknownSeason,
    FreeTrack,      // the FREE track is not sold
    AlreadyBought,
    NotEnoughGems,
    MaxLevel,       // every level is reached: no point to buy
    NotBought,      // a claim on a track not bought
    Locked,         // a step above the player's points
    NoPrize,        // a step without a prize
    AlreadyClaimed,
};

// What a battle-pass claim gave: the item (a hero prize's too), and the hero of a hero prize.
struct BattlePassClaim {
    GameRefusal refusal = GameRefusal::None;
    zk::Zentrik::InventoryItemHttpResponse item;
    std::optional<zk::Zentrik::HeroHttpResponse> hero;
    explicit operator bool() const { return refusal == GameRefusal::None; }
};

// Everything a claim-all gave: the items, and the heroes of hero prizes (not among the items).
struct BattlePassGrant {
    GameRefusal refusal = GameRefusal::None;
    std::vector<zk::Zentrik::InventoryItemHttpResponse> items;
    std::vector<zk::Zentrik::HeroHttpResponse> heroes;
};

// A form the support handler received.
struct SupportRequest {
    std::string title;
    std::string description;
    std::string type;
    std::string author;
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
    // Whether the WebSocket token belongs to a live session of this (existing) user: the "/connect" check.
    bool IsUsersWsToken(const std::string& userId, std::string_view wsToken) const {
        return m_Accounts.Has(userId) && m_Sessions.HoldsWsToken(userId, wsToken);
    }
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

    // ---- Heroes: the loadout, skins (the inventory's skin items, named by their index), seen, energy.
    std::optional<zk::Zentrik::HeroHttpResponse> HeroOf(const std::string& userId, const std::string& heroId) const {
        return m_Heroes.Hero(userId, heroId);
    }
    // A hero as given (tests); false for an unknown user.
    bool GiveHero(const std::string& userId, zk::Zentrik::HeroHttpResponse hero) {
        return m_Heroes.Add(userId, std::move(hero));
    }
    HeroChange SelectHeroes(const std::string& userId, const std::array<std::string, 4>& heroIds) {
        return m_Heroes.Select(userId, heroIds);
    }
    // The skins the user owns for the hero (same kind and model): nullopt for an unknown hero.
    std::optional<std::vector<zk::Zentrik::SkinHttpResponse>> SkinsOf(const std::string& userId,
                                                                      const std::string& heroId) const;
    // One of SkinsOf, or none for the default art.
    HeroChange SelectSkin(const std::string& userId, const std::string& heroId, const std::optional<std::string>& skinId);
    HeroChange SeeHero(const std::string& userId, const std::string& heroId) { return m_Heroes.See(userId, heroId); }
    HeroChange ChargeHero(const std::string& userId, const std::string& heroId) {
        return m_Heroes.Charge(userId, heroId);
    }

    // ---- Battle pass (points are the profile's, gems its wallet's).
    // nullopt for a season that does not exist.
    std::optional<std::array<BattlePassPurchasedResponse, BattlePassStore::kTracks>> BattlePassPurchases(
        const std::string& userId, int season) const;
    GameRefusal BuyBattlePass(const std::string& userId, int season, int type);
    GameRefusal BuyBattlePassPoint(const std::string& userId);
    BattlePassClaim ClaimBattlePass(const std::string& userId, int season, int type, int step);
    // Every step that can be claimed now, on every bought track.
    BattlePassGrant ClaimAllBattlePass(const std::string& userId, int season);
    // The current points and those of every season entry (tests); false for an unknown user.
    bool SetBattlePassPoints(const std::string& userId, std::int32_t points);

    // ---- Leaderboards and profile edits (tests set trophies and statistics this way).
    std::vector<zk::ProfileHttpResponseData> Profiles() const { return m_Profiles.All(); }
    bool EditProfile(const std::string& userId, const std::function<void(zk::ProfileHttpResponseData&)>& change) {
        return m_Profiles.Edit(userId, change);
    }

    // ---- Support forms ("/submit.php"), in order.
    void RecordSupportRequest(SupportRequest request);
    std::vector<SupportRequest> SupportRequests() const;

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
    // Gives a battle-pass prize: gems to the wallet, a hero to the heroes, anything else to the inventory.
    BattlePassClaim Grant(const std::string& userId, const BattlePassInfoRewardHttpResponse& prize);
    // Verifies against a fixed hash, so an unknown e-mail costs as long as a wrong password.
    void SpendVerifyTime(std::string_view password);

    const StatefulOptions m_Options;
    Accounts m_Accounts;
    Sessions m_Sessions;
    HeroStore m_Heroes;
    InventoryStore m_Inventory;
    ProfileStore m_Profiles;
    BattlePassStore m_BattlePass;
    DiagnosticEventLog m_Events;
    mutable std::mutex m_ResetMutex;
    std::vector<std::string> m_PasswordResets;
    SignInLimiter m_Limiter;
    mutable std::mutex m_SupportMutex;
    std::vector<SupportRequest> m_SupportRequests;
    std::once_flag m_DummyOnce;
    PasswordHash m_DummyHash;
};

}  // namespace localbackend
