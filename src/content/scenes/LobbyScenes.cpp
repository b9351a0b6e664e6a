/*
 * Builds the lobby scene and the two plain notice scenes. The lobby puts its REST client, session
 * renewal, injector and sign-out on one services object, and the shell, built next, looks these up
 * there instead of receiving them one by one. The language screen comes last, as a hidden panel
 * over the same canvas.
 */
#include "content/scenes/LobbyScenes.hpp"

#include "backend/APIRequest.hpp"
#include "backend/AuthenticationRepository.hpp"
#include "backend/InvalidSessionHandler.hpp"
#include "backend/LogoutService.hpp"
#include "backend/WSClient.hpp"
#include "content/localization/RegisterLocalization.hpp"
#include "content/scenes/LobbyShell.hpp"
#include "content/scenes/MatchMaps.hpp"
#include "content/scenes/SceneParts.hpp"
#include "content/scenes/TeamScreen.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/LanguageController.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"

namespace content {

using engine::GameObject;
using namespace parts;

namespace {

// The locale is captured by value, so the button keeps its own copy after the builder returns,
// while the controller is held through a Ref that is tested at the click.
void LanguageButton(GameObject& screen, const char* name, const engine::Locale& locale,
                    zk::LanguageController& controller) {
    engine::Button& button = Button(screen, name, locale.name.c_str());
    engine::Ref<zk::LanguageController> target(&controller);
    button.OnClick().AddPersistent(engine::Ref<engine::Object>(&controller), [target, locale] {
        if (target) target->SelectLanguage(locale);
    });
}

// A scene that only says where the player is.
void BuildNotice(engine::Scene& scene, const char* title, const char* message) {
    scene.CreateGameObject("Main Camera");
    GameObject& canvas = Screen(scene);
    Label(canvas, "Title", title).SetFontSize(48);
    Label(canvas, "Message", message);
}

}  // namespace

void BuildMainScene(engine::Scene& scene) {
    scene.CreateGameObject("Main Camera");
    GameObject& services = scene.CreateGameObject("Services");
    zk::SceneLoader& loader = AddSceneLoader(scene, services);
    // Its own object: the first one survives scene changes, a later one destroys its object.
    scene.CreateGameObject("InvalidSessionHandler").AddComponent<zk::InvalidSessionHandler>();
    services.AddComponent<zk::WSClientEnablerService>();
    auto& request = services.AddComponent<zk::APIRequest>();
    auto& accounts = services.AddComponent<zk::APIAuthenticationRepository>();
    accounts._request = &request;
    auto& refresher = services.AddComponent<zk::SessionRefresher>();
    refresher.m_AuthenticationRepository = &accounts;
    auto& injector = services.AddComponent<zk::DependencyInjector>();
    // Sets the list from scratch, so it must stay before BuildLobbyShell, whose screens append
    // their use cases; placed after it, this line would drop them.
    injector.m_Injections = {&refresher};
    auto& logout = services.AddComponent<zk::LogoutService>();
    // Needed before the shell is built, because the shell passes this loader on to the profile
    // screen.
    logout.m_SceneLoader = &loader;

    GameObject& canvas = Screen(scene);
    Label(canvas, "Title", "Zentrik").SetFontSize(48);
    Label(canvas, "Lobby", "Lobby");
    // Finds the injector and the REST client on the services object, so both have to be there
    // already. Without the injector the shell leaves out most of its screens.
    BuildLobbyShell(scene, services, canvas, logout);
    AddMatchEntry(scene, canvas, loader);
    BuildTeamPanel(scene, canvas, services);
    OnClick(Button(canvas, "SignOut", "Sign out"), logout, &zk::LogoutService::Execute);
    OnClick(Button(canvas, "Quit", "Quit"), logout, &zk::LogoutService::Quit);

    // Starts hidden. Its controller gets the loader and the back object before the language
    // buttons that call it are made.
    GameObject& screen = Panel(canvas, "LanguageScreen", false);
    auto& language = screen.AddComponent<zk::LanguageController>();
    language.m_SceneLoader = &loader;
    language.m_Back = &GameObject::Create("Back", &screen);
    LanguageButton(screen, "English", EnglishLocale(), language);
    LanguageButton(screen, "Espanol", SpanishLocale(), language);
    engine::Button& back = language.m_Back->AddComponent<engine::Button>();
    Label(*language.m_Back, "Label", "Back");
    // The panel goes in the hide position here and in the show position on the next line, so Back
    // closes the screen that Language opens.
    Switches(back, nullptr, &screen);
    Switches(Button(canvas, "Language", "Language"), &screen, nullptr);
}

// Has no services and no way onward of its own: a camera, a canvas and two labels.
void BuildTeaserScene(engine::Scene& scene) {
    BuildNotice(scene, "Teaser", "This account owns no heroes yet: the teaser and the starter box come next.");
}

void BuildHerosScene(engine::Scene& scene) {
    BuildNotice(scene, "Heroes", "This account has no loadout selected yet: the hero selection comes next.");
}

}  // namespace content
