#include "localbackend/state/Accounts.hpp"

#include "localbackend/Request.hpp"
#include "localbackend/state/SecureRandom.hpp"

namespace localbackend {

namespace {
constexpr std::size_t kUserIdBytes = 12;  // 24 hex digits, never a number
}

std::string Accounts::NormalEmail(std::string_view email) { return ToLower(email); }

std::string Accounts::NewUserIdLocked() const {
    while (true) {
        std::string id = RandomHex(kUserIdBytes);
        if (!m_ByUserId.contains(id)) return id;
    }
}

Account Accounts::CreateGuest(std::string nickname) {
    std::lock_guard lock(m_Mutex);
    Account account;
    account.userId = NewUserIdLocked();
    account.nickname = std::move(nickname);
    account.isGuest = true;
    m_ByUserId[account.userId] = account;
    return account;
}

std::optional<Account> Accounts::CreateWithEmail(std::string_view email, PasswordHash password,
                                                 std::string nickname) {
    std::lock_guard lock(m_Mutex);
    std::string normal = NormalEmail(email);
    if (m_UserIdByEmail.contains(normal)) return std::nullopt;
    Account account;
    account.userId = NewUserIdLocked();
    account.email = normal;
    account.nickname = std::move(nickname);
    account.password = std::move(password);
    m_UserIdByEmail[normal] = account.userId;
    m_ByUserId[account.userId] = account;
    return account;
}

Account Accounts::FindOrCreateGamesPlayer(const std::string& player, std::string nickname, bool& created) {
    std::lock_guard lock(m_Mutex);
    auto known = m_UserIdByGamesPlayer.find(player);
    if (known != m_UserIdByGamesPlayer.end()) {
        created = false;
        return m_ByUserId.at(known->second);
    }
    created = true;
    Account account;
    account.userId = NewUserIdLocked();
    account.nickname = std::move(nickname);
    account.gamesPlayer = player;
    m_UserIdByGamesPlayer[player] = account.userId;
    m_ByUserId[account.userId] = account;
    return account;
}

AccountChange Accounts::AttachEmail(const std::string& userId, std::string_view email, PasswordHash password,
                                    std::string nickname) {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return AccountChange::UnknownAccount;
    if (!it->second.isGuest) return AccountChange::NotAGuest;
    std::string normal = NormalEmail(email);
    if (m_UserIdByEmail.contains(normal)) return AccountChange::EmailTaken;
    it->second.email = normal;
    it->second.password = std::move(password);
    it->second.nickname = std::move(nickname);
    it->second.isGuest = false;
    m_UserIdByEmail[normal] = userId;
    return AccountChange::Done;
}

std::optional<Account> Accounts::ByUserId(const std::string& userId) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return std::nullopt;
    return it->second;
}

std::optional<Account> Accounts::ByEmail(std::string_view email) const {
    std::lock_guard lock(m_Mutex);
    auto it = m_UserIdByEmail.find(NormalEmail(email));
    if (it == m_UserIdByEmail.end()) return std::nullopt;
    return m_ByUserId.at(it->second);
}

bool Accounts::Has(const std::string& userId) const {
    std::lock_guard lock(m_Mutex);
    return m_ByUserId.contains(userId);
}

bool Accounts::Remove(const std::string& userId) {
    std::lock_guard lock(m_Mutex);
    auto it = m_ByUserId.find(userId);
    if (it == m_ByUserId.end()) return false;
    if (!it->second.email.empty()) m_UserIdByEmail.erase(it->second.email);
    if (!it->second.gamesPlayer.empty()) m_UserIdByGamesPlayer.erase(it->second.gamesPlayer);
    m_ByUserId.erase(it);
    return true;
}

std::size_t Accounts::Size() const {
    std::lock_guard lock(m_Mutex);
    return m_ByUserId.size();
}

}  // namespace localbackend
