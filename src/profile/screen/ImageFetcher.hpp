#pragma once
// Avatar images of any player by user id, downloaded (without the session cookie) from
// "/profile/avatar-image/" + user id on the REST host and kept for the whole process by address.
//
//   std::shared_ptr<engine::Sprite> avatar = co_await ImageFetcher::FetchByUserId(userId);
//
// Only an image is kept: a download that gives none (an error status, no answer, a body that is not an image)
// fails the task with SpriteDownloadFailed and one error line, and the next call downloads again. Two calls
// for an address not yet kept both download; the last to finish owns the entry.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Task.hpp"
#include "engine/assets/Sprite.hpp"

namespace zk {

class ImageFetcher {
public:
    ImageFetcher() = delete;

    static engine::Task<std::shared_ptr<engine::Sprite>> FetchByUserId(std::string userId);
    // The address of a user's avatar image.
    [[nodiscard]] static std::string AvatarAddress(const std::string& userId);
    // Address -> sprite; never emptied.
    static std::unordered_map<std::string, std::shared_ptr<engine::Sprite>>& SpritePool();
};

}  // namespace zk
