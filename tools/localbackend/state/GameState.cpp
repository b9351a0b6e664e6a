/*
 * Runs the players' operations on one shared database. Claims, purchases, spins and league entries
 * go through Atomically: they check their conditions, take the payment or record the claim, and
 * then call Grant, which credits the wallet, adds a hero or stores an item. A thrown Refused
 * undoes the database changes and becomes the returned refusal. Sign-up uses Transact directly and
 * returns its refusals. The stores share the connection, so a store's own transaction joins the
 * one already open. Password hashing stays outside transactions, since an open one holds up every
 * other database use.
 */
#include "localbackend/state/GameState.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <functional>
#include <random>
#include <set>

#include "engine/json/JsonRecord.hpp"
#include "localbackend/state/GameContent.hpp"
#include "localbackend/state/SecureRandom.hpp"
#include "profile/Ranked.hpp"

namespace localbackend {

namespace {

// Thrown inside an Atomically block: the transaction rolls back and the refusal is answered.
struct Refused {
    GameRefusal refusal;
};

}  // namespace

// Members are initialised in the order the class declares them, not the order written here, so
// m_Options must be declared before the members that read it, and m_Db before the stores that take
// it. The parameter is moved from in the first line; everything after it has to read m_Options. A
// DatabaseError from Open leaves the constructor, and no GameState exists then.
GameState::GameState(StatefulOptions options)
    : m_Options(std::move(options)),
      m_Db(Database::Open(m_Options.dataFolder)),
      m_Accounts(m_Db),
      m_Sessions(m_Options.sessionLifetime, m_Options.refreshLifetime, m_Db),
      m_Heroes(m_Db),
      m_Inventory(m_Db),
      m_Profiles(m_Db),
      m_BattlePass(m_Db),
      m_Rewards(m_Db),
      m_Events(m_Options.maxRecordedEvents),
      m_Limiter(m_Options.signInLimits) {}

// The limiter and the sessions get copies first and the move into m_Now comes last, because a
// moved-from function could no longer be handed on. The lock covers m_Now alone, so for a moment
// the three parts may read different clocks.
void GameState::SetClock(std::function<StateClock::time_point()> now) {
    m_Limiter.SetClock(now);
    m_Sessions.SetClock(now);
    std::lock_guard lock(m_ClockMutex);
    m_Now = std::move(now);
}

// Uses the clock given to SetClock, or StateClock when none was given. The given function runs
// while m_ClockMutex is held, so it must not call SetClock or this method. Fractions are cut off:
// 1.9 seconds after the epoch counts as 1.
std::int64_t GameState::NowSeconds() const {
    StateClock::time_point now;
    {
        std::lock_guard lock(m_ClockMutex);
        now = m_Now ? m_Now() : StateClock::now();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
}

// Transact has already rolled back when Refused arrives here, so this step just turns the
// exception into a value. Other exceptions, such as DatabaseError, pass through after the same
// rollback. The rollback restores the database but not the variables f has filled in; a caller
// that collects results in them must drop these itself on a refusal. A normal return from f
// commits.
template <typename F>
GameRefusal GameState::Atomically(F&& f) {
    try {
        m_Db->Transact(std::forward<F>(f));
        return GameRefusal::None;
    } catch (const Refused& refused) {
        return refused.refusal;
    }
}

// Must be called inside the transaction that creates the account, as its callers do; otherwise a
// failure halfway would leave an account without heroes, items or a profile. The profile has to be
// created before Edit can set its tickets.
void GameState::GiveNewPlayerItsThings(const Account& account) {
    m_Heroes.GiveStarterSet(account.userId);
    m_Inventory.GiveStarterItems(account.userId);
    m_Profiles.Create(account);
    const std::int32_t tickets = m_Options.starterRouletteTickets;
    m_Profiles.Edit(account.userId, [tickets](zk::ProfileHttpResponseData& data) { data.profile.rouletteTickets = tickets; });
}

// Does the work of a password check for a sign-in that has no password to check, so the time of
// the answer does not tell whether an email has an account. The dummy hash uses the configured
// iteration count to cost the same. It is made once, at first need; threads arriving meanwhile
// wait for it, and if making it throws, the next call tries again.
void GameState::SpendVerifyTime(std::string_view password) {
    std::call_once(m_DummyOnce, [this] { m_DummyHash = HashPassword("", m_Options.passwordIterations); });
    static_cast<void>(VerifyPassword(password, m_DummyHash));
}

SignInResult GameState::SignUpGuest() {
    // The account and its things in one transaction: a killed process leaves both or neither.
    return m_Db->Transact([&] {
        // "guest" and a number from 1000 to 9998, as the client's own guest records are named.
        Account account = m_Accounts.CreateGuest("guest" + std::to_string(1000 + RandomBelow(8999)));
        GiveNewPlayerItsThings(account);
        // The session is issued inside the transaction as well: if Issue throws, the new account
        // and its things are rolled back with it.
        return SignInResult{Refusal::None, m_Sessions.Issue(account.userId), false};
    });
}

Refusal GameState::SignUpWithEmail(std::string_view email, std::string_view password, std::string nickname) {
    if (m_Accounts.ByEmail(email)) return Refusal::EmailTaken;  // saves the hash; the create checks again
    PasswordHash hash = HashPassword(password, m_Options.passwordIterations);  // outside the transaction: it is slow
    // Two sign-ups with the same email can both pass the first check while they hash. They are
    // serialised here, and the later one gets no account from CreateWithEmail and is answered
    // EmailTaken. Returning that refusal commits a transaction in which this method has given
    // nothing.
    return m_Db->Transact([&] {
        std::optional<Account> account = m_Accounts.CreateWithEmail(email, std::move(hash), std::move(nickname));
        if (!account) return Refusal::EmailTaken;
        GiveNewPlayerItsThings(*account);
        return Refusal::None;
    });
}

SignInResult GameState::SignInWithEmail(std::string_view email, std::string_view password) {
    std::optional<Account> account = m_Accounts.ByEmail(email);
    // An unknown email and an account without a password get the same refusal as a wrong password,
    // after a comparable amount of work.
    if (!account || !account->password) {
        SpendVerifyTime(password);
        return SignInResult{Refusal::BadCredentials, {}, false};
    }
    if (!VerifyPassword(password, *account->password)) return SignInResult{Refusal::BadCredentials, {}, false};
    return SignInResult{Refusal::None, m_Sessions.Issue(account->userId), false};
}

SignInResult GameState::SignInWithGamesCode(std::string_view authCode, const std::string& nickname) {
    std::optional<std::string> subject;
    // A configured resolver decides alone, and the prefix is then not looked at. Without one, a
    // code must start with the prefix and be longer than it: with a prefix of five characters, a
    // code of exactly those five is refused and one of six passes. Codes accepted this way all
    // lead to the same subject, and so to the same player.
    if (m_Options.gamesCodeSubject) {
        subject = m_Options.gamesCodeSubject(authCode);
    } else if (const std::string& prefix = m_Options.gamesAuthCodePrefix;
               authCode.size() > prefix.size() && authCode.substr(0, prefix.size()) == prefix) {
        subject = "standin-player";
    }
    // An empty subject is refused like a missing one, so it never becomes the key of a player.
    if (!subject || subject->empty()) return SignInResult{Refusal::InvalidGrant, {}, false};
    return m_Db->Transact([&] {
        bool created = false;
        // FindOrCreateGamesPlayer reports through created whether the account is new. Looking up
        // and creating happen in one transaction, so two simultaneous first sign-ins of a subject
        // are handled one after the other and the starter things are given once.
        Account account = m_Accounts.FindOrCreateGamesPlayer(*subject, nickname, created);
        if (created) GiveNewPlayerItsThings(account);
        return SignInResult{Refusal::None, m_Sessions.Issue(account.userId), created};
    });
}

SignInResult GameState::Renew(std::string_view refreshToken) {
    std::optional<SessionTokens> tokens = m_Sessions.Renew(refreshToken);
    if (!tokens) return SignInResult{Refusal::UnknownToken, {}, false};
    // The renewal needs just the token, so the account is checked afterwards. If the account is
    // gone, the session just renewed is ended, and the new tokens are dropped instead of being
    // handed out.
    if (!m_Accounts.Has(tokens->userId)) {
        m_Sessions.End(tokens->session);
        return SignInResult{Refusal::UnknownAccount, {}, false};
    }
    return SignInResult{Refusal::None, std::move(*tokens), false};
}

bool GameState::SignOut(std::string_view session) { return m_Sessions.End(session); }

// The checks before the hash answer the plain refusals without paying for the slow hashing. They
// prove nothing about the moment of the change, since another request can run in between, so
// AttachEmail decides again inside the transaction and its results map to the same refusals.
Refusal GameState::FinishGuest(const std::string& userId, std::string_view email, std::string_view password,
                               std::string nickname) {
    std::optional<Account> account = m_Accounts.ByUserId(userId);
    if (!account) return Refusal::UnknownAccount;
    if (!account->isGuest) return Refusal::NotAGuest;
    if (m_Accounts.ByEmail(email)) return Refusal::EmailTaken;
    PasswordHash hash = HashPassword(password, m_Options.passwordIterations);  // outside the transaction: it is slow
    // The account's change and the profile's copy of it in one transaction.
    return m_Db->Transact([&] {
        switch (m_Accounts.AttachEmail(userId, email, std::move(hash), std::move(nickname))) {
            case AccountChange::Done:
                break;
            case AccountChange::UnknownAccount:
                return Refusal::UnknownAccount;
            case AccountChange::EmailTaken:
                return Refusal::EmailTaken;
            case AccountChange::NotAGuest:
                return Refusal::NotAGuest;
        }
        // The account is read again because the profile must copy the values as AttachEmail stored
        // them; the record read at the top still describes the guest.
        if (std::optional<Account> changed = m_Accounts.ByUserId(userId)) m_Profiles.UpdateIdentity(*changed);
        return Refusal::None;
    });
}

bool GameState::DeleteAccount(const std::string& userId) {
    // Sessions end before the data goes, so requests with an old token are already refused while
    // the rows are removed. This step is outside the transaction: if the removal fails and rolls
    // back, the account remains and the player has to sign in again.
    m_Sessions.EndAllOf(userId);
    return m_Db->Transact([&] {
        // The result of the account's removal is kept while the other stores are emptied
        // regardless, so things left under a user id without an account go too. The return value
        // speaks for the account alone.
        bool removed = m_Accounts.Remove(userId);
        m_Heroes.Remove(userId);
        m_Inventory.Remove(userId);
        m_Profiles.Remove(userId);
        m_BattlePass.Remove(userId);
        m_Rewards.Remove(userId);
        return removed;
    });
}

bool GameState::IsLiveSession(std::string_view token) const { return SessionUser(token).has_value(); }

// A token counts only while its account exists. The second check covers a session that outlives
// its account, for example one issued while the deletion was running.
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
    // A card needs both the profile and the loadout; when either is missing the answer is none,
    // not a card with gaps.
    if (!profile || !loadout) return std::nullopt;
    return zk::PlayerHttpResponseData{profile->profile.nickname, profile->profile.verified, loadout->character,
                                      loadout->weapon,           loadout->secondary,        loadout->complement};
}

// Returns nothing in each case, so the caller cannot learn from it whether the email is known.
// What is recorded is the address stored with the account, not the text typed in. Accounts without
// a password have nothing to reset and are skipped.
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

// ---- Heroes.

namespace {

constexpr std::int32_t kSkinItem = content::kSkin;

// A model index as a number, so that "02" and "2" name the same model; nullopt for a text that is not one.
std::optional<int> Model(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    int value = 0;
    // The number must take up the whole text: "02" gives 2, while "7a" stops early and an empty
    // text is an error, and both of these give none.
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::vector<zk::Zentrik::SkinHttpResponse>> GameState::SkinsOf(const std::string& userId,
                                                                              const std::string& heroId) const {
    std::optional<zk::Zentrik::HeroHttpResponse> hero = m_Heroes.Hero(userId, heroId);
    // None means that there is no such hero, or one without a model. An empty list means that the
    // hero is there but no skin fits, which is also the answer for a missing inventory or a model
    // that is not a number.
    if (!hero || hero->genetic.asset.empty()) return std::nullopt;
    const std::string kind = HeroStore::SkinType(*hero);
    const std::optional<int> model = Model(hero->genetic.asset);
    std::vector<zk::Zentrik::SkinHttpResponse> skins;
    std::optional<zk::Zentrik::InventoryHttpResponse> inventory = m_Inventory.Get(userId);
    if (!inventory || !model) return skins;
    for (const zk::Zentrik::InventoryItemHttpResponse& item : inventory->items) {
        const zk::Zentrik::Attributes& attributes = item.attributes;
        // A skin fits when its type equals the hero's kind and its model has the same number, so
        // asset "05" fits a hero with "5". The hero's model is known to be a number by now, so a
        // skin whose asset cannot be read compares unequal and is skipped.
        if (item.id != kSkinItem || attributes.type != kind || Model(attributes.asset) != model) continue;
        zk::Zentrik::SkinHttpResponse skin;
        // The inventory index serves as the skin's id, the same rule Grant follows: the skin at
        // index 12 has id "12". SelectSkin finds it again by this text.
        skin.id = std::to_string(item.index);
        skin.serie = attributes.serie;
        skin.type = kind;
        skin.asset = attributes.asset;
        skin.userId = userId;
        skins.push_back(std::move(skin));
    }
    return skins;
}

HeroChange GameState::SelectSkin(const std::string& userId, const std::string& heroId,
                                 const std::optional<std::string>& skinId) {
    // No skin id means taking the current skin off, which needs no look at the inventory.
    if (!skinId) return m_Heroes.SetSkin(userId, heroId, std::nullopt);
    // The skin is searched among those SkinsOf lists, so a player can select a skin only when the
    // inventory holds it and it fits this hero. A hero without a model is answered UnknownHero,
    // because SkinsOf gives none for it.
    std::optional<std::vector<zk::Zentrik::SkinHttpResponse>> skins = SkinsOf(userId, heroId);
    if (!skins) return HeroChange::UnknownHero;
    for (zk::Zentrik::SkinHttpResponse& skin : *skins)
        if (skin.id == *skinId) return m_Heroes.SetSkin(userId, heroId, std::move(skin));
    return HeroChange::UnknownSkin;
}

// ---- Grants.

void GameState::Grant(const std::string& userId, const zk::Zentrik::InventoryItemHttpResponse& prize, Grants& grants) {
    // Works on a copy, since prize may refer to an entry of the fixed content tables and the index
    // is filled in below. The caller must be inside Atomically: the Refused thrown here relies on
    // it to undo the payment or claim made earlier.
    zk::Zentrik::InventoryItemHttpResponse item = prize;
    if (item.id == content::kGems || item.id == content::kKv) {
        const double amount = item.amount;
        const bool gems = item.id == content::kGems;
        // Edit returns false when the user has no profile, and the grant is then refused instead
        // of being lost silently.
        if (!m_Profiles.Edit(userId, [amount, gems](zk::ProfileHttpResponseData& data) {
                (gems ? data.profile.wallet.balances.gems : data.profile.wallet.balances.kv) += amount;
            }))
            throw Refused{GameRefusal::UnknownUser};
        item.index = -1;  // the wallet's, not the inventory's
        grants.items.push_back(std::move(item));
        return;
    }
    // A hero prize goes into grants.heroes and not into grants.items, so callers must look at the
    // heroes before they take the first item. Missing attributes fall back to type "50" and asset
    // "0".
    if (content::IsHeroItem(item.id)) {
        std::optional<zk::Zentrik::HeroHttpResponse> hero = m_Heroes.AddHero(
            userId, item.attributes.type.value_or("50"), item.attributes.asset.value_or("0"), item.name);
        if (!hero) throw Refused{GameRefusal::UnknownUser};
        grants.heroes.push_back(std::move(*hero));
        return;
    }
    std::optional<std::int32_t> index = m_Inventory.Add(userId, item);
    if (!index) throw Refused{GameRefusal::UnknownUser};
    item.index = *index;
    // A skin is reported twice: as a skin record here and as the stored item below, both with the
    // same index.
    if (item.id == kSkinItem) {
        zk::Zentrik::SkinHttpResponse skin;
        skin.id = std::to_string(item.index);  // a skin's id is its item index (what "/heroes/skins/" lists)
        skin.serie = item.attributes.serie;
        skin.type = item.attributes.type.value_or("00");
        skin.asset = item.attributes.asset;
        skin.userId = userId;
        grants.skins.push_back(std::move(skin));
    }
    grants.items.push_back(std::move(item));
}

// Gives the number for a player's next draw of one kind, fully determined by the configured seed,
// the player with the kind, and a running count. The same seed and history therefore repeat the
// same results. NextCount runs in the caller's transaction, so a refused operation does not use up
// a number. std::hash differs between standard libraries, and so can the series.
std::uint64_t GameState::Draw(const std::string& userId, const std::string& kind) {
    const std::int64_t count = m_Rewards.NextCount(userId, "draws." + kind);
    const std::uint64_t seed = m_Options.randomSeed;
    const std::size_t user = std::hash<std::string>{}(userId + "/" + kind);
    // seed_seq keeps 32 bits of each element, so the 64-bit values are passed as a low and a high
    // half; passing them whole would lose the upper bits.
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                           static_cast<std::uint32_t>(user), static_cast<std::uint32_t>(user >> 32),
                           static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(count >> 32)};
    std::mt19937_64 generator(sequence);
    return generator();
}

// ---- Battle pass.

std::optional<std::array<BattlePassPurchasedResponse, BattlePassStore::kTracks>> GameState::BattlePassPurchases(
    const std::string& userId, int season) const {
    if (!BattlePassStore::Season(season)) return std::nullopt;
    return m_BattlePass.Purchases(userId, season);
}

// The type is used as an index into the purchases, so the caller must already have limited it to
// the existing tracks. The season and the free track are settled first, as they need no database.
GameRefusal GameState::BuyBattlePass(const std::string& userId, int season, int type) {
    if (!BattlePassStore::Season(season)) return GameRefusal::UnknownSeason;
    if (type == 0) return GameRefusal::FreeTrack;
    const double price = m_Options.battlePassPrice;
    return Atomically([&] {
        if (m_BattlePass.Purchases(userId, season)[static_cast<std::size_t>(type)].isPurchased)
            throw Refused{GameRefusal::AlreadyBought};
        std::optional<zk::ProfileHttpResponseData> profile = m_Profiles.Get(userId);
        if (!profile) throw Refused{GameRefusal::UnknownUser};
        // A balance equal to the price is enough and leaves 0. Checking and paying are in one
        // transaction, so two purchases at once cannot both spend the same gems.
        if (profile->profile.wallet.balances.gems < price) throw Refused{GameRefusal::NotEnoughGems};
        m_Profiles.Edit(userId, [price](zk::ProfileHttpResponseData& data) { data.profile.wallet.balances.gems -= price; });
        // Buy comes after the payment; if it reports the track as already bought, the throw gives
        // the gems back with the rollback.
        if (!m_BattlePass.Buy(userId, season, type)) throw Refused{GameRefusal::AlreadyBought};
    });
}

GameRefusal GameState::BuyBattlePassPoint(const std::string& userId) {
    const double price = m_Options.battlePassPointPrice;
    return Atomically([&] {
        std::optional<zk::ProfileHttpResponseData> profile = m_Profiles.Get(userId);
        if (!profile) throw Refused{GameRefusal::UnknownUser};
        // The limit is checked before the balance, so a player at the last step hears MaxLevel
        // even without enough gems.
        if (profile->profile.battlePassPoints.value >= BattlePassStore::kSteps) throw Refused{GameRefusal::MaxLevel};
        if (profile->profile.wallet.balances.gems < price) throw Refused{GameRefusal::NotEnoughGems};
        m_Profiles.Edit(userId, [price](zk::ProfileHttpResponseData& data) {
            zk::ProfileHttpResponseProfile& changed = data.profile;
            changed.wallet.balances.gems -= price;
            ++changed.battlePassPoints.value;
            // The points are kept once for the profile and once in each season entry. Both are
            // raised in the same edit so that they do not drift apart; SetBattlePassPoints writes
            // them together for the same reason.
            for (zk::ProfileBattlePassSeassonHttpResponse& season : changed.battlePassSeassons)
                ++season.battlePassPoint.value;
        });
    });
}

// Sets the value as given, without a limit. ClaimAllBattlePass therefore caps it at the number of
// steps when it reads it.
bool GameState::SetBattlePassPoints(const std::string& userId, std::int32_t points) {
    return m_Profiles.Edit(userId, [points](zk::ProfileHttpResponseData& data) {
        data.profile.battlePassPoints.value = points;
        for (zk::ProfileBattlePassSeassonHttpResponse& season : data.profile.battlePassSeassons)
            season.battlePassPoint.value = points;
    });
}

namespace {

zk::Zentrik::InventoryItemHttpResponse PrizeItem(const BattlePassInfoRewardHttpResponse& prize) {
    zk::Zentrik::InventoryItemHttpResponse item;
    item.id = prize.id;
    item.amount = prize.amount;
    item.attributes = prize.attributes;
    item.name = prize.name;
    return item;
}

// The claim's answer from what the prize granted: the item (with its index when stored), and the hero of a hero
// prize (its item is then the prize as listed).
BattlePassClaim ClaimOf(const BattlePassInfoRewardHttpResponse& prize, Grants& grants) {
    // Starts from the prize as listed, so a hero claim still carries an item. The results are
    // moved out of grants, and just the first of each is looked at, so it must hold the result of
    // a single prize.
    BattlePassClaim claim;
    claim.item = PrizeItem(prize);
    if (!grants.heroes.empty())
        claim.hero = std::move(grants.heroes.front());
    else if (!grants.items.empty())
        claim.item = std::move(grants.items.front());
    return claim;
}

}  // namespace

BattlePassClaim GameState::ClaimBattlePass(const std::string& userId, int season, int type, int step) {
    const BattlePassInfoDataHttpResponse* tables = BattlePassStore::Season(season);
    if (!tables) return BattlePassClaim{GameRefusal::UnknownSeason, {}, std::nullopt};
    BattlePassClaim claim;
    claim.refusal = Atomically([&] {
        std::optional<zk::ProfileHttpResponseData> profile = m_Profiles.Get(userId);
        if (!profile) throw Refused{GameRefusal::UnknownUser};
        // Ownership is checked before the step, so a player without the track hears NotBought even
        // for a step beyond their points.
        if (!m_BattlePass.Purchases(userId, season)[static_cast<std::size_t>(type)].isPurchased)
            throw Refused{GameRefusal::NotBought};
        // Steps count from 1 up to the player's points: with 12 points step 12 can be claimed,
        // while 13 and 0 are Locked.
        if (step < 1 || step > profile->profile.battlePassPoints.value) throw Refused{GameRefusal::Locked};
        const BattlePassInfoRewardHttpResponse* prize =
            BattlePassStore::Prize(BattlePassStore::Track(*tables, type), step);
        if (!prize) throw Refused{GameRefusal::NoPrize};
        // The claim is recorded before the prize is given, and a second claim of the step fails
        // here. If Grant then refuses, the rollback also removes the mark, so the prize can still
        // be claimed later.
        if (!m_BattlePass.MarkClaimed(userId, season, type, step)) throw Refused{GameRefusal::AlreadyClaimed};
        Grants grants;
        Grant(userId, PrizeItem(*prize), grants);
        // This replaces the whole claim, its refusal included. That is fine because the result of
        // Atomically is assigned to claim.refusal after the block has finished.
        claim = ClaimOf(*prize, grants);
    });
    return claim;
}

BattlePassGrant GameState::ClaimAllBattlePass(const std::string& userId, int season) {
    const BattlePassInfoDataHttpResponse* tables = BattlePassStore::Season(season);
    if (!tables) return BattlePassGrant{GameRefusal::UnknownSeason, {}, {}};
    BattlePassGrant grant;
    grant.refusal = Atomically([&] {
        std::optional<zk::ProfileHttpResponseData> profile = m_Profiles.Get(userId);
        if (!profile) throw Refused{GameRefusal::UnknownUser};
        // Points can be above the last step, for instance through SetBattlePassPoints, and the
        // loop must not ask for steps past the end of the track.
        const std::int32_t points = std::min(profile->profile.battlePassPoints.value, BattlePassStore::kSteps);
        const auto purchases = m_BattlePass.Purchases(userId, season);
        for (int type = 0; type < BattlePassStore::kTracks; ++type) {
            if (!purchases[static_cast<std::size_t>(type)].isPurchased) continue;
            for (int step = 1; step <= points; ++step) {
                const BattlePassInfoRewardHttpResponse* prize =
                    BattlePassStore::Prize(BattlePassStore::Track(*tables, type), step);
                // A step without a prize or already claimed is skipped, not refused. With 3 points
                // and two owned tracks up to six prizes come out; a second call then succeeds with
                // empty lists.
                if (!prize || !m_BattlePass.MarkClaimed(userId, season, type, step)) continue;
                // A fresh Grants for each prize, because ClaimOf takes the first entry; a shared
                // one would mix the prizes.
                Grants grants;
                Grant(userId, PrizeItem(*prize), grants);
                BattlePassClaim claim = ClaimOf(*prize, grants);
                if (claim.hero)
                    grant.heroes.push_back(std::move(*claim.hero));
                else
                    grant.items.push_back(std::move(claim.item));
            }
        }
    });
    // A refusal halfway rolls the database back but leaves the prizes collected so far in grant,
    // so an answer with empty lists is built instead.
    if (grant.refusal != GameRefusal::None) return BattlePassGrant{grant.refusal, {}, {}};
    return grant;
}

// ---- Support forms.

void GameState::RecordSupportRequest(SupportRequest request) {
    // Bounded as the diagnostic events are: the newest are kept.
    const std::size_t keep = m_Options.maxRecordedEvents;
    std::lock_guard lock(m_SupportMutex);
    // Must come before the eviction: with nothing to keep, the size test below would be true for
    // an empty vector and erase would have no element to remove.
    if (keep == 0) return;
    if (m_SupportRequests.size() >= keep) m_SupportRequests.erase(m_SupportRequests.begin());
    m_SupportRequests.push_back(std::move(request));
}

std::vector<SupportRequest> GameState::SupportRequests() const {
    std::lock_guard lock(m_SupportMutex);
    return m_SupportRequests;
}

// ---- Reward tracks.

namespace {

// Unwraps a profile lookup or refuses with UnknownUser, so it belongs inside an Atomically block.
// The reference points into the caller's optional. With a temporary it lasts until the end of that
// statement, which is why callers read one field at once or copy the value.
template <typename T>
const T& Known(const std::optional<T>& value) {
    if (!value) throw Refused{GameRefusal::UnknownUser};
    return *value;
}

}  // namespace

std::optional<zk::LevelRewardHttpResponseData> GameState::LevelRewards(const std::string& userId) const {
    // The profile stands for the player's existence here and in the other readers: none means an
    // unknown player, while a known one without claims gets the full list and an empty track.
    if (!m_Profiles.Get(userId)) return std::nullopt;
    zk::LevelRewardHttpResponseData data;
    data.rewards.emplace();
    for (const content::LevelReward& reward : content::LevelRewards()) data.rewards->push_back({reward.level, reward.reward});
    for (const std::string& level : m_Rewards.Claimed(userId, "level"))
        data.track.push_back({userId, static_cast<std::int32_t>(std::stol(level))});
    // Claims are stored under text keys, and as text "10" sorts before "2". Sorting the numbers
    // gives 1, 2, 10.
    std::sort(data.track.begin(), data.track.end(), [](const auto& a, const auto& b) { return a.level < b.level; });
    return data;
}

Grants GameState::ClaimLevelReward(const std::string& userId, std::int32_t level) {
    Grants grants;
    grants.refusal = Atomically([&] {
        const auto& table = content::LevelRewards();
        auto reward = std::find_if(table.begin(), table.end(), [level](const auto& r) { return r.level == level; });
        // The checks go from the table to the player to the claim: an unknown level, a level not
        // reached yet, then one already claimed. MarkClaimed stands last since it writes, and its
        // false result is what stops a second claim.
        if (reward == table.end()) throw Refused{GameRefusal::UnknownItem};
        if (Known(m_Profiles.Get(userId)).profile.level < level) throw Refused{GameRefusal::NotReached};
        if (!m_Rewards.MarkClaimed(userId, "level", std::to_string(level))) throw Refused{GameRefusal::AlreadyClaimed};
        Grant(userId, reward->reward, grants);
    });
    return grants;
}

std::optional<zk::TrophyRoadRewardHttpResponseData> GameState::TrophyRoad(const std::string& userId) const {
    if (!m_Profiles.Get(userId)) return std::nullopt;
    const std::set<std::string> claimed = m_Rewards.Claimed(userId, "trophy");
    zk::TrophyRoadRewardHttpResponseData data;
    data.rewards.emplace();
    for (const content::TrophyRoadStep& step : content::TrophyRoad()) {
        // One lookup feeds both parts of the answer, the flag in the reward list and the player's
        // track, so the two cannot disagree.
        const bool tracked = claimed.contains(step.id);
        data.rewards->push_back({step.id, step.trophiesNeeded, tracked, step.reward});
        if (tracked) data.track.push_back({userId, step.id});
    }
    return data;
}

Grants GameState::ClaimTrophyRoadReward(const std::string& userId, const std::string& rewardId) {
    Grants grants;
    grants.refusal = Atomically([&] {
        const auto& road = content::TrophyRoad();
        auto step = std::find_if(road.begin(), road.end(), [&rewardId](const auto& s) { return s.id == rewardId; });
        if (step == road.end()) throw Refused{GameRefusal::UnknownItem};
        // Reaching the number exactly is enough: "road-3" opens at 300 cups and is refused at 299.
        // The cups are a threshold and are not spent.
        if (Known(m_Profiles.Get(userId)).profile.cups.total < step->trophiesNeeded)
            throw Refused{GameRefusal::NotReached};
        if (!m_Rewards.MarkClaimed(userId, "trophy", rewardId)) throw Refused{GameRefusal::AlreadyClaimed};
        Grant(userId, step->reward, grants);
    });
    return grants;
}

std::optional<zk::UnlockModeRewardHttpResponseData> GameState::UnlockModeRewards(const std::string& userId) const {
    if (!m_Profiles.Get(userId)) return std::nullopt;
    const std::set<std::string> claimed = m_Rewards.Claimed(userId, "mode");
    zk::UnlockModeRewardHttpResponseData data;
    data.rewards.emplace();
    for (const content::UnlockModeReward& reward : content::UnlockModeRewards()) {
        data.rewards->push_back({reward.modeId, reward.reward, reward.trophies});
        // Mode ids are stored as text, so the number is converted in the same way here and in
        // ClaimUnlockModeReward; a different form would not be found again.
        if (claimed.contains(std::to_string(reward.modeId))) data.track.push_back({userId, reward.modeId});
    }
    return data;
}

Grants GameState::ClaimUnlockModeReward(const std::string& userId, std::int32_t modeId) {
    Grants grants;
    grants.refusal = Atomically([&] {
        const auto& table = content::UnlockModeRewards();
        auto reward = std::find_if(table.begin(), table.end(), [modeId](const auto& r) { return r.modeId == modeId; });
        if (reward == table.end()) throw Refused{GameRefusal::UnknownItem};
        if (Known(m_Profiles.Get(userId)).profile.cups.total < reward->trophies) throw Refused{GameRefusal::NotReached};
        // The kind "mode" keeps these claims apart from the levels, so mode 3 and level 3 can both
        // be claimed by one player.
        if (!m_Rewards.MarkClaimed(userId, "mode", std::to_string(modeId))) throw Refused{GameRefusal::AlreadyClaimed};
        Grant(userId, reward->reward, grants);
    });
    return grants;
}

// ---- Onboarding.

std::optional<std::int32_t> GameState::OnBoardingStep(const std::string& userId) const {
    if (!m_Profiles.Get(userId)) return std::nullopt;
    std::optional<std::string> step = m_Rewards.Value(userId, "onboarding");
    // A player who has stored no step yet is at 0; none is kept for an unknown player.
    return step ? static_cast<std::int32_t>(std::stol(*step)) : 0;
}

GameRefusal GameState::SetOnBoardingStep(const std::string& userId, std::int32_t step) {
    // Accepts 0 to 99, both included, and refuses the rest before the database is touched.
    if (step < 0 || step > 99) return GameRefusal::InvalidStep;
    return Atomically([&] {
        // Called for its throw alone: without it a value would be stored for a user who has no
        // profile.
        Known(m_Profiles.Get(userId));
        m_Rewards.SetValue(userId, "onboarding", std::to_string(step));
    });
}

// ---- Roulette.

zk::RouletteRewardHttpResponseData GameState::Wheel() const {
    zk::RouletteRewardHttpResponseData data;
    for (const content::WheelSlot& slot : content::Wheel()) {
        zk::RouletteRewardHttpResponsePicked picked{slot.id, slot.probability, slot.rank, slot.reward};
        // The list is chosen by rank, and a rank other than "ultra" or "hot" lands in normal.
        std::vector<zk::RouletteRewardHttpResponsePicked>& list =
            slot.rank == "ultra" ? data.ultra : slot.rank == "hot" ? data.hot : data.normal;
        list.push_back(std::move(picked));
    }
    return data;
}

// Draws a slot, grants its prize and builds the answer. It opens no transaction of its own: the
// caller must be inside Atomically and must already have taken the ticket or the signature, so
// that a failure here gives it back.
Spin GameState::SpinLocked(const std::string& userId) {
    const std::vector<content::WheelSlot>& wheel = content::Wheel();
    std::int64_t total = 0;
    for (const content::WheelSlot& slot : wheel) total += slot.probability;
    // The remainder brings the draw into 0 to total - 1, which is 0 to 99 with the present wheel.
    std::int64_t roll = static_cast<std::int64_t>(Draw(userId, "roulette") % static_cast<std::uint64_t>(total));
    const content::WheelSlot* won = &wheel.back();
    for (const content::WheelSlot& slot : wheel) {
        // Each slot passed takes its weight off the roll. A roll of 17 becomes 15, 12 and then 2
        // after the first three slots (2, 3 and 10), and 2 is below the 5 of "hot-skin", which
        // wins. As the roll starts below the total, a slot is found before the end; the last slot
        // is merely the starting value.
        if (roll < slot.probability) {
            won = &slot;
            break;
        }
        roll -= slot.probability;
    }
    Grants grants;
    Grant(userId, won->reward, grants);
    Spin spin;
    spin.data = Wheel();
    spin.data.picked = zk::RouletteRewardHttpResponsePicked{won->id, won->probability, won->rank, won->reward};
    // For a hero grants.items is empty, so the item is taken from the wheel as listed and the new
    // hero travels as JSON text. Otherwise the granted item is used, because it carries the index
    // it was stored under.
    if (!grants.heroes.empty()) {
        spin.data.hero = engine::json::WriteRecord(grants.heroes.front());
        spin.data.item = won->reward;
    } else {
        spin.data.item = grants.items.front();
    }
    return spin;
}

Spin GameState::SpinWithTicket(const std::string& userId) {
    Spin spin;
    spin.refusal = Atomically([&] {
        // The ticket is checked and taken in the same transaction as the draw, so one ticket
        // cannot pay for two spins, and a failed spin returns it.
        if (Known(m_Profiles.Get(userId)).profile.rouletteTickets <= 0) throw Refused{GameRefusal::NoTickets};
        m_Profiles.Edit(userId, [](zk::ProfileHttpResponseData& data) { --data.profile.rouletteTickets; });
        spin = SpinLocked(userId);
    });
    return spin;
}

std::optional<zk::RouletteRewardAdSignatureHttpResponseData> GameState::IssueAdSignature(const std::string& userId) {
    if (!m_Profiles.Get(userId)) return std::nullopt;
    zk::RouletteRewardAdSignatureHttpResponseData pair{RandomHex(32), RandomHex(16)};
    // The pair is stored with the player's id before it is returned, so SpinWithAdvert can find it
    // and can tell when someone else presents it.
    m_Rewards.AddSignature(pair.hash, pair.signature, userId);
    return pair;
}

Spin GameState::SpinWithAdvert(const std::string& userId, const std::string& hash, const std::string& signature) {
    Spin spin;
    spin.refusal = Atomically([&] {
        Known(m_Profiles.Get(userId));
        // The signature is spent inside the transaction: a second use is refused, and if the spin
        // after it fails, the signature becomes usable again. The three failures keep separate
        // refusals so that the answer can name the cause.
        switch (m_Rewards.SpendSignature(hash, signature, userId)) {
            case SignatureUse::Spent:
                break;
            case SignatureUse::Unknown:
                throw Refused{GameRefusal::UnknownSignature};
            case SignatureUse::Foreign:
                throw Refused{GameRefusal::ForeignSignature};
            case SignatureUse::AlreadyUsed:
                throw Refused{GameRefusal::SignatureUsed};
        }
        spin = SpinLocked(userId);
    });
    return spin;
}

bool GameState::SetRouletteTickets(const std::string& userId, std::int32_t tickets) {
    return m_Profiles.Edit(userId, [tickets](zk::ProfileHttpResponseData& data) { data.profile.rouletteTickets = tickets; });
}

// ---- Social links and creator support.

std::optional<zk::SocialNetworksResponse> GameState::SocialLinks(const std::string& userId) const {
    if (!m_Profiles.Get(userId)) return std::nullopt;
    zk::SocialNetworksResponse links;
    links.twitchURL = m_Rewards.Value(userId, "social.twitch");
    links.tiktokURL = m_Rewards.Value(userId, "social.tiktok");
    links.youtubeURL = m_Rewards.Value(userId, "social.youtube");
    return links;
}

bool GameState::SetSocialLinks(const std::string& userId, const zk::SocialNetworksResponse& links) {
    return Atomically([&] {
               Known(m_Profiles.Get(userId));
               // Links that are absent leave the stored value as it was, so a player can change
               // one without sending the others. The writes share a transaction and are kept or
               // dropped together.
               if (links.twitchURL) m_Rewards.SetValue(userId, "social.twitch", *links.twitchURL);
               if (links.tiktokURL) m_Rewards.SetValue(userId, "social.tiktok", *links.tiktokURL);
               if (links.youtubeURL) m_Rewards.SetValue(userId, "social.youtube", *links.youtubeURL);
           }) == GameRefusal::None;
}

bool GameState::SupportCreator(const std::string& userId, const std::string& code) {
    return Atomically([&] {
               Known(m_Profiles.Get(userId));
               m_Rewards.SetValue(userId, "creator", code);
           }) == GameRefusal::None;
}

std::optional<std::string> GameState::SupportedCreator(const std::string& userId) const {
    return m_Rewards.Value(userId, "creator");
}

// ---- Quests.

std::optional<zk::QuestHttpResponseData> GameState::Quests(const std::string& userId) const {
    if (!m_Profiles.Get(userId)) return std::nullopt;
    const std::set<std::string> claimed = m_Rewards.Claimed(userId, "quest");
    zk::QuestHttpResponseData data;
    data.categories.emplace();
    for (const content::QuestCategory& category : content::QuestCategories()) {
        zk::QuestResponseCategory out;
        out.category = category.name;
        out.isCrypto = category.isCrypto;
        out.endsAt = m_Options.questsEndAt;
        for (const content::Quest& quest : content::Quests()) {
            // Goes through the whole quest list for each category, so the quests keep the table's
            // order within it.
            if (quest.category != category.name) continue;
            std::optional<std::string> stored = m_Rewards.Value(userId, "quest." + quest.id);
            // A stored value replaces the starting progress, and the result is capped for display:
            // 14 stored for a quest of 10 is shown as 10. With nothing stored, "daily-login" shows
            // 1 of 1.
            const std::int32_t progress =
                std::min(stored ? static_cast<std::int32_t>(std::stol(*stored)) : quest.startProgress, quest.maxProgress);
            zk::QuestResponse row;
            row.id = quest.id;
            row.description = quest.description;
            row.progress = progress;
            // The claim is tested first, since a claimed quest normally has full progress too and
            // would otherwise appear as completed again.
            row.status = claimed.contains(quest.id)          ? "claimed"
                         : progress >= quest.maxProgress ? "completed"
                                                         : "in_progress";
            row.type = quest.type;
            row.isCrypto = category.isCrypto;
            row.maxProgress = quest.maxProgress;
            for (const auto& reward : quest.rewards) row.rewards.push_back({reward.id, reward.amount, false, 0});
            out.quests.push_back(std::move(row));
        }
        data.categories->push_back(std::move(out));
    }
    return data;
}

Grants GameState::ClaimQuest(const std::string& userId, const std::string& questId) {
    Grants grants;
    grants.refusal = Atomically([&] {
        const content::Quest* quest = content::QuestOfId(questId);
        if (!quest) throw Refused{GameRefusal::UnknownItem};
        Known(m_Profiles.Get(userId));
        // Tested before the progress, so a claimed quest is answered AlreadyClaimed even when its
        // progress has since been set back.
        if (m_Rewards.IsClaimed(userId, "quest", questId)) throw Refused{GameRefusal::AlreadyClaimed};
        std::optional<std::string> stored = m_Rewards.Value(userId, "quest." + questId);
        const std::int32_t progress = stored ? static_cast<std::int32_t>(std::stol(*stored)) : quest->startProgress;
        if (progress < quest->maxProgress) throw Refused{GameRefusal::NotCompleted};
        // The result can be ignored: the claim was found absent above, and the open transaction
        // keeps other uses of the connection out until this one ends.
        m_Rewards.MarkClaimed(userId, "quest", questId);
        // The rewards gather in one Grants, and either all are given or none: "daily-kills" gives
        // 25 gems and one ticket item.
        for (const auto& reward : quest->rewards) Grant(userId, reward, grants);
    });
    return grants;
}

bool GameState::SetQuestProgress(const std::string& userId, const std::string& questId, std::int32_t progress) {
    if (!content::QuestOfId(questId) || !m_Profiles.Get(userId)) return false;
    // A negative progress is stored as 0. A value above the maximum is stored as it is, and Quests
    // caps it when reading.
    m_Rewards.SetValue(userId, "quest." + questId, std::to_string(std::max(progress, 0)));
    return true;
}

// ---- Ranked leagues.

namespace {
constexpr std::size_t kParticipantsPerPage = 20;
}  // namespace

std::optional<zk::RankedResponseData> GameState::Leagues(const std::string& userId) const {
    std::optional<zk::RankedParticipatorResponse> me = Participation(userId);
    if (!me) return std::nullopt;
    // A player in no league has an empty rankedId, and no claim is looked up then.
    const bool claimedMine = !me->rankedId.empty() && m_Rewards.IsClaimed(userId, "ranked", me->rankedId);
    zk::RankedResponseData data;
    data.rankeds.emplace();
    for (const content::League& league : content::Leagues()) {
        zk::RankedResponse out;
        out.id = league.id;
        out.category = league.category;
        out.seasson = 1;
        out.type = league.type;
        out.cost = league.cost;
        out.requirements.minLevel = league.minLevel;
        out.endsAt = m_Options.leaguesEndAt;
        for (std::size_t position = 0; position < league.rewards.size(); ++position) {
            // Only the reward at the player's own position in their own league can show as
            // claimed. The stored claim names the league and not the position, so the flag follows
            // the player if the standings change.
            const bool claimed = claimedMine && me->rankedId == league.id &&
                                 static_cast<std::size_t>(me->position) == position;
            out.rewards.push_back({league.rewards[position].id, league.rewards[position].amount,
                                   static_cast<std::int32_t>(position), claimed});
        }
        data.rankeds->push_back(std::move(out));
    }
    return data;
}

// The profile, the league and the standings are read in one transaction, so they belong to the
// same moment even while other players enter or score.
std::optional<zk::RankedParticipatorResponse> GameState::Participation(const std::string& userId) const {
    return m_Db->Transact([&]() -> std::optional<zk::RankedParticipatorResponse> {
        std::optional<zk::ProfileHttpResponseData> profile = m_Profiles.Get(userId);
        if (!profile) return std::nullopt;
        // The row starts as that of a player in no league. Position 0 is also the first place, so
        // it means something only when rankedId is not empty.
        zk::RankedParticipatorResponse row{userId, profile->profile.nickname, 0, 0, ""};
        if (std::optional<std::string> league = m_Rewards.LeagueOf(userId)) {
            std::vector<LeagueEntrant> entrants = m_Rewards.Entrants(*league);
            for (std::size_t position = 0; position < entrants.size(); ++position) {
                if (entrants[position].userId != userId) continue;
                row.position = static_cast<std::int32_t>(position);
                row.score = entrants[position].score;
            }
            row.rankedId = *league;
        }
        return row;
    });
}

std::optional<std::vector<zk::RankedParticipatorResponse>> GameState::Participants(const std::string& leagueId,
                                                                                   std::int32_t page) const {
    // An unknown league or a negative page gives none, whereas a page past the end gives an empty
    // list. The sign is tested before the conversion to an unsigned size, which would turn -1 into
    // a huge number.
    if (!content::LeagueOfId(leagueId) || page < 0) return std::nullopt;
    return m_Db->Transact([&] {
        std::vector<LeagueEntrant> entrants = m_Rewards.Entrants(leagueId);
        std::vector<zk::RankedParticipatorResponse> rows;
        // Pages count from 0: page 2 starts at position 40, and with 45 entrants it holds five
        // rows. The position in a row is the place in the whole league, not on the page.
        for (std::size_t position = static_cast<std::size_t>(page) * kParticipantsPerPage;
             position < entrants.size() && rows.size() < kParticipantsPerPage; ++position) {
            // An entrant without a profile is listed with an empty nickname; leaving the row out
            // would open a gap in the positions.
            std::optional<zk::ProfileHttpResponseData> profile = m_Profiles.Get(entrants[position].userId);
            rows.push_back({entrants[position].userId, profile ? profile->profile.nickname : std::string(),
                            static_cast<std::int32_t>(position), entrants[position].score, leagueId});
        }
        return rows;
    });
}

GameRefusal GameState::EnterLeague(const std::string& userId, const std::string& leagueId) {
    return Atomically([&] {
        const content::League* league = content::LeagueOfId(leagueId);
        if (!league) throw Refused{GameRefusal::UnknownItem};
        // Entry closes at the very second leaguesEndAt, the same second from which
        // ClaimLeagueReward pays out, so the two periods never overlap.
        if (NowSeconds() >= m_Options.leaguesEndAt) throw Refused{GameRefusal::LeagueEnded};
        // Copied on purpose: Known refers into a temporary that ends with this statement, and the
        // balances are read further down.
        const zk::ProfileHttpResponseData profile = Known(m_Profiles.Get(userId));
        if (profile.profile.level < league->minLevel) throw Refused{GameRefusal::NotReached};
        if (m_Rewards.LeagueOf(userId)) throw Refused{GameRefusal::InLeague};
        // This flag picks the currency for the cost, the balance check, the refusal and the
        // charge. League "1" takes 250 gems, while league "5" takes 1000 times kTokenUnits from
        // zeko.
        const bool gems = league->type == 0;
        // A crypto league costs whole tokens; the balance holds the token's smallest units.
        const double cost = gems ? league->cost : league->cost * zk::kTokenUnits;
        const zk::ProfileBalancesHttpResponse& balances = profile.profile.wallet.balances;
        if ((gems ? balances.gems : balances.zeko) < cost)
            throw Refused{gems ? GameRefusal::NotEnoughGems : GameRefusal::NotEnoughTokens};
        if (!m_Rewards.Enter(userId, leagueId)) throw Refused{GameRefusal::InLeague};
        const std::int32_t numericId = static_cast<std::int32_t>(std::stol(leagueId));
        // Paying and writing the league into the profile are one edit. The profile's league record
        // starts with a score of 0, and its last field marks a crypto league.
        m_Profiles.Edit(userId, [&](zk::ProfileHttpResponseData& data) {
            (gems ? data.profile.wallet.balances.gems : data.profile.wallet.balances.zeko) -= cost;
            data.profile.league = zk::ProfileLeagueHttpResponse{numericId, 0, !gems};
        });
    });
}

Outcome<zk::RewardResponse> GameState::ClaimLeagueReward(const std::string& userId, const std::string& leagueId) {
    Outcome<zk::RewardResponse> outcome;
    outcome.refusal = Atomically([&] {
        const content::League* league = content::LeagueOfId(leagueId);
        if (!league) throw Refused{GameRefusal::UnknownItem};
        // Participation opens its own transaction, which joins this one, so the position is read
        // and the prize given without another change in between.
        const zk::RankedParticipatorResponse me = Known(Participation(userId));
        if (me.rankedId != leagueId) throw Refused{GameRefusal::NotInLeague};
        if (NowSeconds() < m_Options.leaguesEndAt) throw Refused{GameRefusal::LeagueRunning};
        // With four rewards, positions 0 to 3 are paid and position 4 gets NoPrize. The test also
        // keeps the index below within the list.
        if (static_cast<std::size_t>(me.position) >= league->rewards.size()) throw Refused{GameRefusal::NoPrize};
        if (!m_Rewards.MarkClaimed(userId, "ranked", leagueId)) throw Refused{GameRefusal::AlreadyClaimed};
        const content::LeagueReward& reward = league->rewards[static_cast<std::size_t>(me.position)];
        Grants grants;
        Grant(userId, content::Item(reward.id, reward.amount, ""), grants);
        // Present league rewards are gems or kv, which Grant reports as one item with index -1. A
        // hero as a reward would leave this list empty, so adding one to the table needs a change
        // here.
        const zk::Zentrik::InventoryItemHttpResponse& item = grants.items.front();
        outcome.value = zk::RewardResponse{item.id, item.amount, item.isCrypto, item.index};
    });
    return outcome;
}

bool GameState::SetLeagueScore(const std::string& userId, std::int32_t score) {
    // The score is kept in the standings and in the profile, and both are written together. The
    // throw covers a player in no league; it becomes false, and the profile stays unchanged.
    return Atomically([&] {
               if (!m_Rewards.SetScore(userId, score)) throw Refused{GameRefusal::NotInLeague};
               m_Profiles.Edit(userId, [score](zk::ProfileHttpResponseData& data) { data.profile.league.leagueScore = score; });
           }) == GameRefusal::None;
}

// ---- Boxes.

Outcome<zk::Zentrik::OpenBoxDataHttpResponse> GameState::OpenBox(const std::string& userId, std::int32_t boxId) {
    Outcome<zk::Zentrik::OpenBoxDataHttpResponse> outcome;
    outcome.refusal = Atomically([&] {
        // The table is looked up before the box is taken, so an id that cannot be opened, such as
        // 10, is refused without using anything up.
        const std::vector<content::BoxOutcome>* table = content::BoxTable(boxId);
        if (!table) throw Refused{GameRefusal::UnknownItem};
        // The box leaves the inventory before the draw, so it cannot be opened twice; a failure
        // further on brings it back through the rollback.
        switch (m_Inventory.ConsumeOfId(userId, boxId)) {
            case ConsumeResult::Consumed:
                break;
            case ConsumeResult::UnknownUser:
                throw Refused{GameRefusal::UnknownUser};
            case ConsumeResult::UnknownItem:
                throw Refused{GameRefusal::NotOwned};
        }
        std::int64_t total = 0;
        for (const content::BoxOutcome& entry : *table) total += entry.weight;
        std::int64_t roll = static_cast<std::int64_t>(Draw(userId, "box") % static_cast<std::uint64_t>(total));
        const content::BoxOutcome* picked = &table->back();
        for (const content::BoxOutcome& entry : *table) {
            // The same walk over weights as on the wheel. For box 7 a roll of 62 passes the first
            // outcome, 62 - 50 = 12, and 12 is below 30, so the second is picked. The starter box
            // has a total of 1, which leaves 0 as its one possible roll.
            if (roll < entry.weight) {
                picked = &entry;
                break;
            }
            roll -= entry.weight;
        }
        Grants grants;
        for (const auto& item : picked->items) Grant(userId, item, grants);
        // The answer is built from what Grant reported and not from the table, so stored items
        // carry their index. Heroes are not among these items and are handed over separately.
        for (const auto& item : grants.items)
            outcome.value.rewards.push_back({item.id, item.amount, item.isCrypto, item.index, item.attributes});
        outcome.value.heroes = std::move(grants.heroes);
    });
    return outcome;
}

// ---- Shop.

std::vector<zk::Zentrik::Offer> GameState::Offers() const {
    std::vector<zk::Zentrik::Offer> offers;
    std::int32_t index = 0;
    // The running index numbers the deals from 0 in the table's order, so reordering the table
    // changes it.
    for (const content::Deal& deal : content::Deals())
        offers.push_back({deal.offerId, deal.prizeId, deal.quantity, deal.realPrice, deal.offerPrice, deal.offerDate,
                          deal.offerType, index++, false, m_Options.questsEndAt, deal.crypto});
    return offers;
}

zk::Zentrik::ShopCategoryHttpDataResponse GameState::Catalogue() const {
    zk::Zentrik::ShopCategoryHttpDataResponse data;
    data.categories.emplace();
    for (const content::ProductCategory& category : content::ProductCategories()) {
        zk::Zentrik::ShopCategoryHttpResponse out;
        out.id = category.id;
        out.name = category.name;
        out.special = category.special;
        out.products.emplace();
        for (const content::Product& product : content::Products()) {
            if (product.categoryId != category.id) continue;
            zk::Zentrik::ShopProductHttpResponse row;
            row.id = product.id;
            row.name = product.name;
            row.description = product.description;
            row.image = product.image;
            row.price = product.price;
            row.provider = "Server";
            // A negative stock marks an unlimited product, and its counts are sent as 0. For a
            // limited one the rest comes from m_Rewards, with the table's stock passed along as
            // the starting amount, as Purchase does.
            row.stock = product.stock < 0 ? zk::Zentrik::ShopProductStockHttpResponse{0, 0, true}
                                          : zk::Zentrik::ShopProductStockHttpResponse{
                                                m_Rewards.Stock(product.id, product.stock), product.stock, false};
            // The price above is sent in full with the discount beside it: "box-super" goes out as
            // 300 and 50, and Purchase does the subtraction.
            row.discount = zk::Zentrik::ShopProductDiscountHttpResponse{product.discount, product.discountEndsIn};
            row.currency = product.currency;
            row.item = product.item;
            out.products->push_back(std::move(row));
        }
        data.categories->push_back(std::move(out));
    }
    return data;
}

Grants GameState::Purchase(const std::string& userId, const std::string& productId, const std::string& receiptUser) {
    Grants grants;
    grants.refusal = Atomically([&] {
        const content::Product* product = content::ProductOfId(productId);
        if (!product) throw Refused{GameRefusal::UnknownItem};
        // The receipt's owner is compared only when one is given; an empty receiptUser skips the
        // test.
        if (!receiptUser.empty() && receiptUser != userId) throw Refused{GameRefusal::ForeignReceipt};
        if (product->currency == 0) throw Refused{GameRefusal::StoreProduct};
        const zk::ProfileHttpResponseData profile = Known(m_Profiles.Get(userId));
        // One piece is taken before the balance is known to be enough. That costs nothing, as a
        // later NotEnoughGems or NotEnoughTokens rolls the stock back too. Unlimited products are
        // never counted.
        if (product->stock >= 0 && !m_Rewards.TakeStock(product->id, product->stock))
            throw Refused{GameRefusal::OutOfStock};
        // The floor at 0 matters when a discount exceeds the price: a negative price would pass
        // the balance check and then add to the wallet.
        const double price = std::max(0, product->discount > 0 ? product->price - product->discount : product->price);
        const zk::ProfileBalancesHttpResponse& balances = profile.profile.wallet.balances;
        const int currency = product->currency;
        // Currency 1 is gems, 2 is zeko and anything else kv. The charge below repeats this choice
        // and must stay the same, or one balance would be checked and another reduced.
        const double balance = currency == 1 ? balances.gems : currency == 2 ? balances.zeko : balances.kv;
        if (balance < price) throw Refused{currency == 1 ? GameRefusal::NotEnoughGems : GameRefusal::NotEnoughTokens};
        m_Profiles.Edit(userId, [currency, price](zk::ProfileHttpResponseData& data) {
            zk::ProfileBalancesHttpResponse& wallet = data.profile.wallet.balances;
            (currency == 1 ? wallet.gems : currency == 2 ? wallet.zeko : wallet.kv) -= price;
        });
        Grant(userId, product->item, grants);
    });
    return grants;
}

// Shows what a product would give without a player: nothing is paid, stored or taken from stock.
Outcome<Grants> GameState::Preview(const std::string& productId) const {
    Outcome<Grants> outcome;
    const content::Product* product = content::ProductOfId(productId);
    if (!product) {
        outcome.refusal = GameRefusal::UnknownItem;
        return outcome;
    }
    const zk::Zentrik::InventoryItemHttpResponse& item = product->item;
    if (content::IsHeroItem(item.id)) {
        // The last argument, which stays empty, is where an owner would go; the fallbacks "50" and
        // "0" are those of Grant, so the preview matches the hero a purchase makes.
        outcome.value.heroes.push_back(
            HeroStore::NewHero(item.attributes.type.value_or("50"), item.attributes.asset.value_or("0"), item.name, ""));
    } else if (item.id == kSkinItem) {
        zk::Zentrik::SkinHttpResponse skin;
        // There is no inventory index before a purchase, so the item id 12 stands in; it cannot be
        // used to select the skin.
        skin.id = std::to_string(kSkinItem);
        skin.serie = item.attributes.serie;
        skin.type = item.attributes.type.value_or("00");
        skin.asset = item.attributes.asset;
        outcome.value.skins.push_back(std::move(skin));
    }
    // Unlike Grant, this lists the item for heroes as well, so a preview always has an item.
    outcome.value.items.push_back(item);
    return outcome;
}

}  // namespace localbackend
