/*
 * Builds Profile objects from wire records and answers questions about battle-pass time and
 * seasons. Both factories go through Build, which converts the common record, and differ in the
 * avatar, statistics, guest flag and tickets they pass in. The Profile constructor then fills in
 * missing parts. The countdown methods come in pairs: one reads the clock and passes the time to
 * the other, which does the arithmetic and gives the same result for the same time.
 */
#include "profile/Profile.hpp"

#include <chrono>
#include <cstdio>

namespace zk {

namespace {

// Uses the wall clock because ResetAt is Unix time; a steady clock has no fixed relation to that
// epoch.
std::int64_t NowUnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Serves both the current progress and the progress inside each season entry.
std::shared_ptr<ProfileBattlePassProgress> ProgressFrom(const ProfileBattlePassProgressHttpResponse& wire) {
    return std::make_shared<ProfileBattlePassProgress>(wire.value, wire.firstPointObtainedOn, wire.currentCounter,
                                                       wire.resetAt);
}

ProfilePtr Build(const ProfileHttpResponseProfile& wire, std::shared_ptr<ProfileAvatar> avatar, ProfileStats stats,
                 bool isGuest, std::int32_t rouletteTickets) {
    // Entries keep the wire order and duplicates stay in, which decides the season lookup: the
    // first match wins.
    std::vector<std::shared_ptr<ProfileBattlePassSeasson>> seasons;
    seasons.reserve(wire.battlePassSeassons.size());
    for (const auto& season : wire.battlePassSeassons)
        seasons.push_back(
            std::make_shared<ProfileBattlePassSeasson>(season.seassonId, ProgressFrom(season.battlePassPoint)));
    const auto& balances = wire.wallet.balances;
    // The arguments are positional and many neighbours share a type, so a swapped pair can still
    // compile. The order also differs from the wire record, where `verified` comes before `level`.
    // The id is passed twice, as Id and as UserId.
    return std::make_shared<Profile>(
        wire.id, wire.id, wire.email, wire.nickname, wire.experience, wire.experienceProgress, wire.nextLevelExperience,
        wire.level, wire.cryptoProgram, wire.verified,
        std::make_shared<ProfileTrophies>(wire.cups.total, wire.cups.value, wire.cups.position), wire.tag,
        ProgressFrom(wire.battlePassPoints), std::move(seasons),
        std::make_shared<ProfileWallet>(
            wire.wallet.address, wire.wallet.isCrypto,
            std::make_shared<ProfileWalletBalances>(balances.zeko, balances.kv, balances.gems)),
        ProfileLeague(wire.league.leagueId, wire.league.leagueScore, wire.league.isCrypto), wire.kvMatches, wire.isNew,
        /*online=*/false, std::move(avatar), std::move(stats), isGuest, rouletteTickets);
}

}  // namespace

std::int64_t ProfileBattlePassProgress::ResetAtTimeDifference() const {
    return ResetAtTimeDifference(NowUnixSeconds());
}

std::int64_t ProfileBattlePassProgress::ResetAtTimeDifference(std::int64_t nowUnixSeconds) const {
    // A ResetAt of 0, as in the substitute progress, gives a large negative number and so counts
    // as passed.
    return std::int64_t{m_ResetAt} - nowUnixSeconds;
}

std::string ProfileBattlePassProgress::ResetAtFormatted() const { return ResetAtFormatted(NowUnixSeconds()); }

std::string ProfileBattlePassProgress::ResetAtFormatted(std::int64_t nowUnixSeconds) const {
    const std::int64_t difference = ResetAtTimeDifference(nowUnixSeconds);
    // Must precede the divisions: % keeps the sign of the dividend, so a negative difference would
    // print negative parts. A difference of 0 goes on and formats to the same text.
    if (difference < 0) return "00h:00m:00s";
    // Example: 93784 seconds are 26 hours, 3 minutes and 4 seconds. 93784 / 3600 = 26 and 26 % 24
    // = 2; 93784 / 60 = 1563 and 1563 % 60 = 3; 93784 % 60 = 4. The text is "02h:03m:04s".
    const long long hours = (difference / 3600) % 24;
    const long long minutes = (difference / 60) % 60;
    const long long seconds = difference % 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02lldh:%02lldm:%02llds", hours, minutes, seconds);
    return text;
}

// Each pointer is tested before it is moved from, within the same initialiser. The substitute
// wallet gets null balances, which ProfileWallet itself replaces with zeros. Season entries are
// stored as given, null ones included.
Profile::Profile(std::string id, std::string userId, std::string email, std::string nickname, std::int32_t experience,
                 float experienceProgress, std::int32_t nextLevelExperience, std::int32_t level, bool cryptoProgram,
                 bool verified, std::shared_ptr<ProfileTrophies> cups, std::string tag,
                 std::shared_ptr<ProfileBattlePassProgress> battlePassProgress,
                 std::vector<std::shared_ptr<ProfileBattlePassSeasson>> battlePassSeassons,
                 std::shared_ptr<ProfileWallet> wallet, ProfileLeague league, std::int32_t kvMatches, bool isNew,
                 bool online, std::shared_ptr<ProfileAvatar> avatar, ProfileStats stats, bool isGuest,
                 std::int32_t rouletteTickets)
    : m_Id(std::move(id)),
      m_UserId(std::move(userId)),
      m_Email(std::move(email)),
      m_Nickname(std::move(nickname)),
      m_Experience(experience),
      m_ExperienceProgress(experienceProgress),
      m_NextLevelExperience(nextLevelExperience),
      m_Level(level),
      m_CryptoProgram(cryptoProgram),
      m_Verified(verified),
      m_Cups(cups ? std::move(cups) : std::make_shared<ProfileTrophies>(0, 0, 0)),
      m_Tag(std::move(tag)),
      m_BattlePassProgress(battlePassProgress ? std::move(battlePassProgress)
                                              : std::make_shared<ProfileBattlePassProgress>(0, 0, 0, 0)),
      m_BattlePassSeassons(std::move(battlePassSeassons)),
      m_Wallet(wallet ? std::move(wallet) : std::make_shared<ProfileWallet>("", false, nullptr)),
      m_League(league),
      m_KvMatches(kvMatches),
      m_IsNew(isNew),
      m_Online(online),
      m_Avatar(avatar ? std::move(avatar) : std::make_shared<ProfileAvatar>("", "")),
      m_Stats(std::move(stats)),
      m_IsGuest(isGuest),
      m_RouletteTickets(rouletteTickets) {}

ProfilePtr Profile::FromResponse(const ProfileHttpResponseData& data) {
    const auto& stats = data.stats;
    return Build(data.profile, std::make_shared<ProfileAvatar>(data.avatar.image, data.avatar.id),
                 ProfileStats(stats.kills, stats.deaths, stats.totalWins, stats.totalLooses, data.profile.id),
                 data.profile.isGuest, data.profile.rouletteTickets);
}

// The row's own guest flag and ticket count are ignored, whatever the backend sent.
ProfilePtr Profile::FromLeaderboardRow(const ProfileHttpResponseProfile& row) {
    return Build(row, std::make_shared<ProfileAvatar>("", ""), ProfileStats(0, 0, 0, 0, ""), false, 0);
}

// Returns the object the profile holds, not a copy. A season replaces missing progress with zeros,
// so null here means that no entry has the id.
std::shared_ptr<ProfileBattlePassProgress> Profile::GetPointOfSeasson(std::int32_t seassonId) const {
    auto season = BattlePassSeassonOfSeassonId(seassonId);
    return season ? season->Progress() : nullptr;
}

std::shared_ptr<ProfileBattlePassSeasson> Profile::BattlePassSeassonOfSeassonId(std::int32_t seassonId) const {
    // The null test is needed because the constructor takes the list unchecked.
    for (const auto& season : m_BattlePassSeassons)
        if (season && season->SeassonId() == seassonId) return season;
    return nullptr;
}

}  // namespace zk
