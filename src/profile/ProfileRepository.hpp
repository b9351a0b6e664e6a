#pragma once
// The gateway to the backend's per-player endpoints. Use cases hold the abstract repository;
// APIProfileRepository implements each operation as one REST request through the scene's APIRequest and turns
// the answer into the profile records. It keeps no state: no cache, no queue, no retry.
//
//   ProfilePtr profile = co_await repository->Profile();      // or the request's failure, untouched
//
// Every failure reaches the caller as the failed task: HttpException for an error answer (a statusCode 401
// of a GET or POST raises APIRequest::OnInvalidSession first; of a PUT it only fails), RequestFailed without
// an answer, JsonReadError for an unreadable one, MalformedAnswer for one that reads but lacks the record.
// Values put into a path are percent-encoded as one segment. Main thread only; calls may overlap.
//
// It also serves the per-player reward tracks (level, trophy road, game-mode unlock), the prize wheel and the
// onboarding step. Their items are labelled by the item-name catalogue (the wire `name` is never read): a
// track's item carries index -1 and no crypto flag, a granted item the wire's index and crypto flag.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/APIRequest.hpp"
#include "engine/Component.hpp"
#include "engine/Log.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "backend/Region.hpp"
#include "engine/json/JsonRecord.hpp"
#include "profile/Leaderboard.hpp"
#include "profile/PlayerProfile.hpp"
#include "lobby/OnBoardingCurrentStep.hpp"
#include "profile/Profile.hpp"
#include "profile/ProfileRewardHttpResponse.hpp"
#include "shop/RewardTracks.hpp"
#include "shop/Roulette.hpp"

namespace zk {

// A scene component, not a Core.
class ProfileRepository : public engine::Behaviour {
public:
    // GET "/profile/full": the own profile.
    virtual engine::Task<ProfilePtr> Profile() = 0;
    // GET "/profile/player/" + user id: another player's card.
    virtual engine::Task<std::shared_ptr<PlayerProfile>> GetPlayerProfile(std::string m_UserId) = 0;
    // GET "/leaderboard/cups/" + page (as asked): the trophy ranking with full profiles.
    virtual engine::Task<std::shared_ptr<zk::Leaderboard>> Leaderboard(int m_Page) = 0;
    // GET "/leaderboard/leaderboard/" + (page + 1) + "/" + the type's number: a page of the typed ranking.
    virtual engine::Task<std::shared_ptr<LeaderboardV2>> GetLeaderboardV2(int m_Page, LeaderboardType m_Type) = 0;
    // GET "/regions" (no envelope): one region per flag, in order.
    virtual engine::Task<std::shared_ptr<RegionCollection>> Regions() = 0;
    // PUT "/profile/nickname/" + nickname (one segment). The caller updates the stored profile.
    virtual engine::Task<void> ChangeNickname(std::string m_NewNickname) = 0;
    // GET "/profile/avatars/" + page (0 is the first page).
    virtual engine::Task<std::shared_ptr<ProfileAvatarCollection>> Avatars(int m_Page) = 0;
    // PUT "/profile/avatars/" + the avatar's id.
    virtual engine::Task<void> ChangeAvatar(std::shared_ptr<ProfileAvatar> m_Avatar) = 0;
    // POST "/profile/reward-program" with "enabled" = "True" or "False".
    virtual engine::Task<void> ChangeCryptoProgram(bool m_Enabled) = 0;
    // POST "/profile/messaging-token" with "token" and "language"; without either it completes at once and
    // sends nothing.
    virtual engine::Task<void> SaveMessagingToken(std::optional<std::string> m_Token,
                                                  std::optional<std::string> m_LanguageCode) = 0;
    // POST "/profile/request-change-email" with an empty form.
    virtual engine::Task<void> RequestChangeEmail() = 0;
    // POST "/profile/forgot-password" with "email". Without an e-mail: the diagnostic event
    // "forgot_password_email_null", then a failure (std::invalid_argument) and no request.
    virtual engine::Task<void> ForgotPassword(std::optional<std::string> m_Email) = 0;

    // GET "/profile/level-rewards": a reward per level, claimed when the answer's track lists its level.
    virtual engine::Task<std::shared_ptr<Zentrik::LevelRewardCollection>> LevelRewards() = 0;
    // POST "/profile/level-rewards" with "level": the granted items.
    virtual engine::Task<std::vector<Zentrik::InventoryItemPtr>> ClaimLevelReward(std::int32_t m_Level) = 0;
    // GET "/profile/trophy-road-rewards": the steps, claimed by their own `tracked`.
    virtual engine::Task<std::shared_ptr<Zentrik::TrophyRoadRewardCollection>> TrophyRoadRewards() = 0;
    // POST "/profile/trophy-road-rewards" with "rewardId": the granted heroes and items (an empty list is none).
    virtual engine::Task<std::shared_ptr<Zentrik::TrophyRoadClaimedReward>> ClaimTrophyRoadReward(
        std::string m_RewardId) = 0;
    // GET "/profile/unlock-mode-rewards": a reward per mode, claimed when the answer's track lists the mode.
    virtual engine::Task<std::shared_ptr<Zentrik::UnlockModeRewardCollection>> UnlockModeRewards() = 0;
    // POST "/profile/unlock-mode-rewards" with "modeId": the granted items.
    virtual engine::Task<std::vector<Zentrik::InventoryItemPtr>> ClaimUnlockModeReward(std::int32_t m_ModeId) = 0;
    // GET "/profile/on-boarding": the step (a decimal text on the wire; MalformedAnswer for any other).
    virtual engine::Task<std::shared_ptr<OnBoardingCurrentStep>> CurrentOnBoardingStep() = 0;
    // POST "/profile/on-boarding" with "step".
    virtual engine::Task<void> UpdateCurrentOnBoardingStep(std::int32_t m_Step) = 0;
    // GET "/profile/roulette-rewards": the wheel (ultra, hot, normal).
    virtual engine::Task<std::shared_ptr<Zentrik::RouletteRewardCollection>> GetRouletteRewards() = 0;
    // POST "/profile/roulette-rewards" with an empty form: a ticket spin.
    virtual engine::Task<std::shared_ptr<Zentrik::RouletteClaimedRewardCollection>> RouletteRewards() = 0;
    // GET "/profile/roulette-ad-signature": the pair an advert spin sends back.
    virtual engine::Task<std::shared_ptr<Zentrik::RouletteAdSignatureInfo>> GetRouletteAdSignatureInfo() = 0;
    // POST "/profile/roulette-ad-verify" with "hash" and "signature", as delivered: an advert spin.
    virtual engine::Task<std::shared_ptr<Zentrik::RouletteClaimedRewardCollection>> ClaimRouletteAdRewards(
        std::shared_ptr<Zentrik::RouletteAdSignatureInfo> m_Info) = 0;
};

class APIProfileRepository : public ProfileRepository {
public:
    // The scene's REST client, set by the designers.
    engine::Ref<APIRequest> _request;

    engine::Task<ProfilePtr> Profile() override;
    engine::Task<std::shared_ptr<PlayerProfile>> GetPlayerProfile(std::string m_UserId) override;
    engine::Task<std::shared_ptr<zk::Leaderboard>> Leaderboard(int m_Page) override;
    engine::Task<std::shared_ptr<LeaderboardV2>> GetLeaderboardV2(int m_Page, LeaderboardType m_Type) override;
    engine::Task<std::shared_ptr<RegionCollection>> Regions() override;
    engine::Task<void> ChangeNickname(std::string m_NewNickname) override;
    engine::Task<std::shared_ptr<ProfileAvatarCollection>> Avatars(int m_Page) override;
    engine::Task<void> ChangeAvatar(std::shared_ptr<ProfileAvatar> m_Avatar) override;
    engine::Task<void> ChangeCryptoProgram(bool m_Enabled) override;
    engine::Task<void> SaveMessagingToken(std::optional<std::string> m_Token,
                                          std::optional<std::string> m_LanguageCode) override;
    engine::Task<void> RequestChangeEmail() override;
    engine::Task<void> ForgotPassword(std::optional<std::string> m_Email) override;
    engine::Task<std::shared_ptr<Zentrik::LevelRewardCollection>> LevelRewards() override;
    engine::Task<std::vector<Zentrik::InventoryItemPtr>> ClaimLevelReward(std::int32_t m_Level) override;
    engine::Task<std::shared_ptr<Zentrik::TrophyRoadRewardCollection>> TrophyRoadRewards() override;
    engine::Task<std::shared_ptr<Zentrik::TrophyRoadClaimedReward>> ClaimTrophyRoadReward(
        std::string m_RewardId) override;
    engine::Task<std::shared_ptr<Zentrik::UnlockModeRewardCollection>> UnlockModeRewards() override;
    engine::Task<std::vector<Zentrik::InventoryItemPtr>> ClaimUnlockModeReward(std::int32_t m_ModeId) override;
    engine::Task<std::shared_ptr<OnBoardingCurrentStep>> CurrentOnBoardingStep() override;
    engine::Task<void> UpdateCurrentOnBoardingStep(std::int32_t m_Step) override;
    engine::Task<std::shared_ptr<Zentrik::RouletteRewardCollection>> GetRouletteRewards() override;
    engine::Task<std::shared_ptr<Zentrik::RouletteClaimedRewardCollection>> RouletteRewards() override;
    engine::Task<std::shared_ptr<Zentrik::RouletteAdSignatureInfo>> GetRouletteAdSignatureInfo() override;
    engine::Task<std::shared_ptr<Zentrik::RouletteClaimedRewardCollection>> ClaimRouletteAdRewards(
        std::shared_ptr<Zentrik::RouletteAdSignatureInfo> m_Info) override;

    // Development aid: the record as indented JSON in the engine log. No operation calls it.
    template <engine::json::Record T>
    static void DumpToConsole(const T& record) {
        engine::Log::Info("[profile] " + engine::json::WriteRecord(record).dump(
                                             2, ' ', false, nlohmann::json::error_handler_t::replace));
    }

    // The conversions of the answers (MalformedAnswer for an empty answer).
    static ProfilePtr ProfileFromResponse(const std::shared_ptr<ProfileHttpResponse>& response);
    static std::shared_ptr<ProfileAvatarCollection> AvatarsFromResponse(
        const std::shared_ptr<ProfileAvatarListHttpResponse>& response);
    // The conversions of the reward, roulette and onboarding answers (MalformedAnswer for an answer without
    // `data`, a required list or a reward's item; what the item and hero conversions throw).
    static std::shared_ptr<Zentrik::LevelRewardCollection> LevelRewardsFromResponse(const LevelRewardHttpResponse& response);
    static std::shared_ptr<Zentrik::TrophyRoadRewardCollection> TrophyRoadRewardsFromResponse(
        const TrophyRoadRewardHttpResponse& response);
    static std::shared_ptr<Zentrik::TrophyRoadClaimedReward> TrophyRoadClaimFromResponse(
        const ClaimTrophyRoadRewardHttpResponse& response);
    static std::shared_ptr<Zentrik::UnlockModeRewardCollection> UnlockModeRewardsFromResponse(
        const UnlockModeRewardHttpResponse& response);
    static std::shared_ptr<Zentrik::RouletteRewardCollection> RouletteWheelFromResponse(
        const RouletteRewardHttpResponse& response);
    static std::shared_ptr<Zentrik::RouletteClaimedRewardCollection> RouletteSpinFromResponse(
        const RouletteRewardHttpResponse& response);
    static std::shared_ptr<OnBoardingCurrentStep> OnBoardingStepFromResponse(const OnBoardingStepHttpResponse& response);

private:
    APIRequest& Request() const;
};

}  // namespace zk
