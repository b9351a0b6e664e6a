/*
 * Builds the start-up scene: the process-wide caches and registers, the intro video, the services
 * and a small canvas with two hidden message panels. BuildIntroScene creates the helper services
 * first and then hands them to IntroService, which holds the references to the video, the loader
 * and both panels. The panels' buttons call back into that service, to retry or to update.
 * RegisterIntroTemplates supplies the event system template that the service refers to by key, so
 * it has to run before the service uses that key.
 */
#include "content/scenes/IntroScene.hpp"

#include "content/localization/RegisterLocalization.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Templates.hpp"
#include "engine/media/VideoPlayer.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/AnalyticsSdkService.hpp"
#include "framework/GoogleCheckUpdateService.hpp"
#include "framework/IntroService.hpp"
#include "framework/LanguageSetterService.hpp"
#include "framework/NotificationPanels.hpp"
#include "framework/ResourcesCache.hpp"
#include "framework/SceneLoader.hpp"
#include "framework/ServerErrorRegister.hpp"
#include "framework/SocialSdkService.hpp"
#include "framework/SpriteHttpCache.hpp"
#include "framework/ZentrikVersion.hpp"
#include "heroes/ItemNames.hpp"

namespace content {

using engine::GameObject;

namespace {

// A panel under the canvas, inactive, with a message and one button wired to `press` on the intro service.
GameObject& Panel(GameObject& canvas, const char* name, const char* message, const char* buttonName,
                  const char* buttonText, zk::IntroService& intro, void (zk::IntroService::*press)()) {
    GameObject& panel = GameObject::Create(name, &canvas);
    GameObject::Create("Message", &panel).AddComponent<engine::Text>(message);
    GameObject& buttonObject = GameObject::Create(buttonName, &panel);
    auto& button = buttonObject.AddComponent<engine::Button>();
    GameObject::Create("Label", &buttonObject).AddComponent<engine::Text>(buttonText);
    // Taking a member function pointer lets one builder serve both panels: Retry for the offline
    // one and ReUpdate for the update one. The Ref ties the press to the service without owning
    // it.
    button.OnClick().AddPersistent(engine::Ref<zk::IntroService>(&intro), press);
    panel.SetActive(false);
    return panel;
}

}  // namespace

void RegisterIntroTemplates(engine::Templates& templates) {
    // The builder adds a single EventSystem to the root it is given. Nothing is created at
    // registration; IntroService receives just the key, through m_EventSystemTemplate.
    templates.Register(kIntroEventSystemTemplate, [](GameObject& root) { root.AddComponent<engine::EventSystem>(); });
}

void BuildIntroScene(engine::Scene& scene) {
    // The process-wide components: each moves to the persistent scene when it wakes.
    GameObject& caches = scene.CreateGameObject("Caches");
    caches.AddComponent<zk::AddressablesCache>();
    caches.AddComponent<zk::ResourcesCache>();
    caches.AddComponent<zk::SpriteHttpCache>();
    scene.CreateGameObject("ServerErrorRegister").AddComponent<zk::ServerErrorRegister>();
    zk::NotificationPanels::CreatePresenter(scene);
    scene.CreateGameObject("ItemNames").AddComponent<zk::Zentrik::ItemNames>();

    auto& video = scene.CreateGameObject("IntroVideo").AddComponent<engine::VideoPlayer>();
    // The clip must not start by itself when the scene wakes; the player is handed to
    // IntroService, which is left to start it.
    video.SetPlayOnAwake(false);
    video.SetClip({kIntroClipId, kIntroClipLength});

    GameObject& services = scene.CreateGameObject("Services");
    auto& language = services.AddComponent<zk::LanguageSetterService>();
    language.m_FallbackLocale = FallbackLocale();
    auto& update = services.AddComponent<zk::GoogleCheckUpdateService>();
    auto& analytics = services.AddComponent<zk::AnalyticsSdkService>();
    auto& social = services.AddComponent<zk::SocialSdkService>();
    auto& loader = services.AddComponent<zk::SceneLoader>();
    // Added after the services it points to, so that each field below can be filled directly from
    // an existing component.
    auto& intro = services.AddComponent<zk::IntroService>();
    intro.m_LanguageSetterService = &language;
    intro.m_CheckUpdateService = &update;
    intro.m_VideoPlayer = &video;
    intro.m_AnalyticsSdkService = &analytics;
    intro.m_SocialSdkService = &social;
    intro.m_SceneLoader = &loader;
    // Holds the template's key and not an object, so this scene starts with no active event
    // system; the only one created here sits under the hidden offline panel.
    intro.m_EventSystemTemplate = {kIntroEventSystemTemplate};

    GameObject& canvas = scene.CreateGameObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    GameObject::Create("Title", &canvas).AddComponent<engine::Text>("Zentrik").SetFontSize(48);
    GameObject& version = GameObject::Create("Version", &canvas);
    // The right side of an assignment is evaluated first since C++17, so the Text is added before
    // the ZentrikVersion that points to it, on the same object.
    version.AddComponent<zk::ZentrikVersion>().m_VersionText = &version.AddComponent<engine::Text>();

    // Offline, the retry button needs an event system: the panel carries its own.
    GameObject& offline =
        Panel(canvas, "NoInternet", "No internet connection", "Retry", "Retry", intro, &zk::IntroService::Retry);
    // As a child of the panel it is active just while the panel is shown, so it does not compete
    // with the one from the template the rest of the time.
    GameObject::Create("EventSystem", &offline).AddComponent<engine::EventSystem>();
    intro.m_NoInternetText = &offline;
    // Like the offline panel, it is returned hidden and handed to the service. Its button calls
    // ReUpdate, and nothing here gives the player a way to close it.
    intro.m_NeedUpdateModal = &Panel(canvas, "NeedUpdate", "A new version is required to play", "Update", "Update",
                                     intro, &zk::IntroService::ReUpdate);
}

}  // namespace content
