#pragma once
// Friends, chat, clans and teams, kept in the state database: friend relations (a request until the asked player
// accepts it), chat messages between friends, clans with their members (a player is in one clan at most), and
// teams with their creator, players and pending invitations (a player plays in one team at most). The rules
// (who may do what) are the routes'; this is storage. Thread-safe; run a multi-step change in Atomically.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localbackend/state/Database.hpp"

namespace localbackend {

struct FriendRelation {
    std::string id;
    std::string requester;
    std::string addressee;
    bool accepted = false;

    [[nodiscard]] const std::string& Other(const std::string& userId) const {
        return userId == requester ? addressee : requester;
    }
};

struct ChatMessage {
    std::int64_t id = 0;
    std::string from;
    std::string to;
    std::string text;
    std::int64_t when = 0;  // Unix seconds
};

struct ClanRecord {
    std::string id;
    std::string name;
    std::string owner;
    std::int32_t icon = 0;
    std::int32_t background = 0;
    std::int32_t minLevel = 0;
    std::int32_t minCups = 0;
};

struct TeamRecord {
    std::string id;
    std::string creator;
    std::vector<std::string> players;  // in the order they entered, the creator first
    std::vector<std::string> pending;  // in the order they were invited
};

class SocialStore {
public:
    explicit SocialStore(std::shared_ptr<Database> db = Database::InMemory());

    // Runs f as one transaction (nesting joins an outer one).
    template <typename F>
    auto Atomically(F&& f) {
        return m_Db->Transact(std::forward<F>(f));
    }

    // ---- Friends.
    std::optional<FriendRelation> Relation(const std::string& relationId) const;
    std::optional<FriendRelation> RelationBetween(const std::string& a, const std::string& b) const;
    FriendRelation AddRequest(const std::string& requester, const std::string& addressee);
    bool AcceptRequest(const std::string& relationId);
    bool RemoveRelation(const std::string& relationId);
    // Accepted relations of the user, oldest first; incoming requests, oldest first.
    std::vector<FriendRelation> Friends(const std::string& userId) const;
    std::vector<FriendRelation> IncomingRequests(const std::string& userId) const;
    bool AreFriends(const std::string& a, const std::string& b) const;

    // ---- Chat between two players.
    ChatMessage AddMessage(const std::string& from, const std::string& to, const std::string& text, std::int64_t when);
    // Newest first; page from 1.
    std::vector<ChatMessage> Messages(const std::string& a, const std::string& b, std::int32_t page,
                                      std::int32_t pageSize) const;

    // ---- Clans.
    std::optional<std::string> ClanOf(const std::string& userId) const;
    std::optional<ClanRecord> Clan(const std::string& clanId) const;
    // Oldest first; page from 1.
    std::vector<ClanRecord> ClanPage(std::int32_t page, std::int32_t pageSize) const;
    // Case-insensitive.
    bool ClanNameTaken(const std::string& name) const;
    void AddClan(const ClanRecord& clan);
    void AddClanMember(const std::string& clanId, const std::string& userId);
    void RemoveClanMember(const std::string& userId);
    // In the order they joined.
    std::vector<std::string> ClanMembers(const std::string& clanId) const;
    void SetClanOwner(const std::string& clanId, const std::string& userId);
    void RemoveClan(const std::string& clanId);

    // ---- Teams.
    std::optional<std::string> TeamOf(const std::string& userId) const;
    std::optional<TeamRecord> Team(const std::string& teamId) const;
    void AddTeam(const std::string& teamId, const std::string& creator);
    void AddTeamPlayer(const std::string& teamId, const std::string& userId);
    void RemoveTeamPlayer(const std::string& userId);
    void AddInvitation(const std::string& teamId, const std::string& userId);
    bool RemoveInvitation(const std::string& teamId, const std::string& userId);
    // The teams that invited the user, oldest invitation first.
    std::vector<std::string> InvitingTeams(const std::string& userId) const;
    void RemoveTeam(const std::string& teamId);

    // Everything of the player (a deleted account); the clans and teams it led go on without it or end.
    void Remove(const std::string& userId);

private:
    std::shared_ptr<Database> m_Db;
};

}  // namespace localbackend
