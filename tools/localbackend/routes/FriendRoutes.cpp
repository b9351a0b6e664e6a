// "/friend/": friend requests (by the player's tag or user id), the accepted friends with who is online, and the
// chat between two friends. The session's player is always the one acting; a player answers only the requests
// made to it and reads and writes only its own chats.
#include <algorithm>
#include <cctype>

#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/SocialSupport.hpp"
#include "social/SocialWire.hpp"

namespace localbackend {

namespace {

using zk::Zentrik::FriendHttpResponse;

// Runs friend requests, the friends list and the chat on FriendRelation records, where a pending
// request and a friendship differ by `accepted`. Sending adds a relation, accepting turns it into
// a friendship and declining removes it. RequestTo guards the two answers to a request, and
// FriendOf guards both chat routes. Sending, accepting and messaging store their change first and
// push afterwards, so a client that reacts to a push by asking again finds the new state.
constexpr std::size_t kMaxMessageBytes = 500;
constexpr std::int32_t kMessagePage = 50;

// `user` asked, `friend_` was asked; on the accepted list the asking player is always `user`.
FriendHttpResponse Shown(const GameState& state, const FriendRelation& relation, const std::string& user,
                         const std::string& other) {
    // The online flag belongs to `other`, so the order in which a caller passes the two players
    // decides whose presence is shown.
    return FriendHttpResponse{relation.id,
                              user,
                              NicknameOf(state, user),
                              other,
                              NicknameOf(state, other),
                              relation.accepted,
                              state.Pushes().IsOnline(other)};
}

// The lambda takes unsigned char because std::toupper is undefined for negative values, which a
// plain char can hold for bytes above 0x7f.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The player of a tag as the player typed it: a leading '#' and surrounding blanks do not count, nor the case.
std::optional<std::string> UserOfTag(const GameState& state, std::string tag) {
    // The '#' is skipped only at the front. For " #ab12 " the first kept index is 2 and the last
    // is 5, which gives "AB12".
    const std::size_t first = tag.find_first_not_of(" \t#");
    const std::size_t last = tag.find_last_not_of(" \t");
    // Once a first character is found, `last` is valid too and not before it, so the substr below
    // cannot underflow.
    if (first == std::string::npos) return std::nullopt;
    tag = Upper(tag.substr(first, last - first + 1));
    // Walks the profiles until one matches, so the cost grows with the number of accounts. A
    // profile with an empty tag cannot match, since the typed tag has at least one character here.
    for (const zk::ProfileHttpResponseData& profile : state.Profiles())
        if (Upper(profile.profile.tag) == tag) return profile.profile.id;
    return std::nullopt;
}

// A request from the session's player to another; pushes "/friend-request" to the one asked.
Response SendRequest(GameState& state, const std::string& user, const std::string& other) {
    // Both ways of sending, by tag and by user id, end here, so typing one's own tag is refused as
    // well.
    if (other == user) throw BadRequest("a player cannot befriend itself");
    if (!state.HasAccount(other)) throw NotFound("no such player");
    SocialStore& social = state.Social();
    // The lookup and the insertion share one block so that two requests between the same players
    // cannot both find nothing and both be added. The exception leaves the block before AddRequest
    // is reached.
    FriendRelation relation = social.Atomically([&] {
        if (std::optional<FriendRelation> existing = social.RelationBetween(user, other))
            throw Conflict(existing->accepted ? "already friends" : "a request between them is pending");
        return social.AddRequest(user, other);
    });
    // In this push "userId" is the player being asked and "requesterUserId" the one asking. A
    // refused request has thrown by now and pushes nothing.
    state.Pushes().Push(other, "/friend-request",
                        engine::json::JsonWriter()
                            .Add("userId", other)
                            .Add("requesterUserId", user)
                            .Add("requesterNickname", NicknameOf(state, user))
                            .Add("friendRelationId", relation.id));
    return EmptyResponse("request sent");
}

// A request made to the session's player; 404 for any other relation (nothing tells them apart).
FriendRelation RequestTo(const GameState& state, const std::string& user, const std::string& relationId) {
    std::optional<FriendRelation> relation = state.Social().Relation(relationId);
    // The addressee test keeps a requester from accepting its own request, and the accepted test
    // keeps a finished friendship out of the accept and decline routes.
    if (!relation || relation->accepted || relation->addressee != user) throw NotFound("no request " + relationId);
    return *relation;
}

// Returns the id it was given, so the chat routes read the friend's id and check the friendship in
// one step, before any message is read or stored.
std::string FriendOf(const GameState& state, const std::string& user, const std::string& other) {
    if (!state.Social().AreFriends(user, other)) throw Forbidden("not a friend");
    return other;
}

}  // namespace

void AddFriendRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    table.Add("GET", "/friend/accepted", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  zk::Zentrik::FriendListHttpResponseData data;
                  // The session's player may be on either side of the relation, as asker or as
                  // asked; Other picks the opposite end.
                  for (const FriendRelation& relation : state->Social().Friends(user))
                      data.friends.push_back(Shown(*state, relation, user, relation.Other(user)));
                  return RecordResponse(data);
              }));

    table.Add("GET", "/friend/requests", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  zk::Zentrik::FriendRequestsHttpResponseData data;
                  // Here the requester takes the place of `user` and the session's player that of
                  // `other`, the reverse of the accepted list.
                  for (const FriendRelation& relation : state->Social().IncomingRequests(user))
                      data.requests.push_back(Shown(*state, relation, relation.requester, user));
                  return RecordResponse(data);
              }));

    table.Add("POST", "/friend/send", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  std::optional<std::string> other = UserOfTag(*state, RequireText(request, "tag"));
                  if (!other) throw NotFound("no player has this tag");
                  return SendRequest(*state, user, *other);
              }));

    table.Add("POST", "/friend/send-userid", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  return SendRequest(*state, user, RequireText(request, "userId"));
              }));

    table.Add(
        "POST", "/friend/accept", Guarded([state](const Request& request) {
            const std::string user = RequireSession(request, *state);
            const FriendRelation relation = RequestTo(*state, user, RequireText(request, "friendRelationId"));
            // The request was pending when RequestTo read it but may be gone by now, for instance
            // declined over another connection. The result is checked so that no friendship is
            // announced that was not made.
            if (!state->Social().AcceptRequest(relation.id)) throw NotFound("no request " + relation.id);
            // The new friends learn whether the other is online now.
            state->Pushes().Push(
                relation.requester, "/friend-connected",
                engine::json::JsonWriter().Add("userConnected", user).Add("online", state->Pushes().IsOnline(user)));
            state->Pushes().Push(user, "/friend-connected",
                                 engine::json::JsonWriter()
                                     .Add("userConnected", relation.requester)
                                     .Add("online", state->Pushes().IsOnline(relation.requester)));
            return EmptyResponse("friend accepted");
        }));

    table.Add("POST", "/friend/decline", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const FriendRelation relation = RequestTo(*state, user, RequireText(request, "friendRelationId"));
                  // Only a pending request gets past RequestTo, so declining cannot end an
                  // existing friendship.
                  state->Social().RemoveRelation(relation.id);
                  return EmptyResponse("request declined");
              }));

    // Page 1 holds the newest messages, newest first.
    table.Add("GET", "/friend/messages/:friend/:page", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string other = FriendOf(*state, user, request.params.at("friend"));
                  const int page = RequireNonNegativeParam(request, "page");
                  if (page < 1) throw BadRequest("pages count from 1");
                  // Both profiles are read once, before the loop, and copied into each message in
                  // the role they have there.
                  const zk::ProfileHttpResponseProfile me = PublicProfile(*state, user);
                  const zk::ProfileHttpResponseProfile them = PublicProfile(*state, other);
                  zk::Zentrik::MessagesHttpResponseData data;
                  for (const ChatMessage& message : state->Social().Messages(user, other, page, kMessagePage)) {
                      // Decides sender and receiver: a message from the friend lists `them` first
                      // and `me` second. The id and the time are sent as text.
                      const bool mine = message.from == user;
                      data.messages.push_back({std::to_string(message.id), mine ? me : them, mine ? them : me,
                                               message.text, std::to_string(message.when)});
                  }
                  return RecordResponse(data);
              }));

    table.Add("POST", "/friend/send-message", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string other = FriendOf(*state, user, RequireText(request, "friendId"));
                  const std::string& text = RequireText(request, "message");
                  // The limit counts bytes, not characters: in UTF-8 an "é" takes two, so 250 of
                  // them fill it.
                  if (text.size() > kMaxMessageBytes)
                      throw BadRequest("a message holds at most " + std::to_string(kMaxMessageBytes) + " bytes");
                  state->Social().AddMessage(user, other, text, state->UnixNow());
                  // The push names the sender but carries no text; that is read through
                  // "/friend/messages", so the message has to be stored before the push goes out.
                  state->Pushes().Push(other, "/send-message", engine::json::JsonWriter().Add("from", user));
                  return EmptyResponse("message sent");
              }));
}

}  // namespace localbackend
