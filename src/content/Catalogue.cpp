#include "content/Catalogue.hpp"

#include "content/scenes/PlaceholderScene.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/assets/Addressables.hpp"

namespace content {

namespace {

constexpr std::int64_t kKiB = 1024;

// An empty map: the ground the match scenes will stand on.
void BuildPlaceholderMap(engine::Scene& scene) { scene.CreateGameObject("Map"); }

}  // namespace

void RegisterCatalogue() {
    engine::AssetCatalogue catalogue;
    // Sizes are small: the desktop run fetches them in one frame (the asset system's default speed).
    catalogue.AddSpriteAtlas(kLoadingBarAtlasKey,
                             {{"Loading", "ui/loading_bar/loading"},
                              {"Downloading", "ui/loading_bar/downloading"},
                              {"DownloadError", "ui/loading_bar/download_error"}},
                             {.labels = {kDefaultLabel}, .size = 256 * kKiB});
    catalogue.AddScene(kPlaceholderSceneName, BuildPlaceholderScene, {.labels = {kScenesLabel}, .size = 512 * kKiB});
    catalogue.AddScene(kPlaceholderMapKey, BuildPlaceholderMap, {.labels = {kMapsLabel}, .size = 1024 * kKiB});
    engine::Addressables::SetCatalogue(std::move(catalogue));
}

}  // namespace content
