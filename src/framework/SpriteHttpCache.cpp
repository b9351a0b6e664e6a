/*
 * Serves sprites for image URLs from a map of textures and downloads on a miss. GetSprite answers
 * a hit with a finished task; otherwise Download awaits the request, stores the texture if the
 * cache is still alive, and wraps it with MakeSprite. A failure is logged and thrown into the
 * awaiting task.
 */
#include "framework/SpriteHttpCache.hpp"

#include <utility>

#include "engine/Log.hpp"
#include "engine/net/TextureRequest.hpp"
#include "engine/net/WebRequest.hpp"
#include "framework/SingleInstance.hpp"

namespace zk {

engine::Ref<SpriteHttpCache> SpriteHttpCache::instance;

namespace {

std::string Outcome(const engine::WebRequest& request) {
    // An answer that arrived without an error but holds no image has no error text, so the
    // result's name is used instead.
    if (!request.Error().empty()) return request.Error();
    return std::string(engine::WebRequestResultName(request.Result())) + ", no image in the answer";
}

// Both parameters are taken by value because the coroutine outlives the call that started it; a
// reference to the caller's URL could dangle after the await.
engine::Task<std::shared_ptr<engine::Sprite>> Download(engine::Ref<SpriteHttpCache> self, std::string url) {
    std::shared_ptr<engine::WebRequest> request = engine::TextureRequest::GetTexture(url);
    engine::Task<void> sent = request->SendAsync();
    co_await std::move(sent);
    std::shared_ptr<engine::Texture2D> texture = engine::TextureRequest::GetContent(*request);
    // Read before Dispose, while the request still holds its error and result.
    const std::string outcome = texture ? std::string() : Outcome(*request);
    request->Dispose();
    if (!texture) {
        // Not cached: a request that failed now (a server restarting, a dropped connection) may work later.
        SpriteDownloadFailed failure(url, outcome);
        engine::Log::Error(std::string(failure.what()) + "; not cached");
        throw failure;
    }
    // The cache may have been destroyed during the await; the caller still gets its sprite. If an
    // overlapping download stored its texture first, that one stays cached and this sprite uses
    // its own.
    if (SpriteHttpCache* cache = self.Get()) cache->cache.try_emplace(url, texture);
    co_return SpriteHttpCache::MakeSprite(texture, url);
}

}  // namespace

void SpriteHttpCache::Awake() { KeepFirstInstance(instance, *this); }

std::shared_ptr<engine::Sprite> SpriteHttpCache::MakeSprite(const std::shared_ptr<engine::Texture2D>& texture,
                                                            const std::string& url) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->id = url;
    sprite->texture = texture;
    sprite->rect = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    sprite->pivot = {0, 0};
    return sprite;
}

engine::Task<std::shared_ptr<engine::Sprite>> SpriteHttpCache::GetSprite(const std::string& url) {
    if (auto found = cache.find(url); found != cache.end() && found->second)
        return engine::Task<std::shared_ptr<engine::Sprite>>::FromResult(MakeSprite(found->second, url));
    return Download(engine::Ref<SpriteHttpCache>(*this), url);
}

}  // namespace zk
