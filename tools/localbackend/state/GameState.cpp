#include "localbackend/state/GameState.hpp"

#include <algorithm>
#include <charconv>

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
    m_BattlePass.Remove(userId);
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

// ---- Heroes.

namespace {

constexpr std::int32_t kSkinItem = 12;
constexpr std::int32_t kGemsItem = 1;

bool IsHeroItem(std::int32_t id) { return (id >= 38 && id <= 43) || (id >= 46 && id <= 51); }

// A model index as a number, so that "02" and "2" name the same model; nullopt for a text that is not one.
std::optional<int> Model(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::vector<zk::Zentrik::SkinHttpResponse>> GameState::SkinsOf(const std::string& userId,
                                                                              const std::string& heroId) const {
    std::optional<zk::Zentrik::HeroHttpResponse> hero = m_Heroes.Hero(userId, heroId);
    if (!hero || !hero->genetic) return std::nullopt;
    const std::string kind = HeroStore::SkinType(*hero);
    const std::optional<int> model = Model(hero->genetic->asset);
    std::vector<zk::Zentrik::SkinHttpResponse> skins;
    std::optional<zk::Zentrik::InventoryHttpResponse> inventory = m_Inventory.Get(userId);
    if (!inventory || !inventory->items || !model) return skins;
    for (const zk::Zentrik::InventoryItemHttpResponse& item : *inventory->items) {
        const zk::Zentrik::Attributes& attributes = item.attributes;
        if (item.id != kSkinItem || attributes.type != kind || Model(attributes.asset) != model) continue;
        zk::Zentrik::SkinHttpResponse skin;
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
    if (!skinId) return m_Heroes.SetSkin(userId, heroId, std::nullopt);
    std::optional<std::vector<zk::Zentrik::SkinHttpResponse>> skins = SkinsOf(userId, heroId);
    if (!skins) return HeroChange::UnknownHero;
    for (zk::Zentrik::SkinHttpResponse& skin : *skins)
        if (skin.id == *skinId) return m_Heroes.SetSkin(userId, heroId, std::move(skin));
    return HeroChange::UnknownSkin;
}

// ---- Battle pass.

std::optional<std::array<BattlePassPurchasedResponse, BattlePassStore::kTracks>> GameState::BattlePassPurchases(
    const std::string& userId, int season) const {
    if (!BattlePassStore::Season(season)) return std::nullopt;
    return m_BattlePass.Purchases(userId, season);
}

GameRefusal GameState::BuyBattlePass(const std::string& userId, int season, int type) {
    if (!BattlePassStore::Season(season)) return GameRefusal::UnknownSeason;
    if (type == 0) return GameRefusal::FreeTrack;
    if (m_BattlePass.Purchases(userId, season)[static_cast<std::size_t>(type)].isPurchased)
        return GameRefusal::AlreadyBought;
    bool paid = false;
    const double price = m_Options.battlePassPrice;
    if (!m_Profiles.Edit(userId, [&paid, price](zk::ProfileHttpResponseData& data) {
            double& gems = data.profile.wallet.balances.gems;
            if (gems < price) return;
            gems -= price;
            paid = true;
        }))
        return GameRefusal::UnknownUser;
    if (!paid) return GameRefusal::NotEnoughGems;
    if (m_BattlePass.Buy(userId, season, type)) return GameRefusal::None;
    // Bought meanwhile by a request racing this one: the gems go back.
    m_Profiles.Edit(userId, [price](zk::ProfileHttpResponseData& data) { data.profile.wallet.balances.gems += price; });
    return GameRefusal::AlreadyBought;
}

GameRefusal GameState::BuyBattlePassPoint(const std::string& userId) {
    GameRefusal refusal = GameRefusal::None;
    const double price = m_Options.battlePassPointPrice;
    if (!m_Profiles.Edit(userId, [&refusal, price](zk::ProfileHttpResponseData& data) {
            zk::ProfileHttpResponseProfile& profile = data.profile;
            if (profile.battlePassPoints.value >= BattlePassStore::kSteps) {
                refusal = GameRefusal::MaxLevel;
            } else if (profile.wallet.balances.gems < price) {
                refusal = GameRefusal::NotEnoughGems;
            } else {
                profile.wallet.balances.gems -= price;
                ++profile.battlePassPoints.value;
                for (zk::ProfileBattlePassSeassonHttpResponse& season : profile.battlePassSeassons)
                    ++season.battlePassPoint.value;
            }
        }))
        return GameRefusal::UnknownUser;
    return refusal;
}

bool GameState::SetBattlePassPoints(const std::string& userId, std::int32_t points) {
    return m_Profiles.Edit(userId, [points](zk::ProfileHttpResponseData& data) {
        data.profile.battlePassPoints.value = points;
        for (zk::ProfileBattlePassSeassonHttpResponse& season : data.profile.battlePassSeassons)
            season.battlePassPoint.value = points;
    });
}

BattlePassClaim GameState::Grant(const std::string& userId, const BattlePassInfoRewardHttpResponse& prize) {
    BattlePassClaim claim;
    claim.item.id = prize.id;
    claim.item.amount = prize.amount;
    claim.item.attributes = prize.attributes;
    claim.item.name = prize.name;
    if (prize.id == kGemsItem) {
        const double amount = prize.amount;
        m_Profiles.Edit(userId, [amount](zk::ProfileHttpResponseData& data) { data.profile.wallet.balances.gems += amount; });
    } else if (IsHeroItem(prize.id)) {
        claim.hero = m_Heroes.AddHero(userId, prize.attributes.type.value_or("50"), prize.attributes.asset.value_or("0"),
                                      prize.name);
    } else if (std::optional<std::int32_t> index = m_Inventory.Add(userId, claim.item)) {
        claim.item.index = *index;
    }
    return claim;
}

BattlePassClaim GameState::ClaimBattlePass(const std::string& userId, int season, int type, int step) {
    const BattlePassInfoDataHttpResponse* tables = BattlePassStore::Season(season);
    if (!tables) return BattlePassClaim{GameRefusal::UnknownSeason, {}, std::nullopt};
    std::optional<zk::ProfileHttpResponseData> profile = m_Profiles.Get(userId);
    if (!profile) return BattlePassClaim{GameRefusal::UnknownUser, {}, std::nullopt};
    if (!m_BattlePass.Purchases(userId, season)[static_cast<std::size_t>(type)].isPurchased)
        return BattlePassClaim{GameRefusal::NotBought, {}, std::nullopt};
    if (step < 1 || step > profile->profile.battlePassPoints.value)
        return BattlePassClaim{GameRefusal::Locked, {}, std::nullopt};
    const BattlePassInfoRewardHttpResponse* prize = BattlePassStore::Prize(BattlePassStore::Track(*tables, type), step);
    if (!prize) return BattlePassClaim{GameRefusal::NoPrize, {}, std::nullopt};
    // Marked first, under the store's lock: two claims of one step racing give one prize.
    if (!m_BattlePass.MarkClaimed(userId, season, type, step))
        return BattlePassClaim{GameRefusal::AlreadyClaimed, {}, std::nullopt};
    return Grant(userId, *prize);
}

BattlePassGrant GameState::ClaimAllBattlePass(const std::string& userId, int season) {
    BattlePassGrant grant;
    const BattlePassInfoDataHttpResponse* tables = BattlePassStore::Season(season);
    if (!tables) return BattlePassGrant{GameRefusal::UnknownSeason, {}, {}};
    std::optional<zk::ProfileHttpResponseData> profile = m_Profiles.Get(userId);
    if (!profile) return BattlePassGrant{GameRefusal::UnknownUser, {}, {}};
    const std::int32_t points = std::min(profile->profile.battlePassPoints.value, BattlePassStore::kSteps);
    const auto purchases = m_BattlePass.Purchases(userId, season);
    for (int type = 0; type < BattlePassStore::kTracks; ++type) {
        if (!purchases[static_cast<std::size_t>(type)].isPurchased) continue;
        for (int step = 1; step <= points; ++step) {
            const BattlePassInfoRewardHttpResponse* prize =
                BattlePassStore::Prize(BattlePassStore::Track(*tables, type), step);
            if (!prize || !m_BattlePass.MarkClaimed(userId, season, type, step)) continue;
            BattlePassClaim claim = Grant(userId, *prize);
            if (claim.hero)
                grant.heroes.push_back(std::move(*claim.hero));
            else
                grant.items.push_back(std::move(claim.item));
        }
    }
    return grant;
}

// ---- Support forms.

void GameState::RecordSupportRequest(SupportRequest request) {
    // Bounded as the diagnostic events are: the newest are kept.
    const std::size_t keep = m_Options.maxRecordedEvents;
    std::lock_guard lock(m_SupportMutex);
    if (keep == 0) return;
    if (m_SupportRequests.size() >= keep) m_SupportRequests.erase(m_SupportRequests.begin());
    m_SupportRequests.push_back(std::move(request));
}

std::vector<SupportRequest> GameState::SupportRequests() const {
    std::lock_guard lock(m_SupportMutex);
    return m_SupportRequests;
}

}  // namespace localbackend
