/*
 * Checks the game's real content registration against the asset system. One test measures,
 * downloads and measures again for three labels; the other loads a placeholder sprite and map by
 * key. Both end by requiring an empty error log, so a refused or duplicate entry fails them too.
 */
#include <gtest/gtest.h>

#include <string>

#include "assets/AssetsFixture.hpp"
#include "content/Catalogue.hpp"
#include "content/Content.hpp"
#include "engine/Scene.hpp"

namespace {

using engine::Addressables;
using engine::AsyncOperationStatus;

class ContentCatalogueTest : public assetstest::AssetsFixture {};

TEST_F(ContentCatalogueTest, TheDefaultRunsLabelsHaveSmallSizesThatDownloadAtOnce) {
    content::RegisterAll(Engine());
    for (const char* label : {content::kDefaultLabel, content::kScenesLabel, content::kMapsLabel}) {
        SCOPED_TRACE(label);
        auto size = Addressables::GetDownloadSizeAsync(label);
        ASSERT_TRUE(Await(size));
        ASSERT_EQ(size.Status(), AsyncOperationStatus::Succeeded);
        EXPECT_GT(size.Result(), 0);
        // The upper bound is 8388608 bytes, or 8 MiB.
        EXPECT_LE(size.Result(), 8 * 1024 * 1024);
        auto download = Addressables::DownloadDependenciesAsync(label, true);
        // Allows three frames instead of the default 600, which is what makes "at once" a real
        // check. The download releases itself, but its status stays readable.
        ASSERT_TRUE(Await(download, 3));
        EXPECT_EQ(download.Status(), AsyncOperationStatus::Succeeded);
        auto after = Addressables::GetDownloadSizeAsync(label);
        ASSERT_TRUE(Await(after));
        EXPECT_EQ(after.Result(), 0);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ContentCatalogueTest, ThePlaceholdersLoad) {
    content::RegisterCatalogue();
    content::RegisterCatalogue();  // safe to call again
    auto sprite = Addressables::LoadAssetAsync<engine::Sprite>(std::string(content::kLoadingBarAtlasKey) + "[Downloading]");
    auto map = Addressables::LoadSceneAsync(content::kPlaceholderMapKey);
    ASSERT_TRUE(Await(sprite) && Await(map));
    ASSERT_EQ(sprite.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(sprite.Result()->id, "ui/loading_bar/downloading");
    ASSERT_EQ(map.Status(), AsyncOperationStatus::Succeeded);
    // The scene takes its catalogue key as its name.
    EXPECT_EQ(map.Result().GetScene()->Name(), content::kPlaceholderMapKey);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
