/*
 * Keeps player accounts as rows of one database table and converts them to and from Account
 * copies. Creating an account or upgrading a guest first looks for a clash and then writes, both
 * inside one transaction, so the lookup's answer still holds when the row is written. Lookups by
 * id, e-mail or games-services player share one row reader. E-mails are lower-cased before they
 * are stored or searched, so both sides of the comparison have the same form.
 */
#include "localbackend/state/Accounts.hpp"

#include "localbackend/Request.hpp"
#include "localbackend/state/SecureRandom.hpp"

namespace localbackend {

namespace {
constexpr std::size_t kUserIdBytes = 12;  // 24 hex digits, never a number

// An empty text is stored as NULL, so that the unique e-mail and player columns only compare real ones.
std::optional<std::string> OrNull(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}
}  // namespace

Accounts::Accounts(std::shared_ptr<Database> db) : m_Db(std::move(db)) {
    // IF NOT EXISTS keeps the accounts of an earlier run when the state file is reopened. SQLite
    // lets a UNIQUE column hold many NULLs, so any number of guests can go without an e-mail.
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS accounts ("
        " user_id TEXT PRIMARY KEY NOT NULL, email TEXT UNIQUE, nickname TEXT NOT NULL, is_guest INTEGER NOT NULL,"
        " salt BLOB, key BLOB, iterations INTEGER, games_player TEXT UNIQUE)");
}

std::string Accounts::NormalEmail(std::string_view email) { return ToLower(email); }

// Draws random ids until one is free. The result is not reserved, so callers stay in the same
// transaction until Insert has stored it.
std::string Accounts::NewUserId() const {
    while (true) {
        std::string id = RandomHex(kUserIdBytes);
        if (!m_Db->QueryInt("SELECT 1 FROM accounts WHERE user_id = ?1", id)) return id;
    }
}

void Accounts::Insert(const Account& account) {
    // These stay empty for an account without a password and are bound as NULL; Find later takes a
    // NULL salt to mean that there is no password.
    std::optional<Blob> salt;
    std::optional<Blob> key;
    std::optional<std::int64_t> iterations;
    if (account.password) {
        salt = Blob{account.password->salt};
        key = Blob{account.password->key};
        iterations = account.password->iterations;
    }
    m_Db->Exec(
        "INSERT INTO accounts (user_id, email, nickname, is_guest, salt, key, iterations, games_player)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        account.userId, OrNull(account.email), account.nickname, account.isGuest, salt, key, iterations,
        OrNull(account.gamesPlayer));
}

// The column name becomes part of the SQL text, so it must be a fixed name from the code, while
// the key is bound as a parameter. The columns used here are unique, so at most one row arrives.
std::optional<Account> Accounts::Find(std::string_view where, const std::string& key) const {
    std::optional<Account> found;
    const std::string sql =
        "SELECT user_id, email, nickname, is_guest, salt, key, iterations, games_player FROM accounts WHERE " +
        std::string(where) + " = ?1";
    m_Db->Query(
        sql,
        [&found](const ResultRow& row) {
            // Columns are read by position and must follow the order of the SELECT list. A NULL
            // e-mail or player comes back as an empty text, which reverses OrNull.
            Account account;
            account.userId = row.Text(0);
            account.email = row.Text(1);
            account.nickname = row.Text(2);
            account.isGuest = row.Int(3) != 0;
            if (!row.IsNull(4))
                account.password = PasswordHash{row.Text(4), row.Text(5), static_cast<int>(row.Int(6))};
            account.gamesPlayer = row.Text(7);
            found = std::move(account);
        },
        key);
    return found;
}

Account Accounts::CreateGuest(std::string nickname) {
    return m_Db->Transact([&] {
        Account account;
        account.userId = NewUserId();
        account.nickname = std::move(nickname);
        account.isGuest = true;
        Insert(account);
        return account;
    });
}

std::optional<Account> Accounts::CreateWithEmail(std::string_view email, PasswordHash password, std::string nickname) {
    return m_Db->Transact([&]() -> std::optional<Account> {
        std::string normal = NormalEmail(email);
        if (Find("email", normal)) return std::nullopt;
        Account account;
        account.userId = NewUserId();
        account.email = normal;
        account.nickname = std::move(nickname);
        account.password = std::move(password);
        Insert(account);
        return account;
    });
}

Account Accounts::FindOrCreateGamesPlayer(const std::string& player, std::string nickname, bool& created) {
    return m_Db->Transact([&] {
        // An empty player is stored as NULL, which no comparison matches, so each call with an
        // empty player makes another account.
        if (std::optional<Account> known = Find("games_player", player)) {
            created = false;
            return *known;
        }
        created = true;
        // isGuest stays false here, so AttachEmail answers NotAGuest for such an account.
        Account account;
        account.userId = NewUserId();
        account.nickname = std::move(nickname);
        account.gamesPlayer = player;
        Insert(account);
        return account;
    });
}

AccountChange Accounts::AttachEmail(const std::string& userId, std::string_view email, PasswordHash password,
                                    std::string nickname) {
    return m_Db->Transact([&] {
        // The checks run from the account to the e-mail: an unknown id or a non-guest is reported
        // even if the e-mail is taken as well.
        std::optional<Account> account = Find("user_id", userId);
        if (!account) return AccountChange::UnknownAccount;
        if (!account->isGuest) return AccountChange::NotAGuest;
        std::string normal = NormalEmail(email);
        if (Find("email", normal)) return AccountChange::EmailTaken;
        // The row is updated in place, so the user id survives the upgrade and data stored under
        // it elsewhere still belongs to the player.
        m_Db->Exec(
            "UPDATE accounts SET email = ?2, salt = ?3, key = ?4, iterations = ?5, nickname = ?6, is_guest = 0"
            " WHERE user_id = ?1",
            userId, normal, Blob{password.salt}, Blob{password.key}, password.iterations, nickname);
        return AccountChange::Done;
    });
}

std::optional<Account> Accounts::ByUserId(const std::string& userId) const { return Find("user_id", userId); }

std::optional<Account> Accounts::ByEmail(std::string_view email) const { return Find("email", NormalEmail(email)); }

bool Accounts::Has(const std::string& userId) const {
    return m_Db->QueryInt("SELECT 1 FROM accounts WHERE user_id = ?1", userId).has_value();
}

bool Accounts::Remove(const std::string& userId) {
    // Deletes the account row alone; battle pass rows of the same user are deleted through
    // BattlePassStore::Remove.
    return m_Db->Exec("DELETE FROM accounts WHERE user_id = ?1", userId) > 0;
}

std::size_t Accounts::Size() const {
    return static_cast<std::size_t>(m_Db->QueryInt("SELECT count(*) FROM accounts").value_or(0));
}

}  // namespace localbackend
