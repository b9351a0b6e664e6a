// Avatar downloads over real HTTP to the local backend: one download per URL, a sprite per call, and only
// images are cached.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Task.hpp"
#include "engine/assets/Sprite.hpp"
#include "engine/net/Texture2D.hpp"
#include "framework/SpriteHttpCache.hpp"
#include "localbackend/ClosedPort.hpp"
#include "net/HttpFixture.hpp"

namespace {

using localbackend::Response;
using zk::SpriteHttpCache;
using SpriteTask = engine::Task<std::shared_ptr<engine::Sprite>>;

// A width x height PNG of one grey.
std::string Png(int width, int height) {
    // Zeroed first, because libpng's simplified API expects a cleared structure with its version
    // filled in.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // Four bytes a pixel, so 3 x 2 takes 24 bytes. Alpha is 0x80 as well.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0x80);
    png_alloc_size_t size = 0;
    // With no buffer given, libpng only works out how many bytes the PNG needs and puts that in
    // size.
    EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr), 0);
    std::string bytes(size, '\0');
    EXPECT_NE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr), 0);
    // The second call sets size to the bytes really written, so the string is cut to match.
    bytes.resize(size);
    return bytes;
}

// Gives each test an empty scene with its own cache component and the URL of one avatar on the
// local backend. The scene owns the component; the pointer here only refers to it.
class SpriteHttpCacheTest : public nettest::HttpFixture {
protected:
    void SetUp() override {
        HttpFixture::SetUp();
        EmptyScene();
        cache = &engine::GameObject::Create("Caches").AddComponent<SpriteHttpCache>();
        // The path must match the one the tests give to backend.Script, or their scripted answer
        // would not be the one served.
        url = Url("/avatars/7.png");
    }

    // Steps until the task is done; fails the test when it never is.
    std::shared_ptr<engine::Sprite> Finish(SpriteTask& task) {
        EXPECT_TRUE(UntilIo([&] { return task.IsCompleted(); }));
        // Result() throws on a faulted task, so a failure comes back as null here and callers
        // assert on that before using the sprite.
        return task.IsCompletedSuccessfully() ? task.Result() : nullptr;
    }

    SpriteHttpCache* cache = nullptr;
    std::string url;
};

TEST_F(SpriteHttpCacheTest, AnImageIsDownloadedOnceAndEveryCallGetsItsOwnSpriteOverIt) {
    // Width and height differ, so swapping them would show up in the checks below.
    backend.Script("GET", "/avatars/7.png", Response{200, Png(3, 2), "image/png"});
    SpriteTask first = cache->GetSprite(url);
    std::shared_ptr<engine::Sprite> sprite = Finish(first);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->texture, nullptr);
    EXPECT_EQ(sprite->texture->Width(), 3);
    EXPECT_EQ(sprite->texture->Height(), 2);
    EXPECT_EQ(sprite->rect, (engine::Sprite::Rect{0, 0, 3, 2}));
    EXPECT_EQ(sprite->pivot, (engine::Vector2{0, 0}));
    EXPECT_EQ(sprite->id, url);
    // The cache is keyed by the whole URL and holds the texture, not the sprite. That is why the
    // second call gets a new sprite over the same texture.
    EXPECT_EQ(cache->cache.at(url), sprite->texture);

    SpriteTask second = cache->GetSprite(url);
    ASSERT_TRUE(second.IsCompletedSuccessfully());  // from the cache, without a request
    EXPECT_NE(second.Result(), sprite);
    EXPECT_EQ(second.Result()->texture, sprite->texture);
    EXPECT_EQ(backend.RequestCount(), 1u);
}

// One answer that must not produce a sprite, with the name that labels its test case.
struct FailedDownload {
    const char* name;
    Response answer;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const FailedDownload& download, std::ostream* out) { *out << download.name; }

class SpriteHttpCacheFailureTest : public SpriteHttpCacheTest, public ::testing::WithParamInterface<FailedDownload> {};

TEST_P(SpriteHttpCacheFailureTest, AFailedDownloadIsNotCachedSoTheNextRequestDownloadsAgain) {
    backend.Script("GET", "/avatars/7.png", GetParam().answer);
    SpriteTask failed = cache->GetSprite(url);
    ASSERT_TRUE(UntilIo([&] { return failed.IsCompleted(); }));
    ASSERT_TRUE(failed.IsFaulted());
    EXPECT_THROW(failed.Result(), zk::SpriteDownloadFailed);
    EXPECT_TRUE(cache->cache.empty());
    EXPECT_TRUE(Logged("[caches] no image from '" + url + "'"));

    // The same path now answers with a real picture. Had the failure been remembered, the retry
    // would fail too and the request count would stay at 1.
    backend.Script("GET", "/avatars/7.png", Response{200, Png(4, 4), "image/png"});
    SpriteTask retried = cache->GetSprite(url);
    std::shared_ptr<engine::Sprite> sprite = Finish(retried);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect.width, 4);
    EXPECT_EQ(backend.RequestCount(), 2u);
    EXPECT_EQ(cache->cache.at(url), sprite->texture);
}

// The status does not decide alone: a 200 whose body is HTML fails too. The 500 claims to be
// image/png but has an empty body.
INSTANTIATE_TEST_SUITE_P(
    Answers, SpriteHttpCacheFailureTest,
    ::testing::Values(FailedDownload{"NotFound", Response{404, R"({"statusCode":404,"success":false})"}},
                      FailedDownload{"NotAnImage", Response{200, "<html>maintenance</html>", "text/html"}},
                      FailedDownload{"ServerError", Response{500, "", "image/png"}}),
    [](const ::testing::TestParamInfo<FailedDownload>& param) { return param.param.name; });

TEST_F(SpriteHttpCacheTest, AnUnreachableHostFaultsTheTaskAndCachesNothing) {
    localbackend::ClosedPort closed;
    const std::string unreachable = closed.BaseUrl() + "/avatars/7.png";
    SpriteTask failed = cache->GetSprite(unreachable);
    ASSERT_TRUE(UntilIo([&] { return failed.IsCompleted(); }));
    // No HTTP answer arrives at all, yet the exception type is the same as for a bad answer, so
    // callers can handle both alike.
    EXPECT_THROW(failed.Result(), zk::SpriteDownloadFailed);
    EXPECT_EQ(cache->cache.count(unreachable), 0u);
}

TEST_F(SpriteHttpCacheTest, OverlappingRequestsEachDownloadAndTheFirstStoredTextureStays) {
    backend.Script("GET", "/avatars/7.png", Response{200, Png(2, 2), "image/png"});
    SpriteTask first = cache->GetSprite(url);
    // Asked for before the first download ends. A texture enters the cache only once it has
    // arrived, so this call finds nothing there and sends its own request.
    SpriteTask second = cache->GetSprite(url);
    ASSERT_TRUE(UntilIo([&] { return first.IsCompleted() && second.IsCompleted(); }));
    ASSERT_TRUE(first.IsCompletedSuccessfully());
    ASSERT_TRUE(second.IsCompletedSuccessfully());
    EXPECT_EQ(backend.RequestCount(), 2u);
    EXPECT_NE(first.Result()->texture, second.Result()->texture);
    const auto& stored = cache->cache.at(url);
    // Either download may finish first, so the test accepts both textures. What matters is that
    // later calls keep getting the stored one.
    EXPECT_TRUE(stored == first.Result()->texture || stored == second.Result()->texture);

    SpriteTask third = cache->GetSprite(url);
    ASSERT_TRUE(third.IsCompletedSuccessfully());
    EXPECT_EQ(third.Result()->texture, stored);
}

}  // namespace
