#pragma once
// Player accounts: guests, e-mail accounts (a salted password hash, never the password) and games-services
// players, kept in the state database. Thread-safe; lookups hand out copies.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "localbackend/state/Database.hpp"
#include "localbackend/state/PasswordHash.hpp"

namespace localbackend {

struct Account {
    std::string userId;
    std::string email;  // lower case; empty for guests and games-services players
    std::string nickname;
    bool isGuest = false;
    std::optional<PasswordHash> password;  // e-mail accounts only
    std::string gamesPlayer;               // the games-services player, empty otherwise
};

enum class AccountChange { Done, UnknownAccount, EmailTaken, NotAGuest };

class Accounts {
public:
    explicit Accounts(std::shared_ptr<Database> db = Database::InMemory());

    // A new account with a fresh user id.
    Account CreateGuest(std::string nickname);
    // nullopt when the e-mail (compared without regard to case) is taken.
    std::optional<Account> CreateWithEmail(std::string_view email, PasswordHash password, std::string nickname);
    // The account of a games-services player, made on first sight; `created` tells which.
    Account FindOrCreateGamesPlayer(const std::string& player, std::string nickname, bool& created);
    // Turns a guest into an e-mail account.
    AccountChange AttachEmail(const std::string& userId, std::string_view email, PasswordHash password,
                              std::string nickname);

    std::optional<Account> ByUserId(const std::string& userId) const;
    std::optional<Account> ByEmail(std::string_view email) const;
    bool Has(const std::string& userId) const;
    bool Remove(const std::string& userId);
    std::size_t Size() const;

    static std::string NormalEmail(std::string_view email);

private:
    std::string NewUserId() const;
    void Insert(const Account& account);
    std::optional<Account> Find(std::string_view where, const std::string& key) const;

    std::shared_ptr<Database> m_Db;
};

}  // namespace localbackend
