/*
 * Builds the scene that takes the player from sign-in to the lobby. It stacks repositories on one
 * REST client, finders on the repositories and an injector over the finders, then builds the bar,
 * the download question, the retry control and the tips. One component per loading step follows,
 * and LoadingService receives them all together with the widgets they report to. The buttons are
 * bound last because their targets are methods of that service.
 */
#include "content/scenes/LoadingScene.hpp"

#include <memory>

#include "backend/APIRequest.hpp"
#include "backend/DownloadAddressablesService.hpp"
#include "backend/GoogleAdsLoaderService.hpp"
#include "backend/LoadingScreen.hpp"
#include "backend/LoadingService.hpp"
#include "backend/LoadingSteps.hpp"
#include "backend/MultiplayerAuthenticatorService.hpp"
#include "backend/WSClient.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "content/Catalogue.hpp"
#include "content/GameModes.hpp"
#include "content/localization/RegisterLocalization.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/AnimatorController.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/LanguageSetterService.hpp"
#include "heroes/GameModesDataContainer.hpp"
#include "heroes/HeroesRepository.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/BattlePassRepository.hpp"

namespace content {

using engine::GameObject;
using namespace parts;

namespace {

// Seconds each tip of the slideshow shows.
constexpr float kTipSeconds = 4.0f;
// The slideshow loops over this array, so an added tip gets a slide without further changes; the
// slide names follow the order here.
constexpr const char* kTips[] = {
    "Tip: pick a loadout of one hero and three weapons before you play.",
    "Tip: the battle pass gives a prize at every step.",
    "Tip: team up with friends and start a match together.",
};

// Built on the first call and shared by all slides: the static initializer runs once and later
// calls return the same const controller. The event's delay equals the state's length, so Execute
// falls due when the clip reaches 4 seconds, at its end. Change kTipSeconds and both move
// together.
std::shared_ptr<const engine::AnimatorController> TipController() {
    static const auto controller = [] {
        auto tip = std::make_shared<engine::AnimatorController>();
        tip->AddState({.name = "Show", .length = kTipSeconds});
        tip->AddClipEvent({.state = "Show", .delay = kTipSeconds, .method = "Execute"});
        return std::shared_ptr<const engine::AnimatorController>(std::move(tip));
    }();
    return controller;
}

// Each slide carries its own text, listener and animator and starts hidden. The animator's clip
// event is called Execute, the same name under which the slide registers its message, and that is
// how the end of a clip reaches the listener. The two strings must stay equal, or the event finds
// no handler.
void AddSlideshow(GameObject& canvas) {
    GameObject& tips = GameObject::Create("Tips", &canvas);
    auto& slideshow = tips.AddComponent<zk::DiaposController>();
    int number = 0;
    for (const char* text : kTips) {
        // The number is raised before use, so the names run from Tip1 to Tip3, as in the scene
        // tree of the header.
        const std::string name = "Tip" + std::to_string(++number);
        GameObject& slide = Panel(tips, name.c_str(), false);
        slide.AddComponent<engine::Text>(text);
        auto& listener = slide.AddComponent<zk::DiaposListener>();
        engine::Ref<zk::DiaposListener> ref(&listener);
        listener.RegisterMessage("Execute", [ref] {
            if (ref) ref->Execute();
        });
        slide.AddComponent<engine::Animator>().SetController(TipController());
        slideshow.m_Diapos.emplace_back(&slide);
    }
}

}  // namespace

void BuildLoadingScene(engine::Scene& scene) {
    scene.CreateGameObject("Main Camera");
    GameObject& services = scene.CreateGameObject("Services");
    zk::SceneLoader& loader = AddSceneLoader(scene, services);

    auto& request = services.AddComponent<zk::APIRequest>();
    auto& profiles = services.AddComponent<zk::APIProfileRepository>();
    profiles._request = &request;
    auto& heroes = services.AddComponent<zk::Zentrik::APIHeroesRepository>();
    heroes.m_APIRequest = &request;
    auto& battlePass = services.AddComponent<zk::Zentrik::APIBattlePassRepository>();
    battlePass._request = &request;
    auto& profileFinder = services.AddComponent<zk::ProfileFinder>();
    profileFinder.m_ProfileRepository = &profiles;
    auto& heroesFinder = services.AddComponent<zk::Zentrik::HeroesFinder>();
    heroesFinder.m_HeroesRepository = &heroes;
    auto& armyFinder = services.AddComponent<zk::Zentrik::SelectedHeroesFinder>();
    armyFinder.m_HeroesRepository = &heroes;
    auto& staticData = services.AddComponent<zk::Zentrik::StaticDataNetworkLoader>();
    staticData.m_APIBattlePassRepository = &battlePass;
    auto& injector = services.AddComponent<zk::DependencyInjector>();
    // This assignment replaces the whole list, so a use case for a later step has to be named here
    // or appended afterwards. The steps below get this injector and no direct pointer to a finder.
    injector.m_Injections = {&profileFinder, &heroesFinder, &armyFinder, &staticData};

    GameObject& canvas = Screen(scene);
    Label(canvas, "Title", "Zentrik").SetFontSize(48);
    GameObject& barObject = GameObject::Create("Bar", &canvas);
    auto& bar = barObject.AddComponent<zk::LoadingBarController>();
    auto& slider = barObject.AddComponent<engine::Slider>();
    // The bar shows progress; the player must not be able to drag it.
    slider.SetInteractable(false);
    bar.m_LoadingSlider = &slider;
    bar.m_Percentage = &Label(barObject, "Percentage", "0%");
    bar.m_HelperText = &Label(barObject, "Helper", "");
    auto& fill = GameObject::Create("Fill", &barObject).AddComponent<engine::Image>();

    GameObject& question = Panel(canvas, "Question", false);
    Label(question, "Message", "Download the game's content over mobile data?");
    auto& modal = question.AddComponent<zk::DownloadModalController>();
    modal.m_AmountText = &Label(question, "Amount", "");
    // The panel is itself the button, so showing or hiding it switches the whole control. Its
    // click is bound at the end of the function, once LoadingService exists.
    GameObject& retry = Panel(canvas, "RetryDownload", false);
    auto& retryButton = retry.AddComponent<engine::Button>();
    Label(retry, "Label", "Retry download");
    AddSlideshow(canvas);

    auto& language = services.AddComponent<zk::LanguageSetterService>();
    language.m_FallbackLocale = FallbackLocale();
    auto& download = services.AddComponent<zk::DownloadAddressablesService>();
    // One list fills both fields, so the size is asked for the same labels that are downloaded. A
    // label added to one and not the other would make the announced amount differ from the
    // download.
    download.m_LabelNames = download.m_SizeLabelNames = {kDefaultLabel, kScenesLabel, kMapsLabel};
    auto& rooms = services.AddComponent<zk::MultiplayerAuthenticatorService>();
    rooms.m_LoadingBarController = &bar;
    rooms.m_FallackRegion = zk::ZentrikEnvironment::roomServiceFallback();
    auto& profileStep = services.AddComponent<zk::ProfileLoaderService>();
    profileStep.m_DependencyInjector = &injector;
    profileStep.m_LoadingBarController = &bar;
    auto& gameModeStep = services.AddComponent<zk::GameModeLoaderService>();
    GameObject& modes = GameObject::Create("GameModes", &services);
    const zk::GameModesDataContainer& catalogue = AddGameModes(modes);
    // The defaults are the first category and the first mode inside it. With an empty catalogue
    // both stay unset, and with an empty first category just the category is set; calling front on
    // an empty list would be undefined behaviour.
    if (!catalogue.m_CategoryModeData.empty()) {
        gameModeStep.m_CategoryModeDataStored = catalogue.m_CategoryModeData.front();
        if (!gameModeStep.m_CategoryModeDataStored->m_GameModeDatas.empty())
            gameModeStep.m_GameModeDataStored = gameModeStep.m_CategoryModeDataStored->m_GameModeDatas.front();
    }
    auto& heroesStep = services.AddComponent<zk::HeroesLoaderService>();
    heroesStep.m_DependencyInjector = &injector;
    heroesStep.m_LoadingBarController = &bar;
    auto& armyStep = services.AddComponent<zk::ArmyLoaderService>();
    armyStep.m_DependencyInjector = &injector;
    armyStep.m_LoadingBarController = &bar;
    auto& ads = services.AddComponent<zk::GoogleAdsLoaderService>();
    // The process-wide WebSocket client: the first one stays, later ones go.
    auto& channel = scene.CreateGameObject("WSClient").AddComponent<zk::WSClient>();

    // Gathers the pieces built above. The steps and the service share one bar, so progress from
    // each of them lands on the same slider and texts.
    auto& loading = services.AddComponent<zk::LoadingService>();
    loading.m_DependencyInjector = &injector;
    loading.m_DownloadAddressableService = &download;
    loading.m_MultiplayerAuthenticator = &rooms;
    loading.m_ProfileLoaderService = &profileStep;
    loading.m_GameModeLoaderService = &gameModeStep;
    loading.m_HeroesLoaderService = &heroesStep;
    loading.m_ArmyLoaderService = &armyStep;
    loading.m_GoogleAdsLoaderService = &ads;
    loading.m_LanguageSetterService = &language;
    loading.m_WebSocket = &channel;
    loading.m_SceneLoader = &loader;
    loading.m_LoadingBarController = &bar;
    loading.m_SliderFillImage = &fill;
    loading.m_LoadingSprite = kLoadingBarLoadingSprite;
    loading.m_DownloadingSprite = kLoadingBarDownloadingSprite;
    loading.m_DownloadErrorSprite = kLoadingBarErrorSprite;
    loading.m_AcceptDownloadModal = &modal;
    // The object is handed over for showing and hiding; the click on it is bound separately below.
    loading.m_RetryDownloadButton = &retry;
    OnClick(retryButton, loading, &zk::LoadingService::RetryDownload);
    OnClick(Button(question, "Accept", "Download"), loading, &zk::LoadingService::AcceptDownload);
    OnClick(Button(question, "Cancel", "Quit"), loading, &zk::LoadingService::CancelDownload);
}

}  // namespace content
