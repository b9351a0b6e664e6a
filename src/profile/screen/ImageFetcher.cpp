/*
 * Turns a user id into an avatar sprite: the id gives the address, the address is looked up in a
 * shared map, and a miss goes through a web request, a texture and a sprite made from it. Failures
 * throw before the map is written, so a failed download leaves no entry behind.
 */
#include "profile/screen/ImageFetcher.hpp"

#include <utility>

#include "backend/RepositorySupport.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "engine/Log.hpp"
#include "engine/net/TextureRequest.hpp"
#include "engine/net/WebRequest.hpp"
#include "framework/SpriteHttpCache.hpp"

namespace zk {

std::unordered_map<std::string, std::shared_ptr<engine::Sprite>>& ImageFetcher::SpritePool() {
    static std::unordered_map<std::string, std::shared_ptr<engine::Sprite>> pool;
    return pool;
}

std::string ImageFetcher::AvatarAddress(const std::string& userId) {
    return ZentrikEnvironment::api() + "/profile/avatar-image/" + EncodeSegment(userId);
}

engine::Task<std::shared_ptr<engine::Sprite>> ImageFetcher::FetchByUserId(std::string userId) {
    const std::string address = AvatarAddress(userId);
    if (auto found = SpritePool().find(address); found != SpritePool().end()) co_return found->second;
    std::shared_ptr<engine::WebRequest> request = engine::TextureRequest::GetTexture(address);
    engine::Task<void> sent = request->SendAsync();
    co_await std::move(sent);
    std::shared_ptr<engine::Texture2D> texture = engine::TextureRequest::GetContent(*request);
    // Read while the request is still open, since it is disposed before the error is built; the
    // request's own error text wins over the result name.
    std::string outcome;
    if (!texture)
        outcome = !request->Error().empty()
                      ? request->Error()
                      : std::string(engine::WebRequestResultName(request->Result())) + ", no image in the answer";
    request->Dispose();
    if (!texture) {
        // Kept out of the pool: the next call may find the image.
        SpriteDownloadFailed failure(address, outcome);
        engine::Log::Error(std::string(failure.what()) + "; not kept");
        throw failure;
    }
    std::shared_ptr<engine::Sprite> sprite = SpriteHttpCache::MakeSprite(texture, address);
    // emplace does not overwrite, so an entry that a parallel download added during the wait has
    // to go first.
    SpritePool().erase(address);
    SpritePool().emplace(address, sprite);
    co_return sprite;
}

}  // namespace zk
