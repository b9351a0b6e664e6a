// "/social/": the player's three social links (absolute http or https addresses) and the supported creator.
#include "localbackend/routes/RouteFamilies.hpp"
#include "localbackend/routes/RouteSupport.hpp"
#include "profile/SocialProfileHttpResponse.hpp"

namespace localbackend {

namespace {

constexpr std::size_t kMaxLink = 256;
constexpr std::size_t kMaxCreatorCode = 64;

// "http://" or "https://", a host, then anything without white space or control characters.
bool IsHttpAddress(std::string_view link) {
    std::size_t start = 0;
    if (link.starts_with("https://"))
        start = 8;
    else if (link.starts_with("http://"))
        start = 7;
    else
        return false;
    const std::size_t hostEnd = link.find_first_of("/?#", start);
    if ((hostEnd == std::string_view::npos ? link.size() : hostEnd) == start) return false;
    for (char c : link)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

// The field when sent: an absolute http or https address of a sane length.
std::optional<std::string> Link(const Request& request, const std::string& name) {
    auto it = request.form.find(name);
    if (it == request.form.end()) return std::nullopt;
    const std::string& link = it->second;
    if (link.size() > kMaxLink || !IsHttpAddress(link))
        throw BadRequest(name + " must be an http or https address");
    return link;
}

}  // namespace

void AddSocialRoutes(RouteTable& table, const std::shared_ptr<GameState>& state) {
    // data {socialProfile {socialNetworks {twitchURL, tiktokURL, youtubeURL}}}; a link never set is left out.
    table.Add("GET", "/social/social-profile", Guarded([state](const Request& request) {
                  std::optional<zk::SocialNetworksResponse> links = state->SocialLinks(RequireSession(request, *state));
                  if (!links) throw NotFound("the account has no profile");
                  zk::SocialProfileHttpResponseData data;
                  data.socialProfile = zk::SocialProfileResponse{*links};
                  return RecordResponse(data);
              }));

    // Only the links sent change; each is checked first, so a bad one changes nothing.
    table.Add("POST", "/social/social-profile", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  zk::SocialNetworksResponse links{Link(request, "tiktokURL"), Link(request, "twitchURL"),
                                                   Link(request, "youtubeURL")};
                  if (!state->SetSocialLinks(user, links)) throw NotFound("the account has no profile");
                  return EmptyResponse("links saved");
              }));

    table.Add("POST", "/social/support", Guarded([state](const Request& request) {
                  const std::string user = RequireSession(request, *state);
                  // An empty code: the player supports no creator.
                  const std::string& code = RequireField(request, "creatorCode");
                  if (code.size() > kMaxCreatorCode) throw BadRequest("the creator code is too long");
                  if (!state->SupportCreator(user, code)) throw NotFound("the account has no profile");
                  return EmptyResponse("supporting " + code);
              }));
}

}  // namespace localbackend
