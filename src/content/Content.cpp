#include "content/Content.hpp"

#include "content/Catalogue.hpp"
#include "content/Layers.hpp"
#include "content/localization/RegisterLocalization.hpp"
#include "content/scenes/PlaceholderScene.hpp"
#include "engine/Engine.hpp"
#include "framework/NotificationPanels.hpp"

namespace content {

const char* FirstScene() { return kPlaceholderSceneName; }

void RegisterAll(engine::Engine& engine) {
    RegisterLayers();
    RegisterLocalization();
    RegisterCatalogue();
    zk::NotificationPanels::RegisterTemplates(engine.GetTemplates());
    engine.Scenes().RegisterScene(kPlaceholderSceneName, BuildPlaceholderScene);
}

}  // namespace content
