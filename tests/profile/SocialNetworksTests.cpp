/*
 * Checks how social links are read from two kinds of server answer, which addresses count as
 * valid, and how an account name is taken from a link. The first test goes from JSON through
 * response records to SocialNetworks, where the difference between absent and empty disappears.
 * The other two feed tables of texts straight to the class and need no server.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/json/JsonRecord.hpp"
#include "profile/SocialNetworks.hpp"

namespace {

using zk::SocialNetworks;

TEST(SocialNetworksTest, LinksAreCopiedAndAbsentOnesReadEmpty) {
    // The three fields cover a set link, an empty one and null. The response record still tells
    // the last two apart.
    auto response = engine::json::ReadRecord<zk::SocialNetworksResponse>(
        R"({"twitchURL": "https://twitch.tv/zed", "tiktokURL": "", "youtubeURL": null})");
    EXPECT_TRUE(response.twitchURL.has_value());
    EXPECT_TRUE(response.tiktokURL.has_value());  // empty, not absent
    EXPECT_FALSE(response.youtubeURL.has_value());
    auto links = SocialNetworks::FromSocialNetworksResponse(response);
    EXPECT_EQ(links->TwitchURL(), "https://twitch.tv/zed");
    EXPECT_EQ(links->TiktokURL(), "");
    EXPECT_EQ(links->YoutubeURL(), "");

    auto row = engine::json::ReadRecord<zk::LeaderboardResponse>(
        R"({"user": "u1", "socialNetworks": {"youtubeURL": "https://youtube.com/@zed"}, "positions": []})");
    auto fromRow = SocialNetworks::FromLeaderboardResponse(row);
    EXPECT_EQ(fromRow->YoutubeURL(), "https://youtube.com/@zed");
    EXPECT_EQ(fromRow->TwitchURL(), "");
    // A row without any socialNetworks gives an object with empty links, not null.
    EXPECT_EQ(SocialNetworks::FromLeaderboardResponse(zk::LeaderboardResponse{})->TiktokURL(), "");
}

TEST(SocialNetworksTest, OnlyAbsoluteHttpAddressesAreValid) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"https://twitch.tv/zed", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a", true},
        {"https://example.com:8443/a?b=c#d", true},
        {"ftp://example.com/file", false},
        {"twitch.tv/zed", false},
        {"/relative/path", false},
        {"", false},
        {"   ", false},
        {"https://", false},
        {"mailto:someone@example.com", false},
        {"just some words", false},
    };
    // The scheme may be in any case, but it must be http or https and a host must follow.
    for (const Case& c : cases) EXPECT_EQ(SocialNetworks::IsValidUri(c.text), c.valid) << '"' << c.text << '"';
}

TEST(SocialNetworksTest, AccountNameIsTheLastPathSegment) {
    struct Case {
        const char* link;
        const char* name;
    };
    // A trailing slash and a query are ignored, and a link that isn't an http address gives an
    // empty name.
    const Case cases[] = {
        {"https://www.tiktok.com/@zed/", "zed"},
        {"https://www.youtube.com/@zed", "zed"},
        {"https://twitch.tv/zed", "zed"},
        {"https://twitch.tv/zed/", "zed"},
        {"https://twitch.tv/videos/zed?t=1", "zed"},
        {"https://twitch.tv/@@zed", "@zed"},  // one leading at sign removed
        {"https://twitch.tv", ""},            // no path
        {"https://twitch.tv/", ""},
        {"ftp://twitch.tv/zed", ""},
        {"twitch.tv/zed", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The same link fills all three places, as the rule doesn't depend on the network.
        SocialNetworks links(std::string(c.link), std::string(c.link), std::string(c.link));
        EXPECT_EQ(links.TwitchProfile(), c.name) << c.link;
        EXPECT_EQ(links.TiktokProfile(), c.name) << c.link;
        EXPECT_EQ(links.YoutubeProfile(), c.name) << c.link;
    }
    SocialNetworks none(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(none.TwitchProfile(), "");
}

}  // namespace
