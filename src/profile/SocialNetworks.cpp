/*
 * Checks and takes apart the links in a player's profile: whether a text is a web address, which
 * account it names, and whether it belongs to a given network. These questions all go through
 * ParseAbsolute, which trims blanks, lets libcurl split the address and copies the parts into a
 * ParsedUrl. A link that does not qualify gives false or an empty string, not an exception.
 */
#include "profile/SocialNetworks.hpp"

#include <curl/curl.h>

namespace zk {

namespace {

struct ParsedUrl {
    std::string scheme;
    std::string path;
    std::string host;
    bool credentials = false;
};

// libcurl's URL parser (already the engine's HTTP client): absolute addresses only, no scheme guessing.
std::optional<ParsedUrl> ParseAbsolute(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos) return std::nullopt;
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    // libcurl reads up to a terminating NUL, which a string_view does not promise, hence the copy.
    const std::string trimmed(text.substr(first, last - first + 1));

    CURLU* url = curl_url();
    if (!url) return std::nullopt;
    std::optional<ParsedUrl> parsed;
    if (curl_url_set(url, CURLUPART_URL, trimmed.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* path = nullptr;
        // Strings handed out by curl_url_get belong to the caller and go back through curl_free,
        // which accepts null, so a part that was not found needs no special case.
        if (curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(url, CURLUPART_PATH, &path, 0) == CURLUE_OK) {
            parsed = ParsedUrl{scheme, path, "", false};
            char* host = nullptr;
            if (curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) parsed->host = host;
            curl_free(host);
            char* user = nullptr;
            char* password = nullptr;
            parsed->credentials = curl_url_get(url, CURLUPART_USER, &user, 0) == CURLUE_OK ||
                                  curl_url_get(url, CURLUPART_PASSWORD, &password, 0) == CURLUE_OK;
            curl_free(user);
            curl_free(password);
        }
        curl_free(scheme);
        curl_free(path);
    }
    curl_url_cleanup(url);
    return parsed;
}

}  // namespace

std::shared_ptr<SocialNetworks> SocialNetworks::FromSocialNetworksResponse(const SocialNetworksResponse& response) {
    return std::make_shared<SocialNetworks>(response.twitchURL, response.tiktokURL, response.youtubeURL);
}

std::shared_ptr<SocialNetworks> SocialNetworks::FromLeaderboardResponse(const LeaderboardResponse& response) {
    return FromSocialNetworksResponse(response.socialNetworks);
}

bool SocialNetworks::IsValidUri(std::string_view text) {
    auto parsed = ParseAbsolute(text);
    return parsed && (parsed->scheme == "http" || parsed->scheme == "https");
}

std::string SocialNetworks::OnHost(const std::string& link, std::string_view host) {
    auto parsed = ParseAbsolute(link);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https") || parsed->credentials) return "";
    std::string name = parsed->host;
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const bool own = name == host ||
                     (name.size() > host.size() && name.ends_with(host) && name[name.size() - host.size() - 1] == '.');
    if (!own) return "";
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    // The parse succeeded, so the link holds a non-blank character and neither search can return
    // npos.
    const std::size_t first = link.find_first_not_of(kBlanks);
    return link.substr(first, link.find_last_not_of(kBlanks) - first + 1);
}

std::string SocialNetworks::AccountName(const std::string& link) {
    auto parsed = ParseAbsolute(link);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) return "";
    std::string path = parsed->path;
    if (!path.empty() && path.back() == '/') path.pop_back();
    const std::size_t slash = path.find_last_of('/');
    std::string segment = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!segment.empty() && segment.front() == '@') segment.erase(0, 1);
    return segment;
}

}  // namespace zk
