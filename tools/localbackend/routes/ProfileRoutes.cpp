// "/profile/": the signed-in player's own profile, another player's card, the avatar pages, and the account
// changes (nickname, avatar, reward programme, push-messaging token, e-mail change and password reset), and
// every player's avatar image.
#include <algorithm>

#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"

namespace localbackend {

namespace {

constexpr std::size_t kMaxNickname = 32;

// The avatar images are paths on this backend; the client gets their full address.
void AbsoluteImage(const Request& request, zk::ProfileAvatarHttpResponseProfile& avatar) {
    if (!avatar.image.empty() && avatar.image.front() == '/') avatar.image = AbsoluteUrl(request, avatar.image);
}

// A nickname: some text, at most 32 bytes, no control characters.
const std::string& CheckedNickname(const Request& request) {
    auto it = request.params.find("nickname");
    if (it == request.params.end() || it->second.find_first_not_of(" \t") == std::string::npos)
        throw BadRequest("the nickname is empty");
    const std::string& nickname = it->second;
    if (nickname.size() > kMaxNickname) throw BadRequest("the nickname is too long");
    if (std::any_of(nickname.begin(), nickname.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        throw BadRequest("the nickname holds a control character");
    // Every client shows nicknames in text widgets that read tags.
    if (nickname.find_first_of("<>") != std::string::npos) throw BadRequest("the nickname holds < or >");
    return nickname;
}

void RequireKnown(bool known) {
    if (!known) throw NotFound("the account has no profile");
}

}  // namespace

void AddProfileRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    // data {profile, avatar, stats}, written from the client's own record.
    table.Add("GET", "/profile/full", Guarded([state](const Request& request) {
                  std::optional<zk::ProfileHttpResponseData> profile = state->Profile(RequireSession(request, *state));
                  if (!profile) throw NotFound("the account has no profile");
                  AbsoluteImage(request, profile->avatar);
                  return RecordResponse(*profile);
              }));

    // Any player's avatar image, without a session (the in-match board shows everybody's): a redirect to the
    // image of the avatar the player chose.
    table.Add("GET", "/profile/avatar-image/:userId", Guarded([state](const Request& request) {
                  const std::string& userId = request.params.at("userId");
                  std::optional<zk::ProfileHttpResponseData> profile = state->Profile(userId);
                  if (!profile || profile->avatar.image.empty()) throw NotFound("no avatar for " + userId);
                  AbsoluteImage(request, profile->avatar);
                  return Response(302, "", "text/plain; charset=utf-8", {{"Location", profile->avatar.image}});
              }));

    // data {nickname, verified, character, primary, secondary, complement}.
    table.Add("GET", "/profile/player/:userId", Guarded([state](const Request& request) {
                  RequireSession(request, *state);
                  const std::string& userId = request.params.at("userId");
                  std::optional<zk::PlayerHttpResponseData> card = state->PlayerCard(userId);
                  if (!card) throw NotFound("no player " + userId);
                  return RecordResponse(*card);
              }));

    // The nickname is one path segment; the body is the client's fixed "empty".
    table.Add("PUT", "/profile/nickname/:nickname", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  RequireKnown(state->ChangeNickname(user, CheckedNickname(request)));
                  return EmptyResponse("nickname changed");
              }));

    // {"data": {"avatars": [...]}}: this answer has no envelope members. Page 0 is the first.
    table.Add("GET", "/profile/avatars/:page", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const int page = RequireIntParam(request, "page");
                  if (page < 0) throw BadRequest("page must be 0 or more");
                  zk::ProfileAvatarListHttpResponse answer;
                  answer.data.avatars = state->AvatarPage(user, page);
                  for (auto& avatar : answer.data.avatars) AbsoluteImage(request, avatar);
                  return Response::Json(200, engine::json::WriteRecordText(answer));
              }));

    table.Add("PUT", "/profile/avatars/:avatarId", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& avatarId = request.params.at("avatarId");
                  if (!state->SelectAvatar(user, avatarId)) throw NotFound("no avatar " + avatarId);
                  return EmptyResponse("avatar changed");
              }));

    table.Add("POST", "/profile/reward-program", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  RequireKnown(state->SetCryptoProgram(user, RequireBoolField(request, "enabled")));
                  return EmptyResponse("reward program changed");
              }));

    table.Add("POST", "/profile/messaging-token", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  MessagingToken token{RequireText(request, "token"), RequireText(request, "language")};
                  RequireKnown(state->SaveMessagingToken(user, token));
                  return EmptyResponse("messaging token saved");
              }));

    table.Add("POST", "/profile/request-change-email", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  std::optional<Account> account = state->AccountOf(user);
                  if (!account || account->email.empty()) throw BadRequest("the account has no e-mail to change");
                  RequireKnown(state->RequestEmailChange(user));
                  return EmptyResponse("an e-mail change was sent");
              }));

    // Before sign-in, so no session. The answer is the same whether the e-mail is known or not.
    table.Add("POST", "/profile/forgot-password", Guarded([state](const Request& request) {
                  state->RequestPasswordReset(RequireText(request, "email"));
                  return EmptyResponse("if the e-mail is registered, a reset was sent");
              }));
}

}  // namespace localbackend
