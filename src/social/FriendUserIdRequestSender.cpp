/*
 * Posts the user id as a form field and waits for the reply, whose content is dropped: the caller
 * learns only that the request went through or how it failed.
 */
#include "social/FriendUserIdRequestSender.hpp"

#include <memory>
#include <stdexcept>
#include <utility>

#include "backend/APIResponse.hpp"
#include "backend/RepositorySupport.hpp"

namespace zk {

engine::Task<void> FriendUserIdRequestSender::Execute(std::string userId) {
    const APIRequest& request = RequireReference(_request, "FriendUserIdRequestSender._request");
    engine::WebForm form;
    form.AddField("userId", std::move(userId));
    engine::Task<std::shared_ptr<APIResponse>> answer =
        request.Post<APIResponse>("/friend/send-userid", std::move(form));
    co_await answer;
}

}  // namespace zk
