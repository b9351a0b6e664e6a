#pragma once
// A player's three social links (live-streaming, short-video and video network) and the account names
// inside them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/Params.hpp"
#include "profile/ProfileHttpResponse.hpp"

namespace zk {

class SocialNetworks : public Params {
public:
    SocialNetworks(std::optional<std::string> twitchURL, std::optional<std::string> tiktokURL,
                   std::optional<std::string> youtubeURL)
        : m_TwitchURL(std::move(twitchURL)), m_TiktokURL(std::move(tiktokURL)), m_YoutubeURL(std::move(youtubeURL)) {}

    // The three links copied as they are (absent stays absent).
    static std::shared_ptr<SocialNetworks> FromSocialNetworksResponse(const SocialNetworksResponse& response);
    // The row's `socialNetworks`.
    static std::shared_ptr<SocialNetworks> FromLeaderboardResponse(const LeaderboardResponse& response);

    // The stored link, or "" when it is absent or empty.
    [[nodiscard]] std::string TwitchURL() const { return m_TwitchURL.value_or(std::string()); }
    [[nodiscard]] std::string TiktokURL() const { return m_TiktokURL.value_or(std::string()); }
    [[nodiscard]] std::string YoutubeURL() const { return m_YoutubeURL.value_or(std::string()); }

    // The text parses as an absolute address whose scheme is "http" or "https".
    static bool IsValidUri(std::string_view text);

    // The account name in the link: "" when the link is not a valid address; else the last segment of
    // its path with one trailing "/" and then one leading "@" removed.
    [[nodiscard]] std::string TwitchProfile() const { return AccountName(TwitchURL()); }
    [[nodiscard]] std::string TiktokProfile() const { return AccountName(TiktokURL()); }
    [[nodiscard]] std::string YoutubeProfile() const { return AccountName(YoutubeURL()); }

    static std::string AccountName(const std::string& link);

    // The profile-address forms of the three networks (the links form builds links from them).
    static constexpr const char* kTwitchPrefix = "https://www.twitch.tv/";
    static constexpr const char* kTiktokPrefix = "https://www.tiktok.com/@";
    static constexpr const char* kYoutubePrefix = "https://www.youtube.com/@";
    static constexpr const char* kTwitchHost = "twitch.tv";
    static constexpr const char* kTiktokHost = "tiktok.com";
    static constexpr const char* kYoutubeHost = "youtube.com";

    // A link another player set, fit to show and open: an http or https address whose host is the network's
    // own (`host` or a name under it, "www.twitch.tv" for "twitch.tv") and that carries no user name or
    // password; else "".
    static std::string OnHost(const std::string& link, std::string_view host);
    [[nodiscard]] std::string SafeTwitchURL() const { return OnHost(TwitchURL(), kTwitchHost); }
    [[nodiscard]] std::string SafeTiktokURL() const { return OnHost(TiktokURL(), kTiktokHost); }
    [[nodiscard]] std::string SafeYoutubeURL() const { return OnHost(YoutubeURL(), kYoutubeHost); }

private:
    std::optional<std::string> m_TwitchURL;
    std::optional<std::string> m_TiktokURL;
    std::optional<std::string> m_YoutubeURL;
};

}  // namespace zk
