#include "localbackend/state/ProfileStore.hpp"

#include <algorithm>
#include <utility>

#include "localbackend/state/SecureRandom.hpp"

namespace localbackend {

namespace {
constexpr double kStarterGems = 100.0;
constexpr std::int32_t kFirstLevelExperience = 100;
constexpr int kAvatarCount = 8;

std::string RandomTag() {
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string tag;
    for (int i = 0; i < 8; ++i) tag += kAlphabet[RandomBelow(sizeof kAlphabet - 1)];
    return tag;
}
}  // namespace

template <typename Change>
bool ProfileStore::Update(const std::string& userId, Change change) {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return false;
    change(it->second);
    return true;
}

const std::vector<zk::ProfileAvatarHttpResponseProfile>& ProfileStore::Avatars() {
    static const std::vector<zk::ProfileAvatarHttpResponseProfile> avatars = [] {
        std::vector<zk::ProfileAvatarHttpResponseProfile> list;
        list.reserve(kAvatarCount);
        for (int id = 0; id < kAvatarCount; ++id)
            list.push_back({"/static/avatars/" + std::to_string(id) + ".png", std::to_string(id), false});
        return list;
    }();
    return avatars;
}

std::vector<zk::ProfileAvatarHttpResponseProfile> ProfileStore::AvatarPage(const std::string& userId, int page) const {
    std::string selected;
    {
        std::lock_guard lock(m_Mutex);
        auto it = m_ByUserId.find(userId);
        if (it != m_ByUserId.end()) selected = it->second.data.avatar.id;
    }
    std::vector<zk::ProfileAvatarHttpResponseProfile> out;
    const auto& all = Avatars();
    for (std::size_t i = static_cast<std::size_t>(page) * kAvatarsPerPage;
         page >= 0 && i < all.size() && out.size() < kAvatarsPerPage; ++i) {
        out.push_back(all[i]);
        out.back().selected = out.back().id == selected;
    }
    return out;
}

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
    data.avatar = Avatars().front();
    data.avatar.selected = true;
    data.stats.userId = account.userId;
    std::lock_guard lock(m_Mutex);
    m_ByUserId[account.userId] = Entry{std::move(data), std::nullopt, 0};
}

bool ProfileStore::UpdateIdentity(const Account& account) {
    return Update(account.userId, [&account](Entry& entry) {
        entry.data.profile.email = account.email;
        entry.data.profile.nickname = account.nickname;
        entry.data.profile.isGuest = account.isGuest;
    });
}

std::optional<zk::ProfileHttpResponseData> ProfileStore::Get(const std::string& userId) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return std::nullopt;
    return it->second.data;
}

std::vector<zk::ProfileHttpResponseData> ProfileStore::All() const {
    std::lock_guard lock(m_Mutex);
    std::vector<zk::ProfileHttpResponseData> all;
    all.reserve(m_ByUserId.size());
    for (const auto& [userId, entry] : m_ByUserId) all.push_back(entry.data);
    return all;
}

bool ProfileStore::Edit(const std::string& userId, const std::function<void(zk::ProfileHttpResponseData&)>& change) {
    return Update(userId, [&change](Entry& entry) { change(entry.data); });
}

bool ProfileStore::Remove(const std::string& userId) {
    std::lock_guard lock(m_Mutex);
    return m_ByUserId.erase(userId) > 0;
}

bool ProfileStore::ChangeNickname(const std::string& userId, const std::string& nickname) {
    return Update(userId, [&nickname](Entry& entry) { entry.data.profile.nickname = nickname; });
}

bool ProfileStore::SelectAvatar(const std::string& userId, const std::string& avatarId) {
    const auto& all = Avatars();
    auto avatar = std::find_if(all.begin(), all.end(), [&avatarId](const auto& a) { return a.id == avatarId; });
    if (avatar == all.end()) return false;
    return Update(userId, [&avatar](Entry& entry) {
        entry.data.avatar = *avatar;
        entry.data.avatar.selected = true;
    });
}

bool ProfileStore::SetCryptoProgram(const std::string& userId, bool enabled) {
    return Update(userId, [enabled](Entry& entry) { entry.data.profile.cryptoProgram = enabled; });
}

bool ProfileStore::SaveMessagingToken(const std::string& userId, MessagingToken token) {
    return Update(userId, [&token](Entry& entry) { entry.messaging = std::move(token); });
}

bool ProfileStore::RequestEmailChange(const std::string& userId) {
    return Update(userId, [](Entry& entry) { ++entry.emailChangeRequests; });
}

std::optional<MessagingToken> ProfileStore::MessagingTokenOf(const std::string& userId) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return std::nullopt;
    return it->second.messaging;
}

int ProfileStore::EmailChangeRequests(const std::string& userId) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    return it == m_ByUserId.end() ? 0 : it->second.emailChangeRequests;
}

}  // namespace localbackend
