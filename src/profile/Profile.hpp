#pragma once
// The signed-in player's own profile and its parts: trophies, battle-pass points, wallet, league, match
// statistics and avatar. The current one is shared process-wide under "profile"; changes made to it are
// seen by every holder.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/Params.hpp"
#include "profile/ProfileHttpResponse.hpp"

namespace zk {

class ProfileTrophies : public Params {
public:
    ProfileTrophies(std::int32_t total, std::int32_t value, std::int32_t position)
        : m_Total(total), m_Value(value), m_Position(position) {}

    // What trophy-road and game-mode unlock thresholds compare with.
    [[nodiscard]] std::int32_t Total() const { return m_Total; }
    // What clan entry requirements compare with.
    [[nodiscard]] std::int32_t Value() const { return m_Value; }
    [[nodiscard]] std::int32_t Position() const { return m_Position; }

private:
    std::int32_t m_Total;
    std::int32_t m_Value;
    std::int32_t m_Position;
};

class ProfileBattlePassProgress : public Params {
public:
    ProfileBattlePassProgress(std::int32_t value, std::int32_t firstPointObtainedOn, std::int32_t currentCounter,
                              std::int32_t resetAt)
        : m_Value(value),
          m_FirstPointObtainedOn(firstPointObtainedOn),
          m_CurrentCounter(currentCounter),
          m_ResetAt(resetAt) {}

    // The season's battle-pass points.
    [[nodiscard]] std::int32_t Value() const { return m_Value; }
    [[nodiscard]] std::int32_t FirstPointObtainedOn() const { return m_FirstPointObtainedOn; }
    // Points of the current period.
    [[nodiscard]] std::int32_t CurrentCounter() const { return m_CurrentCounter; }
    // Unix time in seconds when the period ends.
    [[nodiscard]] std::int32_t ResetAt() const { return m_ResetAt; }

    // ResetAt minus the current Unix time in whole seconds; negative once it has passed.
    [[nodiscard]] std::int64_t ResetAtTimeDifference() const;
    [[nodiscard]] std::int64_t ResetAtTimeDifference(std::int64_t nowUnixSeconds) const;
    // "00h:00m:00s" once passed; else "HHh:MMm:SSs" of the hours, minutes and seconds components of the
    // difference (whole days are not shown: 26 hours read as 02h).
    [[nodiscard]] std::string ResetAtFormatted() const;
    [[nodiscard]] std::string ResetAtFormatted(std::int64_t nowUnixSeconds) const;

private:
    std::int32_t m_Value;
    std::int32_t m_FirstPointObtainedOn;
    std::int32_t m_CurrentCounter;
    std::int32_t m_ResetAt;
};

class ProfileBattlePassSeasson : public Params {
public:
    // A missing progress reads as zeros.
    ProfileBattlePassSeasson(std::int32_t seassonId, std::shared_ptr<ProfileBattlePassProgress> progress)
        : m_SeassonId(seassonId),
          m_Progress(progress ? std::move(progress) : std::make_shared<ProfileBattlePassProgress>(0, 0, 0, 0)) {}

    [[nodiscard]] std::int32_t SeassonId() const { return m_SeassonId; }
    [[nodiscard]] const std::shared_ptr<ProfileBattlePassProgress>& Progress() const { return m_Progress; }

private:
    std::int32_t m_SeassonId;
    std::shared_ptr<ProfileBattlePassProgress> m_Progress;
};

class ProfileWalletBalances : public Params {
public:
    // The token balances are the backend's smallest units (10^18 make one token).
    ProfileWalletBalances(double zeko, double kv, double gems) : m_Zeko(zeko), m_Kv(kv), m_Gems(gems) {}

    [[nodiscard]] double Zeko() const { return m_Zeko; }
    [[nodiscard]] double Kv() const { return m_Kv; }
    [[nodiscard]] double Gems() const { return m_Gems; }
    void DecreaseGems(double amount) { m_Gems -= amount; }

private:
    double m_Zeko;
    double m_Kv;
    double m_Gems;
};

class ProfileWallet : public Params {
public:
    // Missing balances read as zeros.
    ProfileWallet(std::string address, bool isCrypto, std::shared_ptr<ProfileWalletBalances> balances)
        : m_Address(std::move(address)),
          m_IsCrypto(isCrypto),
          m_Balances(balances ? std::move(balances) : std::make_shared<ProfileWalletBalances>(0.0, 0.0, 0.0)) {}

    [[nodiscard]] const std::string& Address() const { return m_Address; }
    // The account has a token wallet.
    [[nodiscard]] bool IsCrypto() const { return m_IsCrypto; }
    [[nodiscard]] const std::shared_ptr<ProfileWalletBalances>& Balances() const { return m_Balances; }

private:
    std::string m_Address;
    bool m_IsCrypto;
    std::shared_ptr<ProfileWalletBalances> m_Balances;
};

class ProfileLeague {
public:
    ProfileLeague(std::int32_t leagueId, std::int32_t leagueScore, bool isCrypto)
        : m_LeagueId(leagueId), m_LeagueScore(leagueScore), m_IsCrypto(isCrypto) {}

    // -1: the player is in no league.
    [[nodiscard]] std::int32_t LeagueId() const { return m_LeagueId; }
    [[nodiscard]] std::int32_t LeagueScore() const { return m_LeagueScore; }
    [[nodiscard]] bool IsCrypto() const { return m_IsCrypto; }

private:
    std::int32_t m_LeagueId;
    std::int32_t m_LeagueScore;
    bool m_IsCrypto;
};

class ProfileStats {
public:
    ProfileStats(std::int32_t kills, std::int32_t deaths, std::int32_t totalWins, std::int32_t totalLooses,
                 std::string userId)
        : m_Kills(kills),
          m_Deaths(deaths),
          m_TotalWins(totalWins),
          m_TotalLooses(totalLooses),
          m_UserId(std::move(userId)) {}

    [[nodiscard]] std::int32_t Kills() const { return m_Kills; }
    [[nodiscard]] std::int32_t Deaths() const { return m_Deaths; }
    [[nodiscard]] std::int32_t TotalWins() const { return m_TotalWins; }
    [[nodiscard]] std::int32_t TotalLooses() const { return m_TotalLooses; }
    [[nodiscard]] const std::string& UserId() const { return m_UserId; }

private:
    std::int32_t m_Kills;
    std::int32_t m_Deaths;
    std::int32_t m_TotalWins;
    std::int32_t m_TotalLooses;
    std::string m_UserId;
};

class ProfileAvatar : public Params {
public:
    ProfileAvatar(std::string image, std::string avatarId)
        : m_Image(std::move(image)), m_AvatarId(std::move(avatarId)) {}

    // Image address.
    [[nodiscard]] const std::string& Image() const { return m_Image; }
    [[nodiscard]] const std::string& AvatarId() const { return m_AvatarId; }

private:
    std::string m_Image;
    std::string m_AvatarId;
};

// One page of selectable avatars.
class ProfileAvatarCollection : public Params {
public:
    explicit ProfileAvatarCollection(std::vector<std::shared_ptr<ProfileAvatar>> avatars)
        : m_Avatars(std::move(avatars)) {}

    [[nodiscard]] const std::vector<std::shared_ptr<ProfileAvatar>>& Avatars() const { return m_Avatars; }

private:
    std::vector<std::shared_ptr<ProfileAvatar>> m_Avatars;
};

class Profile;
using ProfilePtr = std::shared_ptr<Profile>;

class Profile : public Params {
public:
    // All fields in declaration order; a missing trophies, progress, wallet or avatar part reads as an
    // empty one (zeros, empty texts), so no reader meets a none part.
    Profile(std::string id, std::string userId, std::string email, std::string nickname, std::int32_t experience,
            float experienceProgress, std::int32_t nextLevelExperience, std::int32_t level, bool cryptoProgram,
            bool verified, std::shared_ptr<ProfileTrophies> cups, std::string tag,
            std::shared_ptr<ProfileBattlePassProgress> battlePassProgress,
            std::vector<std::shared_ptr<ProfileBattlePassSeasson>> battlePassSeassons,
            std::shared_ptr<ProfileWallet> wallet, ProfileLeague league, std::int32_t kvMatches, bool isNew,
            bool online, std::shared_ptr<ProfileAvatar> avatar, ProfileStats stats, bool isGuest,
            std::int32_t rouletteTickets);

    // The own profile from "/profile/full": the profile record, its avatar and its statistics. Id and
    // UserId both take the wire `id`; the wire `userId` and `online` are not read (Online is false).
    static ProfilePtr FromResponse(const ProfileHttpResponseData& data);
    // A trophy-leaderboard row: the full profile data with an empty avatar, zero statistics, not a guest
    // and no roulette tickets.
    static ProfilePtr FromLeaderboardRow(const ProfileHttpResponseProfile& row);

    [[nodiscard]] const std::string& Id() const { return m_Id; }
    [[nodiscard]] const std::string& UserId() const { return m_UserId; }
    [[nodiscard]] const std::string& Email() const { return m_Email; }
    [[nodiscard]] const std::string& Nickname() const { return m_Nickname; }
    [[nodiscard]] std::int32_t Experience() const { return m_Experience; }
    [[nodiscard]] float ExperienceProgress() const { return m_ExperienceProgress; }
    [[nodiscard]] std::int32_t NextLevelExperience() const { return m_NextLevelExperience; }
    [[nodiscard]] std::int32_t Level() const { return m_Level; }
    [[nodiscard]] bool CryptoProgram() const { return m_CryptoProgram; }
    [[nodiscard]] bool Verified() const { return m_Verified; }
    [[nodiscard]] const std::shared_ptr<ProfileTrophies>& Cups() const { return m_Cups; }
    [[nodiscard]] const std::string& Tag() const { return m_Tag; }
    [[nodiscard]] const std::shared_ptr<ProfileBattlePassProgress>& BattlePassProgress() const {
        return m_BattlePassProgress;
    }
    [[nodiscard]] const std::vector<std::shared_ptr<ProfileBattlePassSeasson>>& BattlePassSeassons() const {
        return m_BattlePassSeassons;
    }
    [[nodiscard]] const std::shared_ptr<ProfileWallet>& Wallet() const { return m_Wallet; }
    [[nodiscard]] const ProfileLeague& League() const { return m_League; }
    [[nodiscard]] std::int32_t KvMatches() const { return m_KvMatches; }
    [[nodiscard]] bool IsNew() const { return m_IsNew; }
    [[nodiscard]] bool Online() const { return m_Online; }
    [[nodiscard]] const std::shared_ptr<ProfileAvatar>& Avatar() const { return m_Avatar; }
    [[nodiscard]] const ProfileStats& Stats() const { return m_Stats; }
    [[nodiscard]] bool IsGuest() const { return m_IsGuest; }
    [[nodiscard]] std::int32_t RouletteTickets() const { return m_RouletteTickets; }

    // Level is exactly 100.
    [[nodiscard]] bool MaxLevel() const { return m_Level == 100; }
    // The progress of the first season entry with that id, or none.
    [[nodiscard]] std::shared_ptr<ProfileBattlePassProgress> GetPointOfSeasson(std::int32_t seassonId) const;
    // The first season entry with that id, or none.
    [[nodiscard]] std::shared_ptr<ProfileBattlePassSeasson> BattlePassSeassonOfSeassonId(std::int32_t seassonId) const;

    void ChangeNickname(std::string nickname) { m_Nickname = std::move(nickname); }
    void ChangeAvatar(std::shared_ptr<ProfileAvatar> avatar) { m_Avatar = std::move(avatar); }
    // After the backend accepted the change, so that the toggle's stored state is the backend's.
    void ChangeCryptoProgram(bool enabled) { m_CryptoProgram = enabled; }

private:
    std::string m_Id;
    std::string m_UserId;
    std::string m_Email;
    std::string m_Nickname;
    std::int32_t m_Experience;
    float m_ExperienceProgress;
    std::int32_t m_NextLevelExperience;
    std::int32_t m_Level;
    bool m_CryptoProgram;
    bool m_Verified;
    std::shared_ptr<ProfileTrophies> m_Cups;
    std::string m_Tag;
    std::shared_ptr<ProfileBattlePassProgress> m_BattlePassProgress;
    std::vector<std::shared_ptr<ProfileBattlePassSeasson>> m_BattlePassSeassons;
    std::shared_ptr<ProfileWallet> m_Wallet;
    ProfileLeague m_League;
    std::int32_t m_KvMatches;
    bool m_IsNew;
    bool m_Online;
    std::shared_ptr<ProfileAvatar> m_Avatar;
    ProfileStats m_Stats;
    bool m_IsGuest;
    std::int32_t m_RouletteTickets;
};

}  // namespace zk
