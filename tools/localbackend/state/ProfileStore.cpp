/*
 * Keeps one database row per user: the whole profile as a JSON record in the data column, with the
 * messaging token, its language and the e-mail change counter in columns beside it. Create writes
 * the row; later changes to the record go through Edit, which reads it, lets a callback alter it
 * and writes it back in one transaction. Calls that touch just the side columns use a plain UPDATE
 * and tell from the changed-row count whether the user exists. Create has to come first, since no
 * other method makes a missing row.
 */
#include "localbackend/state/ProfileStore.hpp"

#include <algorithm>
#include <utility>

#include "engine/json/JsonRecord.hpp"
#include "localbackend/state/SecureRandom.hpp"

namespace localbackend {

namespace {
constexpr double kStarterGems = 100.0;
constexpr std::int32_t kFirstLevelExperience = 100;
constexpr int kAvatarCount = 8;

std::string RandomTag() {
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string tag;
    // sizeof counts the terminating null, so the bound is 37 - 1 = 36, the number of usable
    // characters.
    for (int i = 0; i < 8; ++i) tag += kAlphabet[RandomBelow(sizeof kAlphabet - 1)];
    return tag;
}
}  // namespace

ProfileStore::ProfileStore(std::shared_ptr<Database> db) : m_Db(std::move(db)) {
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS profiles (user_id TEXT PRIMARY KEY NOT NULL, data TEXT NOT NULL,"
        " messaging_token TEXT, messaging_language TEXT, email_changes INTEGER NOT NULL DEFAULT 0)");
}

const std::vector<zk::ProfileAvatarHttpResponseProfile>& ProfileStore::Avatars() {
    // Built once, on the first call, and constant afterwards, so references and iterators into it
    // stay valid for the life of the process. The entries keep `selected` false; callers set the
    // flag on their own copies.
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
    if (std::optional<zk::ProfileHttpResponseData> profile = Get(userId)) selected = profile->avatar.id;
    std::vector<zk::ProfileAvatarHttpResponseProfile> out;
    const auto& all = Avatars();
    // Page 1 starts at index 1 * 4 = 4 and yields avatars 4 to 7; page 2 starts at 8, the list's
    // size, and yields none. A negative page would wrap to a huge index in the cast, but the page
    // >= 0 test ends the loop before anything is read.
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
    // Replacing an existing row drops its side columns too: the messaging token goes back to NULL
    // and the e-mail change counter to 0.
    m_Db->Exec("INSERT OR REPLACE INTO profiles (user_id, data) VALUES (?1, ?2)", account.userId,
               engine::json::WriteRecordText(data));
}

bool ProfileStore::UpdateIdentity(const Account& account) {
    return Edit(account.userId, [&account](zk::ProfileHttpResponseData& data) {
        data.profile.email = account.email;
        data.profile.nickname = account.nickname;
        data.profile.isGuest = account.isGuest;
    });
}

std::optional<zk::ProfileHttpResponseData> ProfileStore::Get(const std::string& userId) const {
    std::optional<std::string> data = m_Db->QueryText("SELECT data FROM profiles WHERE user_id = ?1", userId);
    if (!data) return std::nullopt;
    return engine::json::ReadRecord<zk::ProfileHttpResponseData>(*data);
}

std::vector<zk::ProfileHttpResponseData> ProfileStore::All() const {
    std::vector<zk::ProfileHttpResponseData> all;
    m_Db->Query("SELECT data FROM profiles ORDER BY user_id", [&all](const ResultRow& row) {
        all.push_back(engine::json::ReadRecord<zk::ProfileHttpResponseData>(row.Text(0)));
    });
    return all;
}

// The read and the write share one transaction so that two edits of the same profile cannot
// overwrite each other's change. The callback works on a decoded copy, which reaches the database
// only through the UPDATE after it. That UPDATE sets the data column alone, so the messaging token
// and the counter survive every edit. For an unknown user the callback is not run.
bool ProfileStore::Edit(const std::string& userId, const std::function<void(zk::ProfileHttpResponseData&)>& change) {
    return m_Db->Transact([&] {
        std::optional<zk::ProfileHttpResponseData> data = Get(userId);
        if (!data) return false;
        change(*data);
        m_Db->Exec("UPDATE profiles SET data = ?2 WHERE user_id = ?1", userId, engine::json::WriteRecordText(*data));
        return true;
    });
}

bool ProfileStore::Remove(const std::string& userId) {
    return m_Db->Exec("DELETE FROM profiles WHERE user_id = ?1", userId) > 0;
}

bool ProfileStore::ChangeNickname(const std::string& userId, const std::string& nickname) {
    return Edit(userId, [&nickname](zk::ProfileHttpResponseData& data) { data.profile.nickname = nickname; });
}

bool ProfileStore::SelectAvatar(const std::string& userId, const std::string& avatarId) {
    const auto& all = Avatars();
    auto avatar = std::find_if(all.begin(), all.end(), [&avatarId](const auto& a) { return a.id == avatarId; });
    // An id outside the list is refused before the database is touched, so false can mean either
    // an unknown avatar or an unknown user.
    if (avatar == all.end()) return false;
    return Edit(userId, [&avatar](zk::ProfileHttpResponseData& data) {
        data.avatar = *avatar;
        data.avatar.selected = true;
    });
}

bool ProfileStore::SetCryptoProgram(const std::string& userId, bool enabled) {
    return Edit(userId, [enabled](zk::ProfileHttpResponseData& data) { data.profile.cryptoProgram = enabled; });
}

bool ProfileStore::SaveMessagingToken(const std::string& userId, const MessagingToken& token) {
    return m_Db->Exec("UPDATE profiles SET messaging_token = ?2, messaging_language = ?3 WHERE user_id = ?1", userId,
                      token.token, token.language) > 0;
}

bool ProfileStore::RequestEmailChange(const std::string& userId) {
    return m_Db->Exec("UPDATE profiles SET email_changes = email_changes + 1 WHERE user_id = ?1", userId) > 0;
}

std::optional<MessagingToken> ProfileStore::MessagingTokenOf(const std::string& userId) const {
    std::optional<MessagingToken> token;
    // A profile whose token was never saved holds NULL there; the filter makes it give no row, and
    // so no token, instead of a MessagingToken built from NULL columns.
    m_Db->Query("SELECT messaging_token, messaging_language FROM profiles WHERE user_id = ?1"
                " AND messaging_token IS NOT NULL",
                [&token](const ResultRow& row) { token = MessagingToken{row.Text(0), row.Text(1)}; }, userId);
    return token;
}

int ProfileStore::EmailChangeRequests(const std::string& userId) const {
    // 0 stands both for a user who made no request and for one without a profile.
    return static_cast<int>(
        m_Db->QueryInt("SELECT email_changes FROM profiles WHERE user_id = ?1", userId).value_or(0));
}

}  // namespace localbackend
