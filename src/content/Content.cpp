/*
 * Hands the engine the game's content by name: layers, texts, assets, object templates, input and
 * state declarations, and scenes. RegisterAll has to run before the scene named by FirstScene is
 * loaded, since that scene is among those it registers.
 */
#include "content/Content.hpp"

#include "content/Catalogue.hpp"
#include "content/KitCharacterTemplate.hpp"
#include "content/KitDeclarations.hpp"
#include "content/Layers.hpp"
#include "content/MatchCharacters.hpp"
#include "content/localization/RegisterLocalization.hpp"
#include "content/scenes/AuthScene.hpp"
#include "content/scenes/InitialScene.hpp"
#include "content/scenes/IntroScene.hpp"
#include "content/scenes/LoadingScene.hpp"
#include "content/scenes/MatchMaps.hpp"
#include "engine/Engine.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/StateManager.hpp"
#include "framework/NotificationPanels.hpp"

namespace content {

const char* FirstScene() { return kIntroSceneName; }

void RegisterAll(engine::Engine& engine) {
    RegisterLayers();
    RegisterLocalization();
    // Takes no engine argument: the catalogue is set on the asset system as a whole, replacing the
    // one before.
    RegisterCatalogue();
    zk::NotificationPanels::RegisterTemplates(engine.GetTemplates());
    RegisterIntroTemplates(engine.GetTemplates());
    RegisterKitCharacterTemplate(engine.GetTemplates());
    RegisterMatchCharacterTemplates(engine.GetTemplates());
    DeclareKitStates(engine.System<engine::kit::StateManager>());
    DeclareInputActions(engine.System<engine::InputSystem>());
    // Only the builder functions are passed on here. These scenes are registered directly because
    // they come before or during the download; Main, Teaser and Heros are catalogue entries
    // instead.
    engine.Scenes().RegisterScene(kIntroSceneName, BuildIntroScene);
    engine.Scenes().RegisterScene(kInitialSceneName, BuildInitialScene);
    engine.Scenes().RegisterScene(kAuthSceneName, BuildAuthScene);
    engine.Scenes().RegisterScene(kLoadingSceneName, BuildLoadingScene);
    RegisterBuiltInMatchScenes(engine.Scenes());
}

}  // namespace content
