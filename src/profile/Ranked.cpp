/*
 * Works out what a league's stored fields mean: the time left, whether a player may enter, whether
 * a reward is still open, the league's name and its prize sum. The time methods come in pairs: the
 * one without an argument reads the system clock and hands it to the other, so a given time yields
 * repeatable results. The formatted text builds on the time difference. The searches compare
 * zero-based stored positions or exact ids and skip null entries.
 */
#include "profile/Ranked.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace zk {

namespace {

std::int64_t NowUnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// At least two digits; a negative value keeps its sign before them ("-05").
std::string TwoDigits(std::int64_t value) {
    char text[24];
    // The width in "%02lld" counts the sign, so -5 would print as "-5"; the sign is therefore
    // written apart from the padded digits.
    std::snprintf(text, sizeof text, value < 0 ? "-%02lld" : "%02lld",
                  static_cast<long long>(value < 0 ? -value : value));
    return text;
}

}  // namespace

std::int32_t Ranked::EndsAtTimeDifference() const { return EndsAtTimeDifference(NowUnixSeconds()); }

std::int32_t Ranked::EndsAtTimeDifference(std::int64_t nowUnixSeconds) const {
    // Wraps as the 32-bit difference would, without overflowing.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(m_EndsAt) - static_cast<std::int32_t>(nowUnixSeconds));
}

std::string Ranked::EndsAtFormatted() const { return EndsAtFormatted(NowUnixSeconds()); }

std::string Ranked::EndsAtFormatted(std::int64_t nowUnixSeconds) const {
    // Components truncate toward zero, so a negative span gives negative ones.
    const std::int64_t span = EndsAtTimeDifference(nowUnixSeconds);
    // 93784 seconds give 1 day and 26 % 24 = 2 hours: "01 d 02h". -5400 seconds give -1 hour and
    // -90 % 60 = -30 minutes: "-01h -30m".
    const std::int64_t days = span / 86400;
    const std::int64_t hours = span / 3600 % 24;
    const std::int64_t minutes = span / 60 % 60;
    if (days >= 1) return TwoDigits(days) + " d " + TwoDigits(hours) + "h";
    return TwoDigits(hours) + "h " + TwoDigits(minutes) + "m";
}

bool Ranked::CanEnter(const Profile& profile) const {
    // The level goes first, so the wallet is not read for a player below it.
    if (!CanEnterOfLevel(profile)) return false;
    const ProfileWalletBalances& balances = *profile.Wallet()->Balances();
    // The zeko balance comes in the token's smallest units; the cost is in whole tokens, as the wallet shows.
    const double balance = m_Type == RankedType::NORMAL ? balances.Gems() : balances.Zeko() / kTokenUnits;
    return balance >= static_cast<double>(m_Cost);
}

bool Ranked::HasReward(const RankedParticipator& participator) const {
    auto reward = std::find_if(m_Rewards.begin(), m_Rewards.end(), [&participator](const RankedRewardPtr& r) {
        return r && r->StoredPosition() == participator.StoredPosition();
    });
    return reward != m_Rewards.end() && !(*reward)->Claimed();
}

std::string Ranked::RankedName() const {
    switch (m_Category) {
        case RankedCategory::BRONZE:
            return "BRONZE";
        case RankedCategory::SILVER:
            return "SILVER";
        case RankedCategory::GOLD:
            return "GOLD";
        case RankedCategory::DEFAULT:
        case RankedCategory::DIAMOND:
            break;
    }
    // Also reached by a category number outside the enum, which the REST repository casts
    // unchecked.
    return "DIAMOND";
}

std::int32_t Ranked::TotalReward() const {
    std::int32_t total = 0;
    for (const RankedRewardPtr& reward : m_Rewards)
        if (reward) total += reward->Amount();
    return total;
}

RankedPtr RankedCollection::RankedOfId(const std::string& id) const {
    auto it =
        std::find_if(m_Rankeds.begin(), m_Rankeds.end(), [&id](const RankedPtr& r) { return r && r->Id() == id; });
    return it == m_Rankeds.end() ? nullptr : *it;
}

}  // namespace zk
