#pragma once
// Ranked leagues: time-boxed competitions in four categories and two kinds (NORMAL paid in gems, CRYPTO in the
// zeko balance), their rewards by position and the participant rows. Immutable records built by the ranked
// repositories. Positions are zero-based in storage and comparisons, one-based only through Position().
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "characters/records/RankedCategory.hpp"
#include "framework/Params.hpp"
#include "profile/Profile.hpp"

namespace zk {

enum class RankedType : std::int32_t { NORMAL = 0, CRYPTO = 1 };

// Smallest units of a token balance in one whole token.
inline constexpr double kTokenUnits = 1e18;

struct RankedRequirements {
    std::int32_t m_MinLevel = 0;
};

class RankedReward : public Params {
public:
    RankedReward(std::int32_t id, std::int32_t position, std::int32_t amount, bool claimed)
        : m_Id(id), m_Position(position), m_Amount(amount), m_Claimed(claimed) {}

    // The prize's item id.
    [[nodiscard]] std::int32_t Id() const { return m_Id; }
    // One-based, for display.
    [[nodiscard]] std::int32_t Position() const { return m_Position + 1; }
    [[nodiscard]] std::int32_t StoredPosition() const { return m_Position; }
    [[nodiscard]] std::int32_t Amount() const { return m_Amount; }
    [[nodiscard]] bool Claimed() const { return m_Claimed; }

private:
    std::int32_t m_Id;
    std::int32_t m_Position;
    std::int32_t m_Amount;
    bool m_Claimed;
};

using RankedRewardPtr = std::shared_ptr<RankedReward>;

class RankedParticipator : public Params {
public:
    RankedParticipator(std::string id, std::string nickname, std::int32_t position, std::int32_t score,
                       std::string rankedId)
        : m_Id(std::move(id)),
          m_Nickname(std::move(nickname)),
          m_Position(position),
          m_Score(score),
          m_RankedId(std::move(rankedId)) {}

    // The participant's user id.
    [[nodiscard]] const std::string& Id() const { return m_Id; }
    [[nodiscard]] const std::string& Nickname() const { return m_Nickname; }
    // One-based, for display.
    [[nodiscard]] std::int32_t Position() const { return m_Position + 1; }
    [[nodiscard]] std::int32_t StoredPosition() const { return m_Position; }
    [[nodiscard]] std::int32_t Score() const { return m_Score; }
    // The league the participant is in; empty when in none.
    [[nodiscard]] const std::string& RankedId() const { return m_RankedId; }

private:
    std::string m_Id;
    std::string m_Nickname;
    std::int32_t m_Position;
    std::int32_t m_Score;
    std::string m_RankedId;
};

using RankedParticipatorPtr = std::shared_ptr<RankedParticipator>;

class Ranked : public Params {
public:
    Ranked(std::string id, RankedType type, RankedCategory category, RankedRequirements requirements, std::int32_t cost,
           std::int32_t endsAt, std::vector<RankedRewardPtr> rewards)
        : m_Id(std::move(id)),
          m_Type(type),
          m_Category(category),
          m_Requirements(requirements),
          m_Cost(cost),
          m_EndsAt(endsAt),
          m_Rewards(std::move(rewards)) {}

    [[nodiscard]] const std::string& Id() const { return m_Id; }
    [[nodiscard]] RankedType Type() const { return m_Type; }
    [[nodiscard]] RankedCategory Category() const { return m_Category; }
    [[nodiscard]] const RankedRequirements& Requirements() const { return m_Requirements; }
    // In gems for NORMAL, in whole zeko tokens otherwise.
    [[nodiscard]] std::int32_t Cost() const { return m_Cost; }
    // Unix seconds.
    [[nodiscard]] std::int32_t EndsAt() const { return m_EndsAt; }
    // By position, in the backend's order.
    [[nodiscard]] const std::vector<RankedRewardPtr>& Rewards() const { return m_Rewards; }

    // The end minus now, both as 32-bit Unix seconds.
    [[nodiscard]] std::int32_t EndsAtTimeDifference() const;
    [[nodiscard]] std::int32_t EndsAtTimeDifference(std::int64_t nowUnixSeconds) const;
    [[nodiscard]] bool IsEnded() const { return EndsAtTimeDifference() <= 0; }
    [[nodiscard]] bool IsEnded(std::int64_t nowUnixSeconds) const { return EndsAtTimeDifference(nowUnixSeconds) <= 0; }
    // "DD d HHh" from a whole day on, else "HHh MMm"; a negative component keeps its minus sign ("-05").
    [[nodiscard]] std::string EndsAtFormatted() const;
    [[nodiscard]] std::string EndsAtFormatted(std::int64_t nowUnixSeconds) const;
    // The level requirement is met and the league's balance (gems for NORMAL, the zeko balance in whole tokens,
    // balance / 10^18, for any other type) is at least the cost.
    [[nodiscard]] bool CanEnter(const Profile& profile) const;
    [[nodiscard]] bool CanEnterOfLevel(const Profile& profile) const {
        return profile.Level() >= m_Requirements.m_MinLevel;
    }
    // The first reward at the participator's stored position exists and is not claimed.
    [[nodiscard]] bool HasReward(const RankedParticipator& participator) const;
    // "BRONZE", "SILVER", "GOLD", and "DIAMOND" for any other category (DEFAULT too).
    [[nodiscard]] std::string RankedName() const;
    // The sum of the rewards' amounts.
    [[nodiscard]] std::int32_t TotalReward() const;

private:
    std::string m_Id;
    RankedType m_Type;
    RankedCategory m_Category;
    RankedRequirements m_Requirements;
    std::int32_t m_Cost;
    std::int32_t m_EndsAt;
    std::vector<RankedRewardPtr> m_Rewards;
};

using RankedPtr = std::shared_ptr<Ranked>;

class RankedCollection : public Params {
public:
    explicit RankedCollection(std::vector<RankedPtr> rankeds) : m_Rankeds(std::move(rankeds)) {}
    [[nodiscard]] const std::vector<RankedPtr>& Rankeds() const { return m_Rankeds; }
    // The first league of exactly that id, or none.
    [[nodiscard]] RankedPtr RankedOfId(const std::string& id) const;

private:
    std::vector<RankedPtr> m_Rankeds;
};

class RankedParticipatorCollection : public Params {
public:
    explicit RankedParticipatorCollection(std::vector<RankedParticipatorPtr> participators)
        : m_Participators(std::move(participators)) {}
    [[nodiscard]] const std::vector<RankedParticipatorPtr>& Participators() const { return m_Participators; }

private:
    std::vector<RankedParticipatorPtr> m_Participators;
};

}  // namespace zk
