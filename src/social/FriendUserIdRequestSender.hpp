#pragma once
// A friend request to a player by user id: POST "/friend/send-userid" with "userId". Completes when the
// backend accepted it; fails with the request's failure otherwise.
#include <string>

#include "backend/APIRequest.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"

namespace zk {

class FriendUserIdRequestSender : public Service {
public:
    // The scene's REST client, designer-set.
    engine::Ref<APIRequest> _request;
    engine::Task<void> Execute(std::string userId);
};

}  // namespace zk
