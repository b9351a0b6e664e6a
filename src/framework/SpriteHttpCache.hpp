#pragma once
// Process-wide cache of images downloaded over HTTP (player avatars), by URL, handed out as sprites. Same
// single-instance rule as the other caches; the first texture stored under a URL wins; nothing is evicted.
//
//   std::shared_ptr<engine::Sprite> avatar = co_await SpriteHttpCache::Instance()->GetSprite(url);
//   image->SetSpriteId(avatar->id);
//
// Only downloads that gave an image are cached: a failed one (an error status, no connection, a body that is
// not an image) faults the caller's task, with one error line, and the next request for the URL downloads
// again. Overlapping requests for an uncached URL each download; the first finished fills the cache.
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/assets/Sprite.hpp"
#include "engine/net/Texture2D.hpp"
#include "framework/Core.hpp"

namespace zk {

// The download of an image gave no texture; what the request met is in what().
class SpriteDownloadFailed : public std::runtime_error {
public:
    SpriteDownloadFailed(const std::string& url, const std::string& outcome)
        : std::runtime_error("[caches] no image from '" + url + "': " + outcome), m_Url(url) {}
    [[nodiscard]] const std::string& Url() const { return m_Url; }

private:
    std::string m_Url;
};

class SpriteHttpCache : public Core {
public:
    // The single live cache; empty before the first one is created.
    static engine::Ref<SpriteHttpCache> instance;
    static SpriteHttpCache* Instance() { return instance.Get(); }

    std::unordered_map<std::string, std::shared_ptr<engine::Texture2D>> cache;

    // A new sprite over the whole texture at the URL (downloaded on first use), with the URL as its id, its
    // rectangle from (0, 0) at the texture's size and its pivot at (0, 0). Every call gets its own sprite
    // object over the one cached texture. Faults with SpriteDownloadFailed when the download gives no image.
    engine::Task<std::shared_ptr<engine::Sprite>> GetSprite(const std::string& url);

    // The sprite GetSprite makes over a texture.
    static std::shared_ptr<engine::Sprite> MakeSprite(const std::shared_ptr<engine::Texture2D>& texture,
                                                      const std::string& url);

protected:
    // When the object is first active: the first cache becomes the instance and survives scene changes; a
    // later one destroys its own object.
    void Awake() override;
};

}  // namespace zk
