#pragma once
// Each account's profile as "/profile/full" answers it (the client's own record). Thread-safe; lookups hand
// out copies.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "localbackend/state/Accounts.hpp"
#include "profile/ProfileHttpResponse.hpp"

namespace localbackend {

class ProfileStore {
public:
    // A new player's profile: level 1, no trophies, a few gems, a season-1 battle-pass entry, isNew.
    void Create(const Account& account);
    // Copies e-mail, nickname and the guest flag from the account (after a guest became an e-mail account).
    bool UpdateIdentity(const Account& account);
    std::optional<zk::ProfileHttpResponseData> Get(const std::string& userId) const;
    bool Remove(const std::string& userId);

private:
    mutable std::mutex m_Mutex;
    std::map<std::string, zk::ProfileHttpResponseData> m_ByUserId;
};

}  // namespace localbackend
