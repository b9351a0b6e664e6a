#pragma once
// The two leaderboards: the trophy ranking as pages of full profiles (Leaderboard) and the typed ranking by
// trophies, kills, deaths or kill-death ratio, each row with the player's social links (LeaderboardV2).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Params.hpp"
#include "profile/Profile.hpp"
#include "profile/ProfileHttpResponse.hpp"
#include "profile/SocialNetworks.hpp"

namespace zk {

enum class LeaderboardType : std::int32_t {
    TROPHIES = 0,
    KILLS = 1,
    DEATHS = 2,
    KD = 3,
};

class Leaderboard : public Params {
public:
    Leaderboard(std::int32_t position, std::vector<ProfilePtr> players)
        : m_Position(position), m_Players(std::move(players)) {}

    // The player's own position.
    [[nodiscard]] std::int32_t Position() const { return m_Position; }
    // The page's rows in the backend's order.
    [[nodiscard]] const std::vector<ProfilePtr>& Players() const { return m_Players; }

private:
    std::int32_t m_Position;
    std::vector<ProfilePtr> m_Players;
};

// One row of the typed leaderboard (the name is spelled so).
class LeadearboardPlayer : public Params {
public:
    LeadearboardPlayer(std::string userId, std::string nickname, bool verified, zk::LeaderboardType type,
                       std::int32_t position, std::int32_t value, std::shared_ptr<zk::SocialNetworks> socialNetworks)
        : m_UserId(std::move(userId)),
          m_Nickname(std::move(nickname)),
          m_Verified(verified),
          m_Type(type),
          m_Position(position),
          m_Value(value),
          m_SocialNetworks(std::move(socialNetworks)) {}

    // A row from the backend: the user id, then everything else from the first of its positions, the social
    // links from the row. Throws MalformedAnswer for a row without positions or whose type is not a decimal.
    static std::shared_ptr<LeadearboardPlayer> FromResponse(const LeaderboardResponse& row);

    [[nodiscard]] const std::string& UserId() const { return m_UserId; }
    [[nodiscard]] const std::string& Nickname() const { return m_Nickname; }
    [[nodiscard]] bool Verified() const { return m_Verified; }
    [[nodiscard]] zk::LeaderboardType LeaderboardType() const { return m_Type; }
    // The rank shown to the player: the backend's 0-based position plus 1.
    [[nodiscard]] std::int32_t Position() const { return m_Position + 1; }
    // The ranked value as the backend computes it.
    [[nodiscard]] std::int32_t Value() const { return m_Value; }
    [[nodiscard]] const std::shared_ptr<zk::SocialNetworks>& SocialNetworks() const { return m_SocialNetworks; }

private:
    std::string m_UserId;
    std::string m_Nickname;
    bool m_Verified;
    zk::LeaderboardType m_Type;
    std::int32_t m_Position;  // 0-based, as sent
    std::int32_t m_Value;
    std::shared_ptr<zk::SocialNetworks> m_SocialNetworks;
};

class LeaderboardV2 : public Params {
public:
    LeaderboardV2(std::shared_ptr<LeadearboardPlayer> myPosition, std::vector<std::shared_ptr<LeadearboardPlayer>> players)
        : m_MyPosition(std::move(myPosition)), m_Players(std::move(players)) {}

    // The page from an answer (a debug line says whether it had no data). Throws MalformedAnswer without
    // data, and as LeadearboardPlayer::FromResponse for the own row and every row: one bad row fails the page.
    static std::shared_ptr<LeaderboardV2> FromResponse(const LeaderboardHttpResponse& response);

    [[nodiscard]] const std::shared_ptr<LeadearboardPlayer>& MyPosition() const { return m_MyPosition; }
    [[nodiscard]] const std::vector<std::shared_ptr<LeadearboardPlayer>>& Players() const { return m_Players; }

private:
    std::shared_ptr<LeadearboardPlayer> m_MyPosition;
    std::vector<std::shared_ptr<LeadearboardPlayer>> m_Players;
};

}  // namespace zk
