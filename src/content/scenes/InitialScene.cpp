/*
 * Builds the first-run scene, where the player picks a language and then a server region.
 * BuildInitialScene puts the services on one object and the three panels, language, searching and
 * regions, under the canvas, with the language panel shown first. "Continue" starts the automatic
 * region choice and "ChooseServer" opens the manual list; both choices end in
 * InitialService::FinishInitial and are given the same next scene. Both region services reach the
 * region finder through one injector, so it is filled before they are wired.
 */
#include "content/scenes/InitialScene.hpp"

#include "backend/APIRequest.hpp"
#include "backend/RegionChoice.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "content/localization/RegisterLocalization.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/GameObject.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/Templates.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/LanguageController.hpp"
#include "framework/LanguageFlagController.hpp"
#include "framework/LanguageSetterService.hpp"
#include "framework/SelectLanguageInitialService.hpp"
#include "lobby/firstrun/InitialService.hpp"
#include "profile/ProfileRepository.hpp"

namespace content {

using engine::GameObject;
using namespace parts;

namespace {

// Used by the automatic and the manual region choice. The "Back" button goes by a separate
// constant, zk::LanguageController::kNextScene, so a change here does not affect it.
constexpr const char* kNextScene = "Auth";

// Makes one language button, captioned with the locale's own name while `name` is just the
// object's name. The flag is returned so that the caller can put it in the service's list.
zk::LanguageFlagController& Flag(GameObject& panel, const char* name, const engine::Locale& locale,
                                 zk::SelectLanguageInitialService& languages) {
    engine::Button& button = Button(panel, name, locale.name.c_str());
    GameObject& object = button.GetGameObject();
    auto& flag = object.AddComponent<zk::LanguageFlagController>();
    flag.m_Locale = locale;
    GameObject& check = GameObject::Create("Check", &object);
    check.AddComponent<engine::Text>("selected");
    flag.m_IconCheck = &check;
    engine::Ref<zk::SelectLanguageInitialService> service(&languages);
    engine::Ref<zk::LanguageFlagController> picked(&flag);
    // The press passes the flag itself, not its locale, so m_Locale has to be set on it. The
    // service is held by a Ref and tested, so a press after it is gone does nothing.
    button.OnClick().AddPersistent(engine::Ref<engine::Object>(&languages), [service, picked] {
        if (service) service->SelectLanguage(picked.Get());
    });
    return flag;
}

// One region of the manual list: a template, so that the list can copy the slot placed in it once per region.
void BuildRegionSlot(GameObject& slot) {
    auto& button = slot.AddComponent<engine::Button>();
    auto& controller = slot.AddComponent<zk::RegionSlotController>();
    controller.m_RegionImage = &GameObject::Create("Flag", &slot).AddComponent<engine::Image>();
    controller.m_RegionName = &Label(slot, "Key", "");
    controller.m_PingText = &Label(slot, "Ping", "");
    OnClick(button, controller, &zk::RegionSlotController::Select);
}

// The region list of the manual choice: its own panel, fetched when the panel first shows.
GameObject& AddRegionList(GameObject& canvas, zk::DependencyInjector& injector, zk::SceneLoader& loader,
                          zk::InitialService& initial) {
    GameObject& regions = Panel(canvas, "Regions", false);
    Label(regions, "Prompt", "Choose a server");
    auto& list = regions.AddComponent<zk::RegionListController>();
    engine::InstantiateOptions placed;
    placed.parent = &regions;
    placed.worldSpace = false;
    placed.active = false;
    // Built straight from the function, with no registered key. The slot is placed relative to the
    // panel and stays inactive, so the prototype itself does not appear as a region in the list.
    list.m_RegionSlot = engine::Templates::InstantiateFrom("Slot", BuildRegionSlot, placed);

    auto& select = regions.AddComponent<zk::SelectRegionService>();
    select.m_DependencyInjector = &injector;
    select.m_RegionListController = &list;
    select.m_SceneLoader = &loader;
    select.m_SceneLoadedAfterSelectedRegion = kNextScene;
    // The automatic selecter raises the same method, so whatever ends the first run belongs in
    // FinishInitial and not in one of the two paths.
    select.m_OnSelectEvent.AddPersistent(&initial, &zk::InitialService::FinishInitial);
    return regions;
}

}  // namespace

void BuildInitialScene(engine::Scene& scene) {
    scene.CreateGameObject("Main Camera");
    GameObject& services = scene.CreateGameObject("Services");
    zk::SceneLoader& loader = AddSceneLoader(scene, services);
    auto& request = services.AddComponent<zk::APIRequest>();
    auto& profiles = services.AddComponent<zk::APIProfileRepository>();
    // The calls run in a chain: the finder asks the repository, which sends through this request.
    // Each link needs the one before it.
    profiles._request = &request;
    auto& finder = services.AddComponent<zk::RegionsFinder>();
    finder.m_ProfileRepository = &profiles;
    auto& injector = services.AddComponent<zk::DependencyInjector>();
    // Assigns the whole list, so the finder is the injector's single entry; anything added earlier
    // would be dropped.
    injector.m_Injections = {&finder};
    auto& initial = services.AddComponent<zk::InitialService>();

    auto& automatic = services.AddComponent<zk::AutoRegionSelecterService>();
    automatic.m_DependencyInjector = &injector;
    automatic.m_RegionIpFallback = zk::ZentrikEnvironment::roomServiceFallback();
    automatic.m_SceneLoadedAfterSelectedRegion = kNextScene;
    automatic.m_SceneLoader = &loader;
    automatic.m_OnSelectEvent.AddPersistent(&initial, &zk::InitialService::FinishInitial);

    GameObject& canvas = Screen(scene);
    Label(canvas, "Title", "Zentrik").SetFontSize(48);

    // The first-run road: with no language stored yet, the language screen has no way back (cleared before
    // anything below wakes and stores the first language).
    if (!engine::Preferences::HasKey(zk::kLanguagePreference)) zk::LanguageController::CanBack = false;
    // The one panel that starts active. The other two start hidden and take its place when their
    // button is pressed.
    GameObject& language = Panel(canvas, "Language", true);
    Label(language, "Prompt", "Choose your language");
    auto& screen = language.AddComponent<zk::LanguageController>();
    screen.m_SceneLoader = &loader;
    engine::Button& back = Button(language, "Back", "Back");
    screen.m_Back = &back.GetGameObject();
    // A lambda is used because Load needs the scene name as an argument; the loader is held by a
    // Ref and tested at press time.
    back.OnClick().AddPersistent(engine::Ref<engine::Object>(&loader),
                                 [target = engine::Ref<zk::SceneLoader>(&loader)] {
                                     if (target) target->Load(zk::LanguageController::kNextScene);
                                 });
    auto& languages = language.AddComponent<zk::SelectLanguageInitialService>();
    // Set before the flags are built, as the panel is already active.
    languages.m_FallbackLocale = FallbackLocale();
    // Each Flag call needs the service for its press action, so the service is created first and
    // receives the finished flags here.
    languages.m_Flags = {&Flag(language, "English", EnglishLocale(), languages),
                         &Flag(language, "Espanol", SpanishLocale(), languages)};

    GameObject& searching = Panel(canvas, "Searching", false);
    Label(searching, "Message", "Finding the fastest server...");
    engine::Button& next = Button(language, "Continue", "Continue");
    // "Continue" gets two actions, the panel swap here and the region search below. The button
    // sits on the panel being hidden, but the selecter lives on "Services", so hiding the panel
    // does not deactivate the search.
    Switches(next, &searching, &language);
    OnClick(next, automatic, &zk::AutoRegionSelecterService::SelectRegion);

    GameObject& regions = AddRegionList(canvas, injector, loader, initial);
    engine::Button& choose = Button(language, "ChooseServer", "Choose server");
    // This button just swaps the panels; the choice itself is made later by a press on a region
    // slot.
    Switches(choose, &regions, &language);
}

}  // namespace content
