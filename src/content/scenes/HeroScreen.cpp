/*
 * Builds the hero tab as a tree of widgets plus one "HeroLogic" object whose services work on
 * them. BuildHeroScreen registers the card and group templates, adds the hero use cases to the
 * injector, and then creates the loadout slots, grid, skin chooser, figure and buttons. The
 * services reach the use cases through the shared injector and the widgets through the pointers
 * set here. The whole tree hangs under an inactive panel that is activated as the last step, when
 * the wiring is complete.
 */
#include "content/scenes/HeroScreen.hpp"

#include <string>

#include "backend/APIRequest.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/Engine.hpp"
#include "engine/Templates.hpp"
#include "heroes/HeroesRepository.hpp"
#include "heroes/display/HeroStats.hpp"
#include "heroes/screen/HeroScreenServices.hpp"
#include "heroes/screen/HeroScreenWidgets.hpp"

namespace content {

using engine::GameObject;
using namespace parts;
using zk::Zentrik::HeroArmySlot;

namespace {

// Registration and Placed both go through these keys, so the two sides have to use the same
// constants.
constexpr const char* kCardTemplate = "HeroCard";
constexpr const char* kGroupTemplate = "HeroRarityGroup";
// The order matters: BuildGroup creates its labels in it, and the filter lists the names after
// "All". "Epic" is therefore label 3 but filter option 4. The background names in BuildCard run in
// the same order, so a new rarity has to be added in both places.
constexpr const char* kRarityNames[] = {"Common", "Low Rare", "Rare", "Epic", "Legendary", "Mythic"};

// Places an inactive copy of a registered template under `parent`, to serve as a prototype for the
// widget that holds it. The key must already be registered, because the result is dereferenced at
// once.
GameObject& Placed(const char* key, GameObject& parent) {
    engine::InstantiateOptions options;
    options.parent = &parent;
    options.active = false;
    return *engine::Engine::Current().GetTemplates().Instantiate(key, options);
}

// Fills one hero card. The crypto, selected and new marks start hidden, and the background,
// picture and energy parts each have a controller of their own that the card points to.
void BuildCard(GameObject& root) {
    auto& card = root.AddComponent<zk::HeroCardController>();
    card.m_Name = &Label(root, "Name", "");
    card.m_Global = &Label(root, "Global", "");
    card.m_CryptoIndicator = &Panel(root, "Crypto", false);
    card.m_SelectedOverlay = &Panel(root, "Selected", false);
    card.m_Unseen = &Panel(root, "New", false);
    GameObject& background = GameObject::Create("Background", &root);
    auto& rarity = background.AddComponent<zk::HeroCardBackgroundController>();
    rarity.m_Background = &background.AddComponent<engine::Image>();
    // One background per entry of kRarityNames, in the same order: index 0 is common and index 5
    // is mythic.
    rarity.m_Backgrounds = {"card_common", "card_low_rare", "card_rare", "card_epic", "card_legendary", "card_mythic"};
    card.m_HeroCardBackgroundController = &rarity;
    GameObject& picture = GameObject::Create("Picture", &root);
    auto& image = picture.AddComponent<zk::HeroCardImageController>();
    image.m_CharacterImage = &GameObject::Create("Character", &picture).AddComponent<engine::Image>();
    image.m_WeaponImage = &GameObject::Create("Weapon", &picture).AddComponent<engine::Image>();
    card.m_HeroCardImageController = &image;
    // Shown only for NFT heroes (the bar activates itself).
    GameObject& energy = Panel(root, "Energy", false);
    auto& usage = energy.AddComponent<zk::HeroCardUsageController>();
    usage.m_SliderUsages = &energy.AddComponent<engine::Slider>();
    usage.m_TextUsages = &Label(energy, "Count", "");
    card.m_HeroCardUsageController = &usage;
    card.m_Button = &Button(root, "Pick", "Choose");
    OnClick(*card.m_Button, card, &zk::HeroCardController::Select);
    root.SetActive(false);
}

// Fills one rarity section of the grid: a hidden heading for each rarity, and the card prototype
// for the heroes under it.
void BuildGroup(GameObject& root) {
    auto& group = root.AddComponent<zk::HeroRarityGroupController>();
    for (const char* name : kRarityNames) {
        // All the headings share the object name "Label", so they are told apart by their position
        // in m_RarityLabels, not by a search by name.
        GameObject& label = Panel(root, "Label", false);
        Label(label, "Text", name);
        group.m_RarityLabels.emplace_back(&label);
    }
    // Building a group places a card, so the card template has to be registered before the first
    // group is instantiated.
    group.m_HeroCard = &Placed(kCardTemplate, root);
    root.SetActive(false);
}

// The templates belong to the engine and not to the scene, so the keys may still be there when the
// screen is built again; the checks keep each key from being registered twice.
void RegisterTemplates() {
    engine::Templates& templates = engine::Engine::Current().GetTemplates();
    if (!templates.IsRegistered(kCardTemplate)) templates.Register(kCardTemplate, BuildCard);
    if (!templates.IsRegistered(kGroupTemplate)) templates.Register(kGroupTemplate, BuildGroup);
}

// Builds one loadout slot. `name` is both the object's name and the button's caption, while `slot`
// tells the widget which place in the army it stands for.
zk::HeroArmySlotController& AddSlot(GameObject& army, const char* name, HeroArmySlot slot) {
    engine::Button& button = Button(army, name, name);
    GameObject& object = button.GetGameObject();
    auto& widget = object.AddComponent<zk::HeroArmySlotController>();
    widget.m_HeroArmySlot = slot;
    widget.m_Name = &Label(object, "Name", "");
    widget.m_Rarity = &Label(object, "Rarity", "");
    widget.m_HeroImage = &GameObject::Create("Picture", &object).AddComponent<engine::Image>();
    widget.m_BackgroundImage = &object.AddComponent<engine::Image>();
    // The channels run from 0 to 1, so this is roughly 74, 171, 247 on a 0 to 255 scale: a light
    // blue, fully opaque.
    widget.m_SelectedColor = {0.29f, 0.67f, 0.97f, 1.0f};
    OnClick(button, widget, &zk::HeroArmySlotController::Select);
    return widget;
}

zk::HeroStats& AddStats(GameObject& page) {
    GameObject& panel = Panel(page, "Stats", false);
    auto& stats = panel.AddComponent<zk::HeroStats>();
    stats.m_HeroName = &Label(panel, "Name", "");
    stats.m_StatGlobalValue = &Label(panel, "Global", "");
    stats.m_StatGobalSlider = &GameObject::Create("GlobalBar", &panel).AddComponent<engine::Slider>();
    // The number of rows follows the size of m_StatWidgets, so a longer array needs no change
    // here. Object names count from one: index 0 becomes "Stat1".
    for (std::size_t i = 0; i < stats.m_StatWidgets.size(); ++i) {
        GameObject& row = GameObject::Create("Stat" + std::to_string(i + 1), &panel);
        stats.m_StatWidgets[i].m_Text = &Label(row, "Name", "");
        stats.m_StatWidgets[i].m_Value = &Label(row, "Value", "");
        stats.m_StatWidgets[i].m_Slider = &row.AddComponent<engine::Slider>();
    }
    return stats;
}

void AddUseCases(GameObject& services, zk::DependencyInjector& injector) {
    GameObject& cases = GameObject::Create("HeroUseCases", &services);
    auto& heroes = cases.AddComponent<zk::Zentrik::APIHeroesRepository>();
    // The request is read from `services` once, here, so it must be on that object before the
    // screen is built.
    heroes.m_APIRequest = services.GetComponent<zk::APIRequest>();
    // A generic lambda, because the use cases are different types that share no base here; it
    // needs just an m_HeroesRepository field. All of them work over the one repository, and the
    // injector stores pointers to components owned by the "HeroUseCases" object.
    auto add = [&](auto& useCase) {
        useCase.m_HeroesRepository = &heroes;
        injector.m_Injections.emplace_back(&useCase);
    };
    add(cases.AddComponent<zk::Zentrik::HeroesFinder>());
    add(cases.AddComponent<zk::Zentrik::HeroesSelecter>());
    add(cases.AddComponent<zk::Zentrik::SkinsFinder>());
    add(cases.AddComponent<zk::Zentrik::HeroCharger>());
    add(cases.AddComponent<zk::Zentrik::HeroesSeer>());
}

}  // namespace

// The templates come first because the grid places a group, and with it a card, further down.
void BuildHeroScreen(GameObject& page, GameObject& services, zk::DependencyInjector& injector) {
    RegisterTemplates();
    AddUseCases(services, injector);

    // Everything waits, inactive, until every field is set.
    GameObject& screen = Panel(page, "HeroScreen", false);
    GameObject& armyObject = GameObject::Create("Army", &screen);
    auto& army = armyObject.AddComponent<zk::HeroArmyController>();
    army.m_CharacterHeroArmySlotController = &AddSlot(armyObject, "Character", HeroArmySlot::CHARACTER);
    army.m_PrimaryHeroArmySlotController = &AddSlot(armyObject, "Primary", HeroArmySlot::PRIMARY);
    army.m_SecondaryHeroArmySlotController = &AddSlot(armyObject, "Secondary", HeroArmySlot::SECONDARY);
    army.m_ComplementHeroArmySlotController = &AddSlot(armyObject, "Complement", HeroArmySlot::COMPLEMENT);

    GameObject& gridObject = GameObject::Create("Grid", &screen);
    auto& grid = gridObject.AddComponent<zk::HeroGridController>();
    auto& filter = GameObject::Create("Filter", &screen).AddComponent<engine::Dropdown>();
    // "All" takes index 0, so a rarity's option index is its position in kRarityNames plus one:
    // "Common" is 1 and "Mythic" is 6.
    std::vector<engine::DropdownOption> options{{"All", ""}};
    for (const char* name : kRarityNames) options.push_back({name, ""});
    filter.SetOptions(std::move(options));
    grid.m_RarityFilter = &filter;
    grid.m_HeroRarityGroup = &Placed(kGroupTemplate, gridObject);

    GameObject& skinObject = GameObject::Create("Skins", &screen);
    auto& chooser = skinObject.AddComponent<zk::HeroSkinController>();
    engine::Button& nextSkin = Button(skinObject, "NextSkin", "Next skin");
    chooser.m_SelectSkinButton = &nextSkin.GetGameObject();
    OnClick(nextSkin, chooser, &zk::HeroSkinController::Next);

    GameObject& figure = GameObject::Create("Figure", &screen);
    // The services share this object but find each other through the explicit pointers set below,
    // so each one is created before the service that refers to it.
    GameObject& logic = GameObject::Create("HeroLogic", &screen);
    auto& skins = logic.AddComponent<zk::HeroSkinService>();
    skins.m_DependencyInjector = &injector;
    skins.m_HeroSkinController = &chooser;

    engine::Button& save = Button(screen, "Save", "Save loadout");
    auto& updater = logic.AddComponent<zk::HeroArmyUpdater>();
    updater.m_DependencyInjector = &injector;
    updater.m_Button = &save;
    updater.m_UnsavedMark = &Panel(screen, "Unsaved", false);
    Label(*updater.m_UnsavedMark, "Text", "Unsaved changes");
    OnClick(save, updater, &zk::HeroArmyUpdater::Save);

    engine::Button& charge = Button(screen, "Charge", "Recharge energy");
    GameObject& chargeButton = charge.GetGameObject();
    // Hidden from the start. The charger and HeroService both receive this same object, so a
    // change to it has to suit both.
    chargeButton.SetActive(false);
    GameObject& animation = Panel(screen, "Recharged", false);
    Label(animation, "Text", "Energy recharged");
    // The controller sits on the hidden panel itself, so it does not wake until that panel is
    // activated.
    animation.AddComponent<zk::HeroUsageAnimationController>();
    auto& charger = logic.AddComponent<zk::HeroChargerService>();
    charger.m_DependencyInjector = &injector;
    charger.m_EnergyAnimation = &animation;
    charger.m_ChargeButton = &chargeButton;
    OnClick(charge, charger, &zk::HeroChargerService::Execute);

    auto& service = logic.AddComponent<zk::HeroService>();
    service.m_HeroGridController = &grid;
    service.m_HeroArmyController = &army;
    service.m_HeroStats = &AddStats(screen);
    // The same transform serves as parent and as position, so moving "Figure" moves both.
    service.m_Parent = &figure.GetTransform();
    service.m_Position = &figure.GetTransform();
    service.m_ChargeEnergy = &chargeButton;
    service.m_HeroSkinService = &skins;
    service.m_DependencyInjector = &injector;
    logic.AddComponent<zk::HeroRefresherService>().m_DependencyInjector = &injector;
    auto& loader = logic.AddComponent<zk::HeroLoaderService>();
    // The list is typed on the base Controller, hence the explicit Ref around the army controller,
    // its single entry.
    loader.m_ControllersToAwait = {engine::Ref<zk::Controller>(&army)};
    // Must stay last: activation lets the components wake, and any field set after it could be
    // missed by their start-up code.
    screen.SetActive(true);
}

}  // namespace content
