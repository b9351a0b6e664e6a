/*
 * Records what players have claimed, counted, entered and spent, along with the shop's remaining
 * stock, in five tables. Once-only rules rest on primary keys and conditional updates: a write
 * that changes no row means the claim, entry or stock was already taken, and callers learn this
 * from the returned bool. Where a read decides the following write, both run inside one
 * transaction. A league score can be set only after Enter has made the user's row.
 */
#include "localbackend/state/RewardStore.hpp"

#include <utility>

namespace localbackend {

RewardStore::RewardStore(std::shared_ptr<Database> db) : m_Db(std::move(db)) {
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS claims (user_id TEXT NOT NULL, kind TEXT NOT NULL, key TEXT NOT NULL,"
        " PRIMARY KEY (user_id, kind, key))");
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS player_values (user_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
        " PRIMARY KEY (user_id, key))");
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS league_entrants (user_id TEXT PRIMARY KEY NOT NULL, league_id TEXT NOT NULL,"
        " score INTEGER NOT NULL DEFAULT 0, entered INTEGER NOT NULL)");
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS ad_signatures (hash TEXT PRIMARY KEY NOT NULL, signature TEXT NOT NULL,"
        " user_id TEXT NOT NULL, used INTEGER NOT NULL DEFAULT 0)");
    m_Db->Exec("CREATE TABLE IF NOT EXISTS shop_stock (product_id TEXT PRIMARY KEY NOT NULL, available INTEGER NOT NULL)");
}

// The insert itself is the test: the first call for a user, kind and key adds a row and gives
// true, and a repeat is ignored and gives false. Checking IsClaimed first and marking afterwards
// would leave a gap between the two for a second request.
bool RewardStore::MarkClaimed(const std::string& userId, const std::string& kind, const std::string& key) {
    return m_Db->Exec("INSERT OR IGNORE INTO claims (user_id, kind, key) VALUES (?1, ?2, ?3)", userId, kind, key) == 1;
}

bool RewardStore::IsClaimed(const std::string& userId, const std::string& kind, const std::string& key) const {
    return m_Db->QueryInt("SELECT 1 FROM claims WHERE user_id = ?1 AND kind = ?2 AND key = ?3", userId, kind, key)
        .has_value();
}

std::set<std::string> RewardStore::Claimed(const std::string& userId, const std::string& kind) const {
    std::set<std::string> keys;
    m_Db->Query("SELECT key FROM claims WHERE user_id = ?1 AND kind = ?2",
                [&keys](const ResultRow& row) { keys.insert(row.Text(0)); }, userId, kind);
    return keys;
}

std::optional<std::string> RewardStore::Value(const std::string& userId, const std::string& key) const {
    return m_Db->QueryText("SELECT value FROM player_values WHERE user_id = ?1 AND key = ?2", userId, key);
}

void RewardStore::SetValue(const std::string& userId, const std::string& key, const std::string& value) {
    m_Db->Exec("INSERT OR REPLACE INTO player_values (user_id, key, value) VALUES (?1, ?2, ?3)", userId, key, value);
}

// Returns the count before this call: the first gives 0 and stores "1", the next gives 1 and
// stores "2". The key shares its table with SetValue, and std::stoll throws on text that does not
// start with a number, so a counter's key must not be used for other values.
std::int64_t RewardStore::NextCount(const std::string& userId, const std::string& key) {
    return m_Db->Transact([&] {
        std::optional<std::string> value = Value(userId, key);
        const std::int64_t count = value ? std::stoll(*value) : 0;
        SetValue(userId, key, std::to_string(count + 1));
        return count;
    });
}

std::optional<std::string> RewardStore::LeagueOf(const std::string& userId) const {
    return m_Db->QueryText("SELECT league_id FROM league_entrants WHERE user_id = ?1", userId);
}

// The user id alone is the primary key, so a user is in one league at a time; entering a second
// one is ignored and returns false. `entered` is a running number, 1 in an empty table and then
// one above the highest, which Entrants uses to put the earlier entrant first when scores are
// equal.
bool RewardStore::Enter(const std::string& userId, const std::string& leagueId) {
    return m_Db->Exec(
               "INSERT OR IGNORE INTO league_entrants (user_id, league_id, entered)"
               " VALUES (?1, ?2, (SELECT coalesce(max(entered), 0) + 1 FROM league_entrants))",
               userId, leagueId) == 1;
}

std::vector<LeagueEntrant> RewardStore::Entrants(const std::string& leagueId) const {
    std::vector<LeagueEntrant> entrants;
    m_Db->Query("SELECT user_id, score FROM league_entrants WHERE league_id = ?1 ORDER BY score DESC, entered",
                [&entrants](const ResultRow& row) {
                    entrants.push_back({row.Text(0), static_cast<std::int32_t>(row.Int(1))});
                },
                leagueId);
    return entrants;
}

bool RewardStore::SetScore(const std::string& userId, std::int32_t score) {
    return m_Db->Exec("UPDATE league_entrants SET score = ?2 WHERE user_id = ?1", userId, score) > 0;
}

void RewardStore::AddSignature(const std::string& hash, const std::string& signature, const std::string& userId) {
    m_Db->Exec("INSERT INTO ad_signatures (hash, signature, user_id) VALUES (?1, ?2, ?3)", hash, signature, userId);
}

// The order of the tests decides the answer: a wrong signature counts as Unknown, just like a
// missing hash, and another user's signature is Foreign even if it was already used. Reading the
// mark and setting it share a transaction so that one signature cannot be spent twice.
SignatureUse RewardStore::SpendSignature(const std::string& hash, const std::string& signature,
                                         const std::string& userId) {
    return m_Db->Transact([&] {
        std::optional<SignatureUse> use;
        m_Db->Query("SELECT signature, user_id, used FROM ad_signatures WHERE hash = ?1",
                    [&](const ResultRow& row) {
                        if (row.Text(0) != signature)
                            use = SignatureUse::Unknown;
                        else if (row.Text(1) != userId)
                            use = SignatureUse::Foreign;
                        else if (row.Int(2) != 0)
                            use = SignatureUse::AlreadyUsed;
                        else
                            use = SignatureUse::Spent;
                    },
                    hash);
        if (!use) return SignatureUse::Unknown;
        if (*use == SignatureUse::Spent) m_Db->Exec("UPDATE ad_signatures SET used = 1 WHERE hash = ?1", hash);
        return *use;
    });
}

// Reads without creating the row, so a product nobody has bought yet reports `initial`.
std::int32_t RewardStore::Stock(const std::string& productId, std::int32_t initial) const {
    return static_cast<std::int32_t>(
        m_Db->QueryInt("SELECT available FROM shop_stock WHERE product_id = ?1", productId).value_or(initial));
}

// `initial` matters only until the product has a row. With an initial stock of 1, the first call
// inserts 1, lowers it to 0 and gives true; the second finds the row, matches nothing with
// available > 0 and gives false, so the stock never drops below 0 here.
bool RewardStore::TakeStock(const std::string& productId, std::int32_t initial) {
    return m_Db->Transact([&] {
        m_Db->Exec("INSERT OR IGNORE INTO shop_stock (product_id, available) VALUES (?1, ?2)", productId, initial);
        return m_Db->Exec("UPDATE shop_stock SET available = available - 1 WHERE product_id = ?1 AND available > 0",
                          productId) == 1;
    });
}

// Clears the four tables keyed to a user in one transaction. Stock the user took is not given
// back, as shop_stock does not record who took it.
void RewardStore::Remove(const std::string& userId) {
    m_Db->Transact([&] {
        m_Db->Exec("DELETE FROM claims WHERE user_id = ?1", userId);
        m_Db->Exec("DELETE FROM player_values WHERE user_id = ?1", userId);
        m_Db->Exec("DELETE FROM league_entrants WHERE user_id = ?1", userId);
        m_Db->Exec("DELETE FROM ad_signatures WHERE user_id = ?1", userId);
    });
}

}  // namespace localbackend
