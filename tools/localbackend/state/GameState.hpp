#pragma once
// The stateful mode's game state: accounts, sessions, heroes, inventories, profiles, battle passes, the reward
// tracks, quests, leagues, roulette, boxes and shop, support forms and the diagnostic events, shared by the route
// handlers (which run on several server threads at once) and the tests. Everything but the support forms and the
// diagnostic events lives in one SQLite database (StatefulOptions::dataFolder; in memory without one), so a
// restarted backend keeps every account. Every claim, purchase and opening is one transaction: it fully happens or
// not at all, also when two requests race. Every operation is thread-safe. Nothing here knows HTTP: the routes
// turn refusals into status codes.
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
#include "localbackend/state/Database.hpp"
#include "localbackend/state/DiagnosticEventLog.hpp"
#include "localbackend/state/HeroStore.hpp"
#include "localbackend/state/InventoryStore.hpp"
#include "localbackend/state/ProfileStore.hpp"
#include "localbackend/state/PushChannels.hpp"
#include "localbackend/state/RewardStore.hpp"
#include "localbackend/state/Sessions.hpp"
#include "localbackend/state/SocialStore.hpp"
#include "localbackend/state/SignInLimits.hpp"
#include "heroes/BoxHttpResponse.hpp"
#include "profile/ProfileRewardHttpResponse.hpp"
#include "profile/QuestHttpResponse.hpp"
#include "profile/RankedHttpResponse.hpp"
#include "profile/SocialProfileHttpResponse.hpp"
#include "shop/ShopHttpResponse.hpp"

namespace localbackend {

struct StatefulOptions {
    // The folder of the state database ("state.db"); empty: a private in-memory database.
    std::string dataFolder;
    // Seeds what boxes and the roulette give: the same seed, account and count of openings give the same prize.
    std::uint64_t randomSeed = 20240601;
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
    // A team's shared match counts down from this on every member's push channel, one push a step; a zero step
    // sends them all at once.
    int teamCountdownFrom = 3;
    std::chrono::milliseconds teamCountdownStep{1000};
    // Gems a GOLD or CRYPTO track costs, and one battle-pass level.
    int battlePassPrice = 100;
    int battlePassPointPrice = 50;
    // When the leagues end and their rewards may be claimed, and when the quest categories end (Unix seconds).
    std::int32_t leaguesEndAt = 2000000000;
    std::int32_t questsEndAt = 2000000000;
    // Roulette tickets a new account gets.
    std::int32_t starterRouletteTickets = 1;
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

// Why a claim, purchase, opening or change was refused.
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
    UnknownItem,       // an id the backend does not know: a box, a level, a step, a mode, a quest, a league, a product
    NotOwned,          // a box the player does not hold
    NotReached,        // a level, a trophy count or a league's level not reached yet
    NotCompleted,      // a quest still in progress
    NotEnoughTokens,   // too little zeko or kv
    OutOfStock,
    StoreProduct,      // a product paid with money: only a store's receipt buys it
    ForeignReceipt,    // a receipt naming another player
    NoTickets,         // no roulette ticket left
    UnknownSignature,  // an advert signature the backend did not issue
    ForeignSignature,  // one issued to another player
    SignatureUsed,     // one spent already
    InLeague,          // entering a second league
    NotInLeague,       // claiming a league the player is not in
    LeagueRunning,     // claiming before the league has ended
    LeagueEnded,       // entering a league that has ended
    InvalidStep,       // an onboarding step outside 0..99
};

// What a claim, a purchase, an opening or a spin gave: items as granted (a stored item with its index; gems and
// kv go to the wallet), the heroes made of hero prizes and the skins of skin prizes.
struct Grants {
    GameRefusal refusal = GameRefusal::None;
    std::vector<zk::Zentrik::InventoryItemHttpResponse> items;
    std::vector<zk::Zentrik::HeroHttpResponse> heroes;
    std::vector<zk::Zentrik::SkinHttpResponse> skins;
    explicit operator bool() const { return refusal == GameRefusal::None; }
};

// A refusal or a value.
template <typename T>
struct Outcome {
    GameRefusal refusal = GameRefusal::None;
    T value{};
    explicit operator bool() const { return refusal == GameRefusal::None; }
};

// A roulette spin: the wheel, the won slot and its prize (the hero of a hero prize, else the item).
struct Spin {
    GameRefusal refusal = GameRefusal::None;
    zk::RouletteRewardHttpResponseData data;
    explicit operator bool() const { return refusal == GameRefusal::None; }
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
    bool SaveMessagingToken(const std::string& userId, const MessagingToken& token) {
        return m_Profiles.SaveMessagingToken(userId, token);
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

    // ---- Reward tracks: a level, a trophy-road step or a mode's unlock reward is claimed once.
    std::optional<zk::LevelRewardHttpResponseData> LevelRewards(const std::string& userId) const;
    Grants ClaimLevelReward(const std::string& userId, std::int32_t level);
    std::optional<zk::TrophyRoadRewardHttpResponseData> TrophyRoad(const std::string& userId) const;
    Grants ClaimTrophyRoadReward(const std::string& userId, const std::string& rewardId);
    std::optional<zk::UnlockModeRewardHttpResponseData> UnlockModeRewards(const std::string& userId) const;
    Grants ClaimUnlockModeReward(const std::string& userId, std::int32_t modeId);

    // ---- Onboarding: the step, 0 for a new account, 99 once finished.
    std::optional<std::int32_t> OnBoardingStep(const std::string& userId) const;
    GameRefusal SetOnBoardingStep(const std::string& userId, std::int32_t step);

    // ---- Roulette: a ticket spin spends one of the profile's tickets; an advert spin spends an issued pair once.
    zk::RouletteRewardHttpResponseData Wheel() const;
    Spin SpinWithTicket(const std::string& userId);
    std::optional<zk::RouletteRewardAdSignatureHttpResponseData> IssueAdSignature(const std::string& userId);
    Spin SpinWithAdvert(const std::string& userId, const std::string& hash, const std::string& signature);
    // The roulette tickets of the profile (tests); false for an unknown user.
    bool SetRouletteTickets(const std::string& userId, std::int32_t tickets);

    // ---- Social links (absolute http or https addresses, checked by the route) and the supported creator.
    std::optional<zk::SocialNetworksResponse> SocialLinks(const std::string& userId) const;
    bool SetSocialLinks(const std::string& userId, const zk::SocialNetworksResponse& links);
    bool SupportCreator(const std::string& userId, const std::string& code);
    std::optional<std::string> SupportedCreator(const std::string& userId) const;

    // ---- Quests: progress towards a maximum; a completed quest is claimed once.
    std::optional<zk::QuestHttpResponseData> Quests(const std::string& userId) const;
    Grants ClaimQuest(const std::string& userId, const std::string& questId);
    // A quest's progress (tests, and the matches later); false for an unknown user or quest.
    bool SetQuestProgress(const std::string& userId, const std::string& questId, std::int32_t progress);

    // ---- Ranked leagues: a player enters one league (paying its cost) and claims its reward once it has ended.
    std::optional<zk::RankedResponseData> Leagues(const std::string& userId) const;
    // The player's own row; an empty league id when in none.
    std::optional<zk::RankedParticipatorResponse> Participation(const std::string& userId) const;
    // One page (from 0) of the league's rows, highest score first; nullopt for an unknown league.
    std::optional<std::vector<zk::RankedParticipatorResponse>> Participants(const std::string& leagueId,
                                                                            std::int32_t page) const;
    GameRefusal EnterLeague(const std::string& userId, const std::string& leagueId);
    Outcome<zk::RewardResponse> ClaimLeagueReward(const std::string& userId, const std::string& leagueId);
    // The player's league score (tests, and the matches later); false when in no league.
    bool SetLeagueScore(const std::string& userId, std::int32_t score);

    // ---- Boxes: an owned box is taken from the inventory and opened into items and heroes.
    Outcome<zk::Zentrik::OpenBoxDataHttpResponse> OpenBox(const std::string& userId, std::int32_t boxId);

    // ---- Shop: the deals, the catalogue with its stock, purchases paid from the wallet, previews.
    std::vector<zk::Zentrik::Offer> Offers() const;
    zk::Zentrik::ShopCategoryHttpDataResponse Catalogue() const;
    // `receiptUser` is the receipt's user, which must be the buyer (the session's) when given.
    Grants Purchase(const std::string& userId, const std::string& productId, const std::string& receiptUser);
    // What buying would show: the heroes and skins of the product (nothing is granted).
    Outcome<Grants> Preview(const std::string& productId) const;

    // ---- Diagnostic events.
    void RecordEvent(DiagnosticEvent event) { m_Events.Record(std::move(event)); }
    std::vector<DiagnosticEvent> DiagnosticEvents() const { return m_Events.All(); }
    void ClearDiagnosticEvents() { m_Events.Clear(); }

    // ---- Friends, chat, clans and teams (the rules are the routes'), and the push channel's connections.
    SocialStore& Social() { return m_Social; }
    const SocialStore& Social() const { return m_Social; }
    PushChannels& Pushes() { return m_Pushes; }
    const PushChannels& Pushes() const { return m_Pushes; }
    // Unix seconds on the state's clock.
    std::int64_t UnixNow() const { return NowSeconds(); }

    // The state database (tests: its file).
    const std::shared_ptr<Database>& Db() const { return m_Db; }

private:
    void GiveNewPlayerItsThings(const Account& account);
    // Gives one prize inside the caller's transaction: gems and kv to the wallet, a hero item makes a hero, a skin
    // goes to the inventory and to the skins, anything else to the inventory. Throws Refused for an unknown user.
    void Grant(const std::string& userId, const zk::Zentrik::InventoryItemHttpResponse& prize, Grants& grants);
    // Runs a claim or purchase as one transaction; a refusal thrown inside rolls it back.
    template <typename F>
    GameRefusal Atomically(F&& f);
    // Deterministic per seed, account and the account's count of draws of that kind.
    std::uint64_t Draw(const std::string& userId, const std::string& kind);
    Spin SpinLocked(const std::string& userId);
    std::int64_t NowSeconds() const;
    // Verifies against a fixed hash, so an unknown e-mail costs as long as a wrong password.
    void SpendVerifyTime(std::string_view password);

    const StatefulOptions m_Options;
    std::shared_ptr<Database> m_Db;
    Accounts m_Accounts;
    Sessions m_Sessions;
    HeroStore m_Heroes;
    InventoryStore m_Inventory;
    ProfileStore m_Profiles;
    BattlePassStore m_BattlePass;
    RewardStore m_Rewards;
    SocialStore m_Social;
    PushChannels m_Pushes;
    DiagnosticEventLog m_Events;
    mutable std::mutex m_ResetMutex;
    std::vector<std::string> m_PasswordResets;
    SignInLimiter m_Limiter;
    mutable std::mutex m_SupportMutex;
    std::vector<SupportRequest> m_SupportRequests;
    std::once_flag m_DummyOnce;
    PasswordHash m_DummyHash;
    mutable std::mutex m_ClockMutex;
    std::function<StateClock::time_point()> m_Now;
};

}  // namespace localbackend
