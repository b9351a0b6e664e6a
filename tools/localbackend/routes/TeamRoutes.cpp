// "/team/": a player's team (a party that enters matches together), its invitations, and the shared match its
// creator starts. A player plays in one team at most; the session's player is the one acting, whatever the form
// says. Every change pushes what it did to the players concerned over their push channels, after it committed.
#include <condition_variable>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>

#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/SocialSupport.hpp"
#include "localbackend/state/SecureRandom.hpp"
#include "social/SocialWire.hpp"

namespace localbackend {

namespace {

using zk::Zentrik::HttpResponseTeam;
using zk::Zentrik::HttpResponseTeamPlayer;

// Inviting counts players and open invitations against this limit; accepting counts players alone.
constexpr std::size_t kMaxTeamPlayers = 4;
// In bytes: an id of 128 passes, one of 129 is refused before it is relayed to other players.
constexpr std::size_t kMaxMatchId = 128;

// A player without a card is still listed, with its id alone, so the team keeps its true size for
// the client.
HttpResponseTeamPlayer TeamPlayerOf(const GameState& state, const std::string& userId) {
    HttpResponseTeamPlayer player;
    player.id = userId;
    if (std::optional<zk::PlayerHttpResponseData> card = state.PlayerCard(userId)) {
        player.nickname = card->nickname;
        player.character = card->character;
        player.primary = card->primary;
        player.secondary = card->secondary;
        player.complement = card->complement;
    }
    return player;
}

// Expands a stored record of ids into the client's form, with one card lookup per id. Not to be
// confused with the store's TeamOf, which maps a player to its team's id.
HttpResponseTeam TeamOf(const GameState& state, const TeamRecord& record) {
    HttpResponseTeam team;
    team.id = record.id;
    team.creator = TeamPlayerOf(state, record.creator);
    for (const std::string& id : record.players) team.players.push_back(TeamPlayerOf(state, id));
    for (const std::string& id : record.pending) team.pending.push_back(TeamPlayerOf(state, id));
    return team;
}

// Keeps the order; when the id is not in the list the result is a plain copy.
std::vector<std::string> Except(const std::vector<std::string>& players, const std::string& userId) {
    std::vector<std::string> out;
    for (const std::string& id : players)
        if (id != userId) out.push_back(id);
    return out;
}

// The first id is the receiver's, the second the leaver's; they are equal in the notice sent to
// the leaver itself.
engine::json::JsonWriter ExitNotice(const std::string& to, const std::string& leaver, const std::string& nickname) {
    return engine::json::JsonWriter()
        .Add("userId", to)
        .Add("playerExitedUserId", leaver)
        .Add("playerExitedNickname", nickname);
}

// Takes the player out of its team inside the caller's transaction. The creator leaving ends the team: every
// player is out of it ("/exit-team" to each, naming who left). Anyone else leaving: "/exit-team" to it,
// "/player-exit-team" to the rest.
void Leave(GameState& state, const std::string& userId, const TeamRecord& team, PendingPushes& pushes) {
    // Pushes are only queued here; the caller sends them after its transaction. With players A
    // (the creator), B and C: when A leaves, the team is removed and each of the three gets
    // "/exit-team"; when B leaves, B gets "/exit-team" while A and C get "/player-exit-team".
    SocialStore& social = state.Social();
    const std::string nickname = NicknameOf(state, userId);
    pushes.Add({userId}, "/exit-team", ExitNotice(userId, userId, nickname));
    // Worked out from the caller's copy of the record, so the list is still complete after the
    // store drops the team.
    const std::vector<std::string> rest = Except(team.players, userId);
    if (team.creator == userId) {
        social.RemoveTeam(team.id);
        // One push per player, because each notice carries its receiver's own id.
        for (const std::string& other : rest) pushes.Add({other}, "/exit-team", ExitNotice(other, userId, nickname));
        return;
    }
    social.RemoveTeamPlayer(userId);
    pushes.Add(rest, "/player-exit-team", engine::json::JsonWriter().Add("playerExitedId", userId));
}

// The team the player leads; 404 when in none, 403 when another player leads it.
TeamRecord LedTeam(const GameState& state, const std::string& userId) {
    std::optional<std::string> teamId = state.Social().TeamOf(userId);
    // The id and the record are read in two steps; an id whose record is gone ends in the same 404
    // as having no team. The caller gets a copy that does not follow later changes.
    std::optional<TeamRecord> team = teamId ? state.Social().Team(*teamId) : std::nullopt;
    if (!team) throw NotFound("the player is in no team");
    if (team->creator != userId) throw Forbidden("only the team's creator may do that");
    return *team;
}

// The countdowns of shared matches under way, each on a thread of its own that a stop (the backend going)
// wakes at once.
class Countdowns {
public:
    // The lock is released when this body ends, before the members are destroyed. That matters
    // because a waking thread must take the mutex again before it can finish and be joined.
    ~Countdowns() {
        std::lock_guard lock(m_Mutex);
        for (std::jthread& thread : m_Threads) thread.request_stop();
        m_Wake.notify_all();
    }

    // Takes its arguments by value because the countdown may outlive the request that began it.
    // The player list is fixed at this moment: later entries and exits do not change who gets the
    // ticks.
    void Start(std::shared_ptr<GameState> state, std::vector<std::string> players) {
        const int from = state->Options().teamCountdownFrom;
        const std::chrono::milliseconds step = state->Options().teamCountdownStep;
        // With no delay between ticks the whole countdown runs on the caller's thread and is sent
        // before this returns. From 3 it sends 3, 2, 1 and 0, which is four ticks; a negative
        // start sends none.
        if (step.count() <= 0) {
            for (int n = from; n >= 0; --n) Tick(*state, players, n);
            return;
        }
        // Guards the list of threads, since requests may start countdowns at the same time.
        std::lock_guard lock(m_Mutex);
        // The jthread hands its own stop token to the lambda. Capturing this is sound because the
        // destructor of the list joins each thread before the object is gone.
        m_Threads.emplace_back(
            [this, state = std::move(state), players = std::move(players), from, step](const std::stop_token& stop) {
                // Ticks are sent without holding the mutex, so slow sending in one countdown does
                // not block the others. A stop during a wait ends the loop before the next tick.
                for (int n = from; n >= 0 && !stop.stop_requested(); --n) {
                    Tick(*state, players, n);
                    // Ends right after the last tick instead of waiting one more step.
                    if (n == 0) break;
                    std::unique_lock wait(m_Mutex);
                    // The predicate is never true, so a spurious wake-up cannot shorten the step:
                    // the wait ends only on the timeout or a stop request. The mutex is free while
                    // waiting, which lets several countdowns wait together.
                    m_Wake.wait_for(wait, stop, step, [] { return false; });
                }
            });
    }

private:
    // The number travels as text and start is true only at zero: n = 2 sends countdown "2" with
    // start false, n = 0 sends "0" with start true.
    static void Tick(GameState& state, const std::vector<std::string>& players, int n) {
        state.Pushes().PushAll(players, "/start-match",
                               engine::json::JsonWriter().Add("countdown", std::to_string(n)).Add("start", n == 0));
    }

    // The order of these members matters. They are destroyed last to first, so the threads are
    // joined while the condition variable and the mutex they use still exist.
    std::mutex m_Mutex;
    std::condition_variable_any m_Wake;
    std::list<std::jthread> m_Threads;
};

}  // namespace

// An empty teamId means whichever team the inviter is in, or a new one. The checks and the changes
// share one transaction, so the team cannot fill up between the count and the invitation.
std::string InviteToTeam(GameState& state, const std::string& inviter, const std::string& friendId,
                         const std::string& teamId) {
    if (friendId == inviter) throw BadRequest("a player cannot invite itself");
    SocialStore& social = state.Social();
    PendingPushes pushes;
    std::string id = social.Atomically([&] {
        if (!social.AreFriends(inviter, friendId)) throw Forbidden("only friends can be invited to a team");
        std::optional<std::string> current = social.TeamOf(inviter);
        // An empty optional never equals a string, so an inviter in no team who names one is
        // refused here and no team is made for it.
        if (!teamId.empty() && current != teamId) throw Forbidden("the player is not in team " + teamId);
        if (!current) {
            current = RandomHex(12);
            social.AddTeam(*current, inviter);
        }
        // Read after the possible creation, so a team made just above takes the same path as an
        // old one.
        std::optional<TeamRecord> team = social.Team(*current);
        if (!team) throw NotFound("no team " + *current);
        if (std::find(team->players.begin(), team->players.end(), friendId) != team->players.end())
            throw Conflict("the friend is in the team already");
        // An open invitation holds a seat: two players and one invitation leave room for one more,
        // three players and one invitation do not.
        if (team->players.size() + team->pending.size() >= kMaxTeamPlayers) throw Conflict("the team is full");
        social.AddInvitation(*current, friendId);
        pushes.Add({friendId}, "/invite-team",
                   engine::json::JsonWriter()
                       .Add("userId", inviter)
                       .Add("senderNickname", NicknameOf(state, inviter))
                       .Add("teamId", *current));
        return *current;
    });
    // Reached only when the transaction did not throw, so a refused invitation notifies nobody.
    pushes.Send(state.Pushes());
    return id;
}

// Each handler keeps its own shared pointer to the state, which therefore lives at least as long
// as the table holds the handlers. Changes of several steps run in Atomically and queue their
// pushes; single steps call the store directly.
void AddTeamRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    // data {team}; a player in no team gets data without one.
    table.Add("GET", "/team/v2", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  zk::Zentrik::HttpResponseTeamData data;
                  std::optional<std::string> teamId = state->Social().TeamOf(user);
                  // If the record is gone by the second lookup, the answer is the same as for a
                  // player in no team.
                  if (std::optional<TeamRecord> team = teamId ? state->Social().Team(*teamId) : std::nullopt)
                      data.team = std::make_shared<HttpResponseTeam>(TeamOf(*state, *team));
                  return RecordResponse(data);
              }));

    table.Add("GET", "/team/pending", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  zk::Zentrik::HttpResponsePendingTeamData data;
                  // An inviting team whose record no longer exists is skipped rather than failing
                  // the whole list.
                  for (const std::string& teamId : state->Social().InvitingTeams(user))
                      if (std::optional<TeamRecord> team = state->Social().Team(teamId))
                          data.pending.push_back(TeamOf(*state, *team));
                  return RecordResponse(data);
              }));

    // A player already in a team gets that team's id: two creations at once make one team.
    table.Add("POST", "/team/", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  SocialStore& social = state->Social();
                  zk::Zentrik::TeamIdHttpResponse data;
                  data.teamId = social.Atomically([&] {
                      if (std::optional<std::string> current = social.TeamOf(user)) return *current;
                      std::string id = RandomHex(12);
                      social.AddTeam(id, user);
                      return id;
                  });
                  return RecordResponse(data);
              }));

    table.Add("POST", "/team/invite", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  // The form must name the team, so this route never reaches the branch of
                  // InviteToTeam that makes a new one.
                  InviteToTeam(*state, user, RequireText(request, "friendId"), RequireText(request, "teamId"));
                  return EmptyResponse("invited");
              }));

    // Leaves the team the player was in, if any, for the inviting one.
    table.Add("POST", "/team/accept", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& teamId = RequireText(request, "teamId");
                  SocialStore& social = state->Social();
                  PendingPushes pushes;
                  social.Atomically([&] {
                      std::optional<TeamRecord> team = social.Team(teamId);
                      // Removing the invitation is also the proof that there was one. The order of
                      // the test matters: nothing is removed when the team does not exist.
                      if (!team || !social.RemoveInvitation(teamId, user))
                          throw NotFound("no invitation of team " + teamId);
                      // Invitations are left out of this count because the player's own was one of
                      // them. Three players leave room, four do not.
                      if (team->players.size() >= kMaxTeamPlayers) throw Conflict("the team is full");
                      // Must come before AddTeamPlayer, since a player is in one team at most. A
                      // player who led its old team ends that team for everyone in it.
                      if (std::optional<std::string> current = social.TeamOf(user))
                          if (std::optional<TeamRecord> old = social.Team(*current)) Leave(*state, user, *old, pushes);
                      social.AddTeamPlayer(teamId, user);
                      // Comes from the record read before the player was added, so these are the
                      // players already there.
                      const std::vector<std::string> others = Except(team->players, user);
                      pushes.Add({user}, "/enter-team",
                                 engine::json::JsonWriter().Add("userId", user).Add("teamId", teamId));
                      // The others get two pushes about the same entry: this one with the id
                      // alone, the next with the nickname too.
                      pushes.Add(others, "/player-enter-team", engine::json::JsonWriter().Add("playerEnteredId", user));
                      pushes.Add(others, "/accept-team",
                                 engine::json::JsonWriter()
                                     .Add("userId", user)
                                     .Add("playerEnteredNickname", NicknameOf(*state, user)));
                  });
                  pushes.Send(state->Pushes());
                  return EmptyResponse("entered the team");
              }));

    table.Add("POST", "/team/cancel", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& teamId = RequireText(request, "teamId");
                  // The result tells whether an invitation existed, so no lookup is needed first.
                  // This handler sends no push to the inviting team.
                  if (!state->Social().RemoveInvitation(teamId, user))
                      throw NotFound("no invitation of team " + teamId);
                  return EmptyResponse("invitation declined");
              }));

    table.Add("POST", "/team/exit", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& teamId = RequireText(request, "teamId");
                  SocialStore& social = state->Social();
                  PendingPushes pushes;
                  social.Atomically([&] {
                      std::optional<TeamRecord> team = social.Team(teamId);
                      // The team named must be the player's current one. An outdated id gets 404
                      // instead of taking the player out of a team it joined since.
                      if (!team || social.TeamOf(user) != teamId) throw NotFound("the player is not in team " + teamId);
                      Leave(*state, user, *team, pushes);
                  });
                  pushes.Send(state->Pushes());
                  return EmptyResponse("left the team");
              }));

    // The creator's room: the other players follow it there.
    table.Add("POST", "/team/broadcast-match", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& matchId = RequireText(request, "matchId");
                  if (matchId.size() > kMaxMatchId) throw BadRequest("the match id is too long");
                  const TeamRecord team = LedTeam(*state, user);
                  // Sent directly, without a transaction, because nothing stored changes. The
                  // creator is left out, as it is the one who named the match.
                  state->Pushes().PushAll(Except(team.players, user), "/enter-match",
                                          engine::json::JsonWriter().Add("matchId", matchId));
                  return EmptyResponse("match broadcast");
              }));

    // One object serves all requests to this route and lives as long as its handler; destroying
    // the handler stops and joins the countdowns still running.
    auto countdowns = std::make_shared<Countdowns>();
    table.Add("POST", "/team/start-match", Guarded([state, countdowns](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const TeamRecord team = LedTeam(*state, user);
                  // The creator gets the ticks too, as a listed player. With a positive step the
                  // answer does not wait for the countdown to finish.
                  countdowns->Start(state, team.players);
                  return EmptyResponse("match starting");
              }));
}

}  // namespace localbackend
