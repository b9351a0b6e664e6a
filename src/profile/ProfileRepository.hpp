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
// The reward-track, roulette and onboarding operations join this interface with their records.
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
#include "profile/Profile.hpp"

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

private:
    APIRequest& Request() const;
};

}  // namespace zk
