#include "content/Catalogue.hpp"

#include <string>
#include <vector>

#include "content/MatchCharacters.hpp"
#include "content/scenes/LobbyScenes.hpp"
#include "content/scenes/MatchMaps.hpp"
#include "content/scenes/MatchWorldScene.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/assets/Addressables.hpp"
#include "heroes/DumbCharacterController.hpp"

namespace content {

namespace {

constexpr std::int64_t kKiB = 1024;

// An empty map: the ground the match scenes will stand on.
void BuildPlaceholderMap(engine::Scene& scene) { scene.CreateGameObject("Map"); }

// The lobby display models of the character heroes (hero models 0 to 20), in the default art ("SX") and the
// skin series "S0": "DumbCharacter/SX/SX_01" for model 0. Each holds the weapon models of its series in its hand
// ("DumbWeapon/SX/SX_03" for weapon model 3), so the hero screen can show the loadout's weapon.
constexpr int kCharacterModels = 21;
constexpr int kWeaponModels = 60;

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::vector<zk::DumbWeaponDataSerieCollection> LobbyWeapons() {
    std::vector<zk::DumbWeaponDataSerieCollection> series;
    for (const char* serie : {"SX", "S0"}) {
        zk::DumbWeaponDataSerieCollection collection{serie, {}};
        for (int model = 0; model < kWeaponModels; ++model) {
            const std::string key = std::string("DumbWeapon/") + serie + "/" + serie + "_" + TwoDigits(model);
            collection.m_Weapons.push_back(
                {std::string(serie) + "_" + TwoDigits(model) + "_Weapon", std::to_string(model), -1, {}, {}, key});
        }
        series.push_back(std::move(collection));
    }
    return series;
}

void AddLobbyModels(engine::AssetCatalogue& catalogue) {
    for (const char* series : {"SX", "S0"}) {
        for (int model = 0; model < kCharacterModels; ++model) {
            const std::string key = std::string("DumbCharacter/") + series + "/" + series + "_" + TwoDigits(model + 1);
            catalogue.AddTemplate(key,
                                  [key](engine::GameObject& root) {
                                      root.SetName(key);
                                      auto& figure = root.AddComponent<zk::DumbCharacterController>();
                                      figure.m_DumbWeaponDataSerieCollections = LobbyWeapons();
                                      figure.m_WeaponParent = &engine::GameObject::Create("Hand", &root).GetTransform();
                                  },
                                  {.labels = {kDefaultLabel}, .size = 8 * kKiB});
        }
        for (int model = 0; model < kWeaponModels; ++model) {
            const std::string key = std::string("DumbWeapon/") + series + "/" + series + "_" + TwoDigits(model);
            catalogue.AddTemplate(key, [key](engine::GameObject& root) { root.SetName(key); },
                                  {.labels = {kDefaultLabel}, .size = 2 * kKiB});
        }
    }
}

}  // namespace

void RegisterCatalogue() {
    engine::AssetCatalogue catalogue;
    // Sizes are small: the desktop run fetches them in one frame (the asset system's default speed).
    catalogue.AddSpriteAtlas(kLoadingBarAtlasKey,
                             {{"Loading", kLoadingBarLoadingSprite},
                              {"Downloading", kLoadingBarDownloadingSprite},
                              {"DownloadError", kLoadingBarErrorSprite}},
                             {.labels = {kDefaultLabel}, .size = 256 * kKiB});
    AddLobbyModels(catalogue);
    AddMatchCharacters(catalogue);
    AddDropTemplates(catalogue);
    catalogue.AddScene(kMainSceneName, BuildMainScene, {.labels = {kScenesLabel}, .size = 512 * kKiB});
    catalogue.AddScene(kTeaserSceneName, BuildTeaserScene, {.labels = {kScenesLabel}, .size = 128 * kKiB});
    catalogue.AddScene(kHerosSceneName, BuildHerosScene, {.labels = {kScenesLabel}, .size = 128 * kKiB});
    catalogue.AddScene(kPlaceholderMapKey, BuildPlaceholderMap, {.labels = {kMapsLabel}, .size = 1024 * kKiB});
    AddMatchScenes(catalogue);
    engine::Addressables::SetCatalogue(std::move(catalogue));
}

}  // namespace content
