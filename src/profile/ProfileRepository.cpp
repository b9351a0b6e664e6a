#include "profile/ProfileRepository.hpp"

#include <stdexcept>
#include <utility>
#include <vector>

#include "backend/APIResponse.hpp"
#include "backend/HttpException.hpp"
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
