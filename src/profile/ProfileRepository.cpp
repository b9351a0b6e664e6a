#include "profile/ProfileRepository.hpp"

#include <stdexcept>
#include <utility>
#include <vector>

#include "backend/APIResponse.hpp"
#include "backend/HttpException.hpp"
#include "backend/RegionResponse.hpp"
#include "backend/RepositorySupport.hpp"
#include "framework/ServerEventDispatcher.hpp"

namespace zk {

// The operations below use nothing of the component past their first await: it may be destroyed while the
// request runs.

APIRequest& APIProfileRepository::Request() const {
    return RequireReference(_request, "APIProfileRepository._request");
}

ProfilePtr APIProfileRepository::ProfileFromResponse(const std::shared_ptr<ProfileHttpResponse>& response) {
    if (!response) throw MalformedAnswer("[profile] GET /profile/full: the answer is empty");
    return zk::Profile::FromResponse(response->data);
}

std::shared_ptr<ProfileAvatarCollection> APIProfileRepository::AvatarsFromResponse(
    const std::shared_ptr<ProfileAvatarListHttpResponse>& response) {
    if (!response) throw MalformedAnswer("[profile] GET /profile/avatars/: the answer is empty");
    std::vector<std::shared_ptr<ProfileAvatar>> avatars;
    avatars.reserve(response->data.avatars.size());
    for (const ProfileAvatarHttpResponseProfile& avatar : response->data.avatars)
        avatars.push_back(std::make_shared<ProfileAvatar>(avatar.image, avatar.id));
    return std::make_shared<ProfileAvatarCollection>(std::move(avatars));
}

engine::Task<ProfilePtr> APIProfileRepository::Profile() {
    engine::Task<std::shared_ptr<ProfileHttpResponse>> answer = Request().Get<ProfileHttpResponse>("/profile/full");
    std::shared_ptr<ProfileHttpResponse> response = co_await answer;
    co_return ProfileFromResponse(response);
}

engine::Task<std::shared_ptr<PlayerProfile>> APIProfileRepository::GetPlayerProfile(std::string m_UserId) {
    const std::string path = "/profile/player/" + EncodeSegment(m_UserId);
    engine::Task<std::shared_ptr<PlayerHttpResponse>> answer = Request().Get<PlayerHttpResponse>(path);
    std::shared_ptr<PlayerHttpResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[profile] GET " + path + ": the answer is empty");
    co_return PlayerProfile::FromResponse(*response);
}

engine::Task<std::shared_ptr<zk::Leaderboard>> APIProfileRepository::Leaderboard(int m_Page) {
    const std::string path = "/leaderboard/cups/" + std::to_string(m_Page);
    engine::Task<std::shared_ptr<TrophyLeaderboardHttpResponse>> answer =
        Request().Get<TrophyLeaderboardHttpResponse>(path);
    std::shared_ptr<TrophyLeaderboardHttpResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[profile] GET " + path + ": the answer is empty");
    std::vector<ProfilePtr> players;
    players.reserve(response->data.players.size());
    for (const ProfileHttpResponseProfile& row : response->data.players)
        players.push_back(zk::Profile::FromLeaderboardRow(row));
    co_return std::make_shared<zk::Leaderboard>(response->data.myPosition, std::move(players));
}

engine::Task<std::shared_ptr<LeaderboardV2>> APIProfileRepository::GetLeaderboardV2(int m_Page, LeaderboardType m_Type) {
    // The backend counts pages from 1.
    const std::string path = "/leaderboard/leaderboard/" + std::to_string(static_cast<long long>(m_Page) + 1) + "/" +
                             std::to_string(static_cast<std::int32_t>(m_Type));
    engine::Task<std::shared_ptr<LeaderboardHttpResponse>> answer = Request().Get<LeaderboardHttpResponse>(path);
    std::shared_ptr<LeaderboardHttpResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[profile] GET " + path + ": the answer is empty");
    co_return LeaderboardV2::FromResponse(*response);
}

engine::Task<std::shared_ptr<RegionCollection>> APIProfileRepository::Regions() {
    engine::Task<std::shared_ptr<RegionResponse>> answer = Request().Get<RegionResponse>("/regions");
    std::shared_ptr<RegionResponse> response = co_await answer;
    if (!response) throw MalformedAnswer("[profile] GET /regions: the answer is empty");
    std::vector<std::shared_ptr<Region>> regions;
    regions.reserve(response->flags.size());
    for (const Flag& flag : response->flags) regions.push_back(std::make_shared<Region>(flag.flag, flag.ip, flag.key));
    co_return std::make_shared<RegionCollection>(std::move(regions));
}

engine::Task<void> APIProfileRepository::ChangeNickname(std::string m_NewNickname) {
    engine::Task<std::shared_ptr<APIResponse>> answer =
        Request().Put<APIResponse>("/profile/nickname/" + EncodeSegment(m_NewNickname));
    co_await answer;
}

engine::Task<std::shared_ptr<ProfileAvatarCollection>> APIProfileRepository::Avatars(int m_Page) {
    engine::Task<std::shared_ptr<ProfileAvatarListHttpResponse>> answer =
        Request().Get<ProfileAvatarListHttpResponse>("/profile/avatars/" + std::to_string(m_Page));
    std::shared_ptr<ProfileAvatarListHttpResponse> response = co_await answer;
    co_return AvatarsFromResponse(response);
}

engine::Task<void> APIProfileRepository::ChangeAvatar(std::shared_ptr<ProfileAvatar> m_Avatar) {
    if (!m_Avatar) throw std::invalid_argument("[profile] ChangeAvatar was given no avatar");
    engine::Task<std::shared_ptr<APIResponse>> answer =
        Request().Put<APIResponse>("/profile/avatars/" + EncodeSegment(m_Avatar->AvatarId()));
    co_await answer;
}

engine::Task<void> APIProfileRepository::ChangeCryptoProgram(bool m_Enabled) {
    engine::WebForm form;
    form.AddField("enabled", m_Enabled ? "True" : "False");
    engine::Task<std::shared_ptr<APIResponse>> answer =
        Request().Post<APIResponse>("/profile/reward-program", std::move(form));
    co_await answer;
}

engine::Task<void> APIProfileRepository::SaveMessagingToken(std::optional<std::string> m_Token,
                                                            std::optional<std::string> m_LanguageCode) {
    if (!m_Token || !m_LanguageCode) co_return;
    engine::WebForm form;
    form.AddField("token", *m_Token);
    form.AddField("language", *m_LanguageCode);
    engine::Task<std::shared_ptr<APIResponse>> answer =
        Request().Post<APIResponse>("/profile/messaging-token", std::move(form));
    co_await answer;
}

engine::Task<void> APIProfileRepository::RequestChangeEmail() {
    engine::Task<std::shared_ptr<APIResponse>> answer =
        Request().Post<APIResponse>("/profile/request-change-email", engine::WebForm{});
    co_await answer;
}

engine::Task<void> APIProfileRepository::ForgotPassword(std::optional<std::string> m_Email) {
    if (!m_Email) {
        ServerEventDispatcher::Send("forgot_password_email_null", "Email or forgot password is null");
        throw std::invalid_argument("[profile] ForgotPassword needs an e-mail");
    }
    engine::WebForm form;
    form.AddField("email", *m_Email);
    engine::Task<std::shared_ptr<APIResponse>> answer =
        Request().Post<APIResponse>("/profile/forgot-password", std::move(form));
    co_await answer;
}

}  // namespace zk
