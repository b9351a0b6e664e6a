/*
 * Sends creator codes and social links to the backend and reads the links back. The use cases at
 * the end hand their argument to the repository through ForwardTo, and APISocialRepository turns
 * it into a request on `_request`. Both writes wait for the answer without looking into it, so a
 * failure reaches the caller only as an exception out of the task.
 */
#include "profile/SocialRepository.hpp"

#include <stdexcept>
#include <utility>

#include "backend/HttpException.hpp"
#include "backend/RepositorySupport.hpp"

namespace zk {

namespace {
// Labels passed along with the references, naming the member that is being asked for.
constexpr const char* kRequest = "APISocialRepository._request";
constexpr const char* kRepository = "SocialUseCase.m_ShopRepository";
}  // namespace

// Nothing of the component is used past the first await: it may be destroyed while the request runs.
engine::Task<void> APISocialRepository::Support(std::string m_CreatorCode) {
    engine::WebForm form;
    form.AddField("creatorCode", m_CreatorCode);
    engine::Task<std::shared_ptr<APIResponse>> answer =
        RequireReference(_request, kRequest).Post<APIResponse>("/social/support", std::move(form));
    co_await answer;
}

engine::Task<void> APISocialRepository::UpdateSocialNetworks(std::shared_ptr<SocialNetworks> m_SocialNetworks) {
    // Thrown inside the coroutine, so the error arrives through the task and no request is sent.
    if (!m_SocialNetworks) throw std::invalid_argument("[social] UpdateSocialNetworks was given no links");
    engine::WebForm form;
    // An empty link adds no field, so a form built from three empty links is still posted, with no
    // fields in it.
    if (std::string link = m_SocialNetworks->TwitchURL(); !link.empty()) form.AddField("twitchURL", link);
    if (std::string link = m_SocialNetworks->TiktokURL(); !link.empty()) form.AddField("tiktokURL", link);
    if (std::string link = m_SocialNetworks->YoutubeURL(); !link.empty()) form.AddField("youtubeURL", link);
    engine::Task<std::shared_ptr<APIResponse>> answer =
        RequireReference(_request, kRequest).Post<APIResponse>("/social/social-profile", std::move(form));
    co_await answer;
}

engine::Task<std::shared_ptr<SocialNetworks>> APISocialRepository::GetSocialNetworks() {
    engine::Task<std::shared_ptr<SocialProfileHttpResponse>> answer =
        RequireReference(_request, kRequest).Get<SocialProfileHttpResponse>("/social/social-profile");
    std::shared_ptr<SocialProfileHttpResponse> response = co_await answer;
    // The answer, `data` and `socialProfile` may each be missing, so they are tested in this order
    // before the links are read.
    if (!response || !response->data || !response->data->socialProfile)
        throw MalformedAnswer("[social] GET /social/social-profile: the answer has no data.socialProfile");
    co_return SocialNetworks::FromSocialNetworksResponse(response->data->socialProfile->socialNetworks);
}

engine::Task<void> CreatorSupporter::Execute(std::string m_Code) {
    // The lambda refers to the parameter, which ends with this call, so it must run before
    // ForwardTo returns. The same holds for the updater below.
    return ForwardTo(m_ShopRepository, kRepository,
                     [&m_Code](SocialRepository& repository) { return repository.Support(std::move(m_Code)); });
}

engine::Task<void> SocialNetworksUpdater::Execute(std::shared_ptr<SocialNetworks> m_SocialNetworks) {
    return ForwardTo(m_ShopRepository, kRepository, [&m_SocialNetworks](SocialRepository& repository) {
        return repository.UpdateSocialNetworks(std::move(m_SocialNetworks));
    });
}

engine::Task<std::shared_ptr<SocialNetworks>> SocialNetworksUserFinder::Execute() {
    return ForwardTo(m_ShopRepository, kRepository,
                     [](SocialRepository& repository) { return repository.GetSocialNetworks(); });
}

}  // namespace zk
