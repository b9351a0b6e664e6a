#pragma once
// Each account's profile as "/profile/full" answers it (the client's own record), with what the account
// endpoints change on it: nickname, avatar, reward programme, the push-messaging token and e-mail change
// requests. Kept in the state database (the profile as its wire record). Thread-safe; lookups hand out copies.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localbackend/state/Accounts.hpp"
#include "localbackend/state/Database.hpp"
#include "profile/ProfileHttpResponse.hpp"

namespace localbackend {

struct MessagingToken {
    std::string token;
    std::string language;
};

class ProfileStore {
public:
    explicit ProfileStore(std::shared_ptr<Database> db = Database::InMemory());

    // The selectable avatars, in page order; their images are served under "/static/avatars/".
    static const std::vector<zk::ProfileAvatarHttpResponseProfile>& Avatars();
    static constexpr int kAvatarsPerPage = 4;
    // One page of Avatars() (empty past the last), `selected` set on the user's own.
    std::vector<zk::ProfileAvatarHttpResponseProfile> AvatarPage(const std::string& userId, int page) const;

    // A new player's profile: level 1, no trophies, a few gems, a season-1 battle-pass entry, isNew, avatar 0.
    void Create(const Account& account);
    // Copies e-mail, nickname and the guest flag from the account (after a guest became an e-mail account).
    bool UpdateIdentity(const Account& account);
    std::optional<zk::ProfileHttpResponseData> Get(const std::string& userId) const;
    // Every profile, for the leaderboards.
    std::vector<zk::ProfileHttpResponseData> All() const;
    bool Remove(const std::string& userId);
    // Runs change on the user's profile under the lock (wallet, points, trophies, statistics); false for an
    // unknown user.
    bool Edit(const std::string& userId, const std::function<void(zk::ProfileHttpResponseData&)>& change);

    // Each is false for an unknown user.
    bool ChangeNickname(const std::string& userId, const std::string& nickname);
    // An id of Avatars(); false for another.
    bool SelectAvatar(const std::string& userId, const std::string& avatarId);
    bool SetCryptoProgram(const std::string& userId, bool enabled);
    bool SaveMessagingToken(const std::string& userId, const MessagingToken& token);
    bool RequestEmailChange(const std::string& userId);

    std::optional<MessagingToken> MessagingTokenOf(const std::string& userId) const;
    int EmailChangeRequests(const std::string& userId) const;

private:
    std::shared_ptr<Database> m_Db;
};

}  // namespace localbackend
