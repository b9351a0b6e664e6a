#include "localbackend/state/ProfileStore.hpp"

#include "localbackend/state/SecureRandom.hpp"

namespace localbackend {

namespace {
constexpr double kStarterGems = 100.0;
constexpr std::int32_t kFirstLevelExperience = 100;

std::string RandomTag() {
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string tag;
    for (int i = 0; i < 8; ++i) tag += kAlphabet[RandomBelow(sizeof kAlphabet - 1)];
    return tag;
}
}  // namespace

void ProfileStore::Create(const Account& account) {
    zk::ProfileHttpResponseData data;
    zk::ProfileHttpResponseProfile& profile = data.profile;
    profile.id = account.userId;  // the client's user id is the profile's id
    profile.userId = account.userId;
    profile.email = account.email;
    profile.nickname = account.nickname;
    profile.level = 1;
    profile.nextLevelExperience = kFirstLevelExperience;
    profile.tag = RandomTag();
    zk::ProfileBattlePassSeassonHttpResponse season;
    season.seassonId = 1;
    profile.battlePassSeassons.push_back(season);
    profile.wallet.balances.gems = kStarterGems;
    profile.league.leagueId = -1;  // in no league
    profile.isNew = true;
    profile.isGuest = account.isGuest;
    data.avatar.id = "0";
    data.avatar.selected = true;
    data.stats.userId = account.userId;
    std::lock_guard lock(m_Mutex);
    m_ByUserId[account.userId] = std::move(data);
}

bool ProfileStore::UpdateIdentity(const Account& account) {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(account.userId);
    if (it == m_ByUserId.end()) return false;
    it->second.profile.email = account.email;
    it->second.profile.nickname = account.nickname;
    it->second.profile.isGuest = account.isGuest;
    return true;
}

std::optional<zk::ProfileHttpResponseData> ProfileStore::Get(const std::string& userId) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return std::nullopt;
    return it->second;
}

bool ProfileStore::Remove(const std::string& userId) {
    std::lock_guard lock(m_Mutex);
    return m_ByUserId.erase(userId) > 0;
}

}  // namespace localbackend
