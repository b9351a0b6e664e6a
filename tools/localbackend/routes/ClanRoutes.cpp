// "/clan/": the clans page by page, the player's own clan, founding one (for gems), entering one whose level and
// trophy requirements the player meets, leaving it, and a clan's members page by page. A player is in one clan
// at most; the session's player is the one acting.
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/SocialSupport.hpp"
#include "localbackend/state/SecureRandom.hpp"
#include "social/SocialWire.hpp"

namespace localbackend {

namespace {

using zk::Zentrik::ClanHttpResponse;

// Serves clans and their membership from the SocialStore, taking levels, trophies and gems from
// the players' profiles. Founding, entering and leaving each run their checks and their changes
// inside one Atomically block, with the checks first, so a refusal throws before anything is
// written. Shown works out a clan's trophies, level and member count from its members for each
// answer, so these follow the membership without any upkeep in the write routes.
constexpr std::int32_t kClanPage = 20;
constexpr std::int32_t kMemberPage = 50;
// Compared with the balance and then subtracted from it when a clan is founded: a balance of
// exactly 20 is enough and leaves 0.
constexpr double kClanPrice = 20;
constexpr std::size_t kMinName = 3;
constexpr std::size_t kMaxName = 20;
// A count, not the highest number: 0 to 99 are accepted.
constexpr int kInsignias = 100;
constexpr std::int32_t kCupsPerLevel = 1000;

// Trimmed, 3 to 20 characters of printable ASCII without markup: the name shows as typed in every list.
std::string CheckedName(const std::string& typed) {
    // Only spaces and tabs count as blanks. A name made of nothing else has no first character and
    // is refused before substr could be given npos.
    const std::size_t first = typed.find_first_not_of(" \t");
    if (first == std::string::npos) throw BadRequest("the clan needs a name");
    // For "  Ab c " the first kept index is 2 and the last is 5, so 5 - 2 + 1 = 4 characters
    // remain: "Ab c". Inner blanks stay.
    std::string name = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
    // Measured after trimming, so padding cannot lift a short name to the minimum.
    if (name.size() < kMinName || name.size() > kMaxName)
        throw BadRequest("a clan name has " + std::to_string(kMinName) + " to " + std::to_string(kMaxName) +
                         " characters");
    // Bytes above 0x7f are refused whether char is signed or not: as signed they are negative and
    // fall under 0x20, as unsigned they exceed 0x7e. So in an accepted name one byte is one
    // character, and the length check above holds for both.
    for (char c : name)
        if (c < 0x20 || c > 0x7e || c == '<' || c == '>' || c == '{' || c == '}' || c == '\\')
            throw BadRequest("a clan name holds letters, digits, spaces and plain punctuation only");
    return name;
}

// Shared by icon and background; the field's name is passed along so the error tells which one was
// wrong.
int InsigniaField(const Request& request, std::string_view name) {
    const int value = RequireNonNegativeField(request, name);
    if (value >= kInsignias) throw BadRequest(std::string(name) + " is not an insignia");
    return value;
}

ClanHttpResponse Shown(const GameState& state, const ClanRecord& clan) {
    ClanHttpResponse shown;
    shown.clanId = clan.id;
    shown.name = clan.name;
    // Order matters: the icon first, then the background, both sent as text.
    shown.insignia = {std::to_string(clan.icon), std::to_string(clan.background)};
    shown.owner = clan.owner;
    const std::vector<std::string> members = state.Social().ClanMembers(clan.id);
    // A member without a profile adds no trophies but still counts in membersCount below.
    for (const std::string& member : members)
        if (std::optional<zk::ProfileHttpResponseData> profile = state.Profile(member))
            shown.cups += profile->profile.cups.value;
    // Integer division drops the remainder: 999 trophies give level 1, 1000 give level 2 and 2500
    // give 1 + 2 = 3.
    shown.level = 1 + shown.cups / kCupsPerLevel;
    shown.membersCount = static_cast<std::int32_t>(members.size());
    shown.requirements = {clan.minLevel, clan.minCups};
    return shown;
}

// Returns a copy of the acting player's own profile, wallet included. Changing the copy changes
// nothing in the state, which is why the price is taken through EditProfile. For showing other
// players the routes use PublicProfile instead.
zk::ProfileHttpResponseProfile Me(const GameState& state, const std::string& userId) {
    std::optional<zk::ProfileHttpResponseData> profile = state.Profile(userId);
    if (!profile) throw NotFound("the account has no profile");
    return profile->profile;
}

}  // namespace

void AddClanRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    table.Add("GET", "/clan/list/:page", Guarded([state](const Request& request) {
                  RequireSession(request, *state);
                  const int page = RequireNonNegativeParam(request, "page");
                  // RequireNonNegativeParam lets 0 through, and page 0 does not exist.
                  if (page < 1) throw BadRequest("pages count from 1");
                  zk::Zentrik::ClanListHttpResponseData data;
                  // Shown reads the profile of every member of each clan, so the cost of a page
                  // grows with the members and not just with its 20 clans.
                  for (const ClanRecord& clan : state->Social().ClanPage(page, kClanPage))
                      data.clans.push_back(Shown(*state, clan));
                  return RecordResponse(data);
              }));

    table.Add("GET", "/clan/", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  std::optional<std::string> clanId = state->Social().ClanOf(user);
                  // A player without a clan and a clan id without a record both end in the same
                  // 404.
                  std::optional<ClanRecord> clan = clanId ? state->Social().Clan(*clanId) : std::nullopt;
                  if (!clan) throw NotFound("the player is in no clan");
                  zk::Zentrik::ClanOfPlayerHttpResponseData data;
                  data.clan = std::make_shared<ClanHttpResponse>(Shown(*state, *clan));
                  return RecordResponse(data);
              }));

    // The founder pays the gems and is the clan's first member and owner.
    table.Add("POST", "/clan/create", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  // A braced list is evaluated left to right, so the first bad field is the one
                  // reported, and all fields are checked before the store is touched.
                  ClanRecord clan{RandomHex(12),
                                  CheckedName(RequireField(request, "clanName")),
                                  user,
                                  InsigniaField(request, "clanIcon"),
                                  InsigniaField(request, "clanBackground"),
                                  RequireNonNegativeField(request, "minLevel"),
                                  RequireNonNegativeField(request, "minCups")};
                  SocialStore& social = state->Social();
                  // The three refusals come before the first write, so a player who is turned away
                  // pays nothing. The clan is added before its first member so that the membership
                  // refers to a clan that exists.
                  social.Atomically([&] {
                      if (social.ClanOf(user)) throw Conflict("the player is in a clan already");
                      if (social.ClanNameTaken(clan.name)) throw Conflict("a clan has this name already");
                      if (Me(*state, user).wallet.balances.gems < kClanPrice) throw Forbidden("not enough gems");
                      state->EditProfile(user, [](zk::ProfileHttpResponseData& data) {
                          data.profile.wallet.balances.gems -= kClanPrice;
                      });
                      social.AddClan(clan);
                      social.AddClanMember(clan.id, user);
                  });
                  return EmptyResponse("clan founded");
              }));

    table.Add("POST", "/clan/enter", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  const std::string& clanId = RequireText(request, "clanId");
                  SocialStore& social = state->Social();
                  social.Atomically([&] {
                      // Looked up inside the block because the last member leaving removes the
                      // clan; an earlier lookup could be out of date by the time the member is
                      // added.
                      std::optional<ClanRecord> clan = social.Clan(clanId);
                      if (!clan) throw NotFound("no clan " + clanId);
                      if (social.ClanOf(user)) throw Conflict("the player is in a clan already");
                      const zk::ProfileHttpResponseProfile me = Me(*state, user);
                      // Both requirements are inclusive: a minLevel of 5 admits a player of level
                      // 5.
                      if (me.level < clan->minLevel) throw Forbidden("the clan asks for a higher level");
                      if (me.cups.value < clan->minCups) throw Forbidden("the clan asks for more trophies");
                      social.AddClanMember(clanId, user);
                  });
                  return EmptyResponse("entered the clan");
              }));

    // The owner leaving hands the clan to the member who joined first after it; the last one ends it.
    table.Add("POST", "/clan/exit", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  SocialStore& social = state->Social();
                  social.Atomically([&] {
                      std::optional<std::string> clanId = social.ClanOf(user);
                      std::optional<ClanRecord> clan = clanId ? social.Clan(*clanId) : std::nullopt;
                      if (!clan) throw NotFound("the player is in no clan");
                      // Removed first so that the list read next holds only those who stay. Read
                      // earlier, it would still contain the leaver, and neither the empty test nor
                      // the choice of the next owner would work.
                      social.RemoveClanMember(user);
                      const std::vector<std::string> rest = social.ClanMembers(clan->id);
                      if (rest.empty())
                          social.RemoveClan(clan->id);
                      else if (clan->owner == user)
                          social.SetClanOwner(clan->id, rest.front());
                  });
                  return EmptyResponse("left the clan");
              }));

    table.Add("GET", "/clan/members/:clan/:page", Guarded([state](const Request& request) {
                  RequireSession(request, *state);
                  const std::string& clanId = request.params.at("clan");
                  const int page = RequireNonNegativeParam(request, "page");
                  if (page < 1) throw BadRequest("pages count from 1");
                  // Separates an unknown clan, a 404, from a page past the last member, which
                  // answers empty lists.
                  if (!state->Social().Clan(clanId)) throw NotFound("no clan " + clanId);
                  const std::vector<std::string> members = state->Social().ClanMembers(clanId);
                  zk::Zentrik::ClanMembersHttpResponseData data;
                  // Page 1 starts at index 0 and page 2 at 50, covering 50 to 99. The check for
                  // page 1 or more is needed here: page 0 would turn -1 into a huge unsigned
                  // start.
                  const std::size_t start = static_cast<std::size_t>(page - 1) * kMemberPage;
                  for (std::size_t i = start; i < members.size() && i < start + kMemberPage; ++i) {
                      zk::ProfileHttpResponseProfile member = PublicProfile(*state, members[i]);
                      // The short form is filled before the next line moves `member` away;
                      // swapping the two would read moved-from strings.
                      data.membersLegacy.push_back({member.id, member.nickname, member.level, {member.cups.value}});
                      data.members.push_back(std::move(member));
                  }
                  return RecordResponse(data);
              }));
}

}  // namespace localbackend
