/*
 * Keeps friendships, chat, clans and teams in seven tables, with most methods being a single
 * statement. Unique columns hold the main rules, such as one clan and one team per player, while
 * growing seq or id columns give lists their order. No foreign keys tie the tables together, so
 * RemoveClan, RemoveTeam and Remove delete the dependent rows themselves, in a transaction. Remove
 * builds on the smaller methods to take a player out of everything, passing a clan on or
 * dissolving a team where needed.
 */
#include "localbackend/state/SocialStore.hpp"

#include <utility>

#include "localbackend/state/SecureRandom.hpp"

namespace localbackend {

namespace {

// Reads by position, so the order here must match kRelationColumns; ReadClan depends on
// kClanColumns in the same way.
FriendRelation ReadRelation(const ResultRow& row) {
    return FriendRelation{row.Text(0), row.Text(1), row.Text(2), row.Int(3) != 0};
}

ClanRecord ReadClan(const ResultRow& row) {
    return ClanRecord{row.Text(0),
                      row.Text(1),
                      row.Text(2),
                      static_cast<std::int32_t>(row.Int(3)),
                      static_cast<std::int32_t>(row.Int(4)),
                      static_cast<std::int32_t>(row.Int(5)),
                      static_cast<std::int32_t>(row.Int(6))};
}

// The trailing space matters, because callers append their WHERE or ORDER BY directly.
constexpr const char* kRelationColumns = "SELECT id, requester, addressee, accepted FROM friend_relations ";
constexpr const char* kClanColumns = "SELECT id, name, owner, icon, background, min_level, min_cups FROM clans ";

}  // namespace

SocialStore::SocialStore(std::shared_ptr<Database> db) : m_Db(std::move(db)) {
    // Only the id is unique, so the table itself does not limit a pair of players to one relation.
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS friend_relations (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT UNIQUE NOT NULL,"
        " requester TEXT NOT NULL, addressee TEXT NOT NULL, accepted INTEGER NOT NULL DEFAULT 0)");
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS chat_messages (id INTEGER PRIMARY KEY AUTOINCREMENT, sender TEXT NOT NULL,"
        " recipient TEXT NOT NULL, body TEXT NOT NULL, sent INTEGER NOT NULL)");
    // NOCASE applies to the UNIQUE rule and to comparisons with the column, so "Foxes" and "foxes"
    // are the same name. SQLite folds only the ASCII letters this way.
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS clans (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT UNIQUE NOT NULL,"
        " name TEXT UNIQUE NOT NULL COLLATE NOCASE, owner TEXT NOT NULL, icon INTEGER NOT NULL,"
        " background INTEGER NOT NULL, min_level INTEGER NOT NULL, min_cups INTEGER NOT NULL)");
    // UNIQUE on user_id alone, not on the pair with the clan, is what keeps a player in one clan
    // at most; team_players does the same for teams.
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS clan_members (seq INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT UNIQUE NOT NULL,"
        " clan_id TEXT NOT NULL)");
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS teams (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT UNIQUE NOT NULL,"
        " creator TEXT NOT NULL)");
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS team_players (seq INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT UNIQUE NOT NULL,"
        " team_id TEXT NOT NULL)");
    // Here the pair is unique, so a player can hold invitations from several teams but only one
    // from each.
    m_Db->Exec(
        "CREATE TABLE IF NOT EXISTS team_invitations (seq INTEGER PRIMARY KEY AUTOINCREMENT, team_id TEXT NOT NULL,"
        " user_id TEXT NOT NULL, UNIQUE (team_id, user_id))");
}

// ---- Friends.

std::optional<FriendRelation> SocialStore::Relation(const std::string& relationId) const {
    std::optional<FriendRelation> out;
    m_Db->Query(
        std::string(kRelationColumns) + "WHERE id = ?1", [&](const ResultRow& row) { out = ReadRelation(row); },
        relationId);
    return out;
}

// Matches whichever of the two sent the request. If there are several rows, the oldest wins,
// because the callback keeps only the first.
std::optional<FriendRelation> SocialStore::RelationBetween(const std::string& a, const std::string& b) const {
    std::optional<FriendRelation> out;
    m_Db->Query(
        std::string(kRelationColumns) +
            "WHERE (requester = ?1 AND addressee = ?2) OR (requester = ?2 AND addressee = ?1) ORDER BY seq",
        [&](const ResultRow& row) {
            if (!out) out = ReadRelation(row);
        },
        a, b);
    return out;
}

// The id is 12 random bytes, so 24 hex characters. The accepted column is left to its default of
// 0, which agrees with the false returned here. A caller that wants one relation per pair has to
// look with RelationBetween first.
FriendRelation SocialStore::AddRequest(const std::string& requester, const std::string& addressee) {
    FriendRelation relation{RandomHex(12), requester, addressee, false};
    m_Db->Exec("INSERT INTO friend_relations (id, requester, addressee) VALUES (?1, ?2, ?3)", relation.id, requester,
               addressee);
    return relation;
}

bool SocialStore::AcceptRequest(const std::string& relationId) {
    // The test for accepted = 0 makes a second acceptance return false, just like an unknown id,
    // so a caller can act on true exactly once.
    return m_Db->Exec("UPDATE friend_relations SET accepted = 1 WHERE id = ?1 AND accepted = 0", relationId) > 0;
}

// Does not look at the accepted flag, so the same call turns down a request and ends a friendship.
bool SocialStore::RemoveRelation(const std::string& relationId) {
    return m_Db->Exec("DELETE FROM friend_relations WHERE id = ?1", relationId) > 0;
}

std::vector<FriendRelation> SocialStore::Friends(const std::string& userId) const {
    std::vector<FriendRelation> out;
    m_Db->Query(
        std::string(kRelationColumns) + "WHERE accepted = 1 AND (requester = ?1 OR addressee = ?1) ORDER BY seq",
        [&](const ResultRow& row) { out.push_back(ReadRelation(row)); }, userId);
    return out;
}

// Matches the addressee only, so requests the player sent are not listed.
std::vector<FriendRelation> SocialStore::IncomingRequests(const std::string& userId) const {
    std::vector<FriendRelation> out;
    m_Db->Query(
        std::string(kRelationColumns) + "WHERE accepted = 0 AND addressee = ?1 ORDER BY seq",
        [&](const ResultRow& row) { out.push_back(ReadRelation(row)); }, userId);
    return out;
}

bool SocialStore::AreFriends(const std::string& a, const std::string& b) const {
    std::optional<FriendRelation> relation = RelationBetween(a, b);
    // A request still waiting for an answer is a relation but not yet a friendship.
    return relation && relation->accepted;
}

// ---- Chat.

ChatMessage SocialStore::AddMessage(const std::string& from, const std::string& to, const std::string& text,
                                    std::int64_t when) {
    // last_insert_rowid() reports the latest insert on the connection, so the insert and the read
    // belong in one transaction. The id column is an INTEGER PRIMARY KEY and therefore equals that
    // row id.
    return m_Db->Transact([&] {
        m_Db->Exec("INSERT INTO chat_messages (sender, recipient, body, sent) VALUES (?1, ?2, ?3, ?4)", from, to, text,
                   when);
        const std::int64_t id = m_Db->QueryInt("SELECT last_insert_rowid()").value_or(0);
        return ChatMessage{id, from, to, text, when};
    });
}

// Pages count from 1 and run from the newest message back: page 3 with 20 per page skips 40 rows.
// The order is that of insertion, by id, and not of the sent time that the caller passed in.
std::vector<ChatMessage> SocialStore::Messages(const std::string& a, const std::string& b, std::int32_t page,
                                               std::int32_t pageSize) const {
    std::vector<ChatMessage> out;
    m_Db->Query(
        "SELECT id, sender, recipient, body, sent FROM chat_messages WHERE (sender = ?1 AND recipient = ?2)"
        " OR (sender = ?2 AND recipient = ?1) ORDER BY id DESC LIMIT ?3 OFFSET ?4",
        [&](const ResultRow& row) {
            out.push_back({row.Int(0), row.Text(1), row.Text(2), row.Text(3), row.Int(4)});
        },
        a, b, pageSize, static_cast<std::int64_t>(page - 1) * pageSize);
    return out;
}

// ---- Clans.

std::optional<std::string> SocialStore::ClanOf(const std::string& userId) const {
    return m_Db->QueryText("SELECT clan_id FROM clan_members WHERE user_id = ?1", userId);
}

std::optional<ClanRecord> SocialStore::Clan(const std::string& clanId) const {
    std::optional<ClanRecord> out;
    m_Db->Query(
        std::string(kClanColumns) + "WHERE id = ?1", [&](const ResultRow& row) { out = ReadClan(row); }, clanId);
    return out;
}

// Oldest clan first, with pages from 1: page 2 with 50 per page skips the first 50. The widening
// to 64 bits comes before the multiplication, so a large page number does not overflow.
std::vector<ClanRecord> SocialStore::ClanPage(std::int32_t page, std::int32_t pageSize) const {
    std::vector<ClanRecord> out;
    m_Db->Query(
        std::string(kClanColumns) + "ORDER BY seq LIMIT ?1 OFFSET ?2",
        [&](const ResultRow& row) { out.push_back(ReadClan(row)); }, pageSize,
        static_cast<std::int64_t>(page - 1) * pageSize);
    return out;
}

// The comparison takes the column's NOCASE collation, so it finds the same clashes that the UNIQUE
// rule would refuse on insert.
bool SocialStore::ClanNameTaken(const std::string& name) const {
    return m_Db->QueryInt("SELECT 1 FROM clans WHERE name = ?1", name).has_value();
}

// Stores the clan alone. The owner becomes a member only through a separate AddClanMember.
void SocialStore::AddClan(const ClanRecord& clan) {
    m_Db->Exec(
        "INSERT INTO clans (id, name, owner, icon, background, min_level, min_cups) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
        "?7)",
        clan.id, clan.name, clan.owner, clan.icon, clan.background, clan.minLevel, clan.minCups);
}

// A player who is still in a clan breaks the UNIQUE rule on user_id, so RemoveClanMember has to
// come first.
void SocialStore::AddClanMember(const std::string& clanId, const std::string& userId) {
    m_Db->Exec("INSERT INTO clan_members (user_id, clan_id) VALUES (?1, ?2)", userId, clanId);
}

// The player alone identifies the row, as there is at most one. The clan keeps its owner and stays
// even when this was its last member; Remove shows how both cases are settled.
void SocialStore::RemoveClanMember(const std::string& userId) {
    m_Db->Exec("DELETE FROM clan_members WHERE user_id = ?1", userId);
}

std::vector<std::string> SocialStore::ClanMembers(const std::string& clanId) const {
    std::vector<std::string> out;
    m_Db->Query(
        "SELECT user_id FROM clan_members WHERE clan_id = ?1 ORDER BY seq",
        [&](const ResultRow& row) { out.push_back(row.Text(0)); }, clanId);
    return out;
}

// Does not check that the new owner is a member; Remove picks one from ClanMembers.
void SocialStore::SetClanOwner(const std::string& clanId, const std::string& userId) {
    m_Db->Exec("UPDATE clans SET owner = ?2 WHERE id = ?1", clanId, userId);
}

void SocialStore::RemoveClan(const std::string& clanId) {
    m_Db->Transact([&] {
        m_Db->Exec("DELETE FROM clan_members WHERE clan_id = ?1", clanId);
        m_Db->Exec("DELETE FROM clans WHERE id = ?1", clanId);
    });
}

// ---- Teams.

std::optional<std::string> SocialStore::TeamOf(const std::string& userId) const {
    return m_Db->QueryText("SELECT team_id FROM team_players WHERE user_id = ?1", userId);
}

// An unknown team ends at the first query. Otherwise players are listed in the order they joined,
// which starts with the creator as AddTeam puts them in, and pending in the order they were
// invited.
std::optional<TeamRecord> SocialStore::Team(const std::string& teamId) const {
    std::optional<std::string> creator = m_Db->QueryText("SELECT creator FROM teams WHERE id = ?1", teamId);
    if (!creator) return std::nullopt;
    TeamRecord team{teamId, *creator, {}, {}};
    m_Db->Query(
        "SELECT user_id FROM team_players WHERE team_id = ?1 ORDER BY seq",
        [&](const ResultRow& row) { team.players.push_back(row.Text(0)); }, teamId);
    m_Db->Query(
        "SELECT user_id FROM team_invitations WHERE team_id = ?1 ORDER BY seq",
        [&](const ResultRow& row) { team.pending.push_back(row.Text(0)); }, teamId);
    return team;
}

// The creator is recorded in the team and also as its first player, and both rows are written or
// neither. The creator must not be in another team, since user_id is unique in team_players.
void SocialStore::AddTeam(const std::string& teamId, const std::string& creator) {
    m_Db->Transact([&] {
        m_Db->Exec("INSERT INTO teams (id, creator) VALUES (?1, ?2)", teamId, creator);
        AddTeamPlayer(teamId, creator);
    });
}

void SocialStore::AddTeamPlayer(const std::string& teamId, const std::string& userId) {
    m_Db->Exec("INSERT INTO team_players (user_id, team_id) VALUES (?1, ?2)", userId, teamId);
}

void SocialStore::RemoveTeamPlayer(const std::string& userId) {
    m_Db->Exec("DELETE FROM team_players WHERE user_id = ?1", userId);
}

void SocialStore::AddInvitation(const std::string& teamId, const std::string& userId) {
    // A repeated invitation is dropped quietly, and the first one keeps its place in the order.
    m_Db->Exec("INSERT OR IGNORE INTO team_invitations (team_id, user_id) VALUES (?1, ?2)", teamId, userId);
}

// True only if the invitation existed, so the result also tells whether the player had been
// invited.
bool SocialStore::RemoveInvitation(const std::string& teamId, const std::string& userId) {
    return m_Db->Exec("DELETE FROM team_invitations WHERE team_id = ?1 AND user_id = ?2", teamId, userId) > 0;
}

std::vector<std::string> SocialStore::InvitingTeams(const std::string& userId) const {
    std::vector<std::string> out;
    m_Db->Query(
        "SELECT team_id FROM team_invitations WHERE user_id = ?1 ORDER BY seq",
        [&](const ResultRow& row) { out.push_back(row.Text(0)); }, userId);
    return out;
}

void SocialStore::RemoveTeam(const std::string& teamId) {
    // Remove calls this inside its own transaction, so the code relies on Transact accepting
    // nested calls.
    m_Db->Transact([&] {
        m_Db->Exec("DELETE FROM team_players WHERE team_id = ?1", teamId);
        m_Db->Exec("DELETE FROM team_invitations WHERE team_id = ?1", teamId);
        m_Db->Exec("DELETE FROM teams WHERE id = ?1", teamId);
    });
}

void SocialStore::Remove(const std::string& userId) {
    m_Db->Transact([&] {
        m_Db->Exec("DELETE FROM friend_relations WHERE requester = ?1 OR addressee = ?1", userId);
        m_Db->Exec("DELETE FROM chat_messages WHERE sender = ?1 OR recipient = ?1", userId);
        // Only invitations sent to the player; those of a team the player created go with
        // RemoveTeam below.
        m_Db->Exec("DELETE FROM team_invitations WHERE user_id = ?1", userId);
        // A team does not outlive its creator: for the creator the whole team goes with its
        // players and invitations, for anyone else just their own place.
        if (std::optional<std::string> team = TeamOf(userId)) {
            std::optional<TeamRecord> record = Team(*team);
            if (record && record->creator == userId)
                RemoveTeam(*team);
            else
                RemoveTeamPlayer(userId);
        }
        if (std::optional<std::string> clan = ClanOf(userId)) {
            // Must come before ClanMembers, so that the list holds only those who stay. If the
            // owner A leaves a clan of A, B and C who joined in that order, rest is B and C, and B
            // becomes the owner. If A was alone, rest is empty and the clan is removed.
            RemoveClanMember(userId);
            std::vector<std::string> rest = ClanMembers(*clan);
            std::optional<ClanRecord> record = Clan(*clan);
            if (rest.empty())
                RemoveClan(*clan);
            else if (record && record->owner == userId)
                SetClanOwner(*clan, rest.front());
        }
    });
}

}  // namespace localbackend
