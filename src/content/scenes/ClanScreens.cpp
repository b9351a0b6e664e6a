/*
 * Builds the clan screen and connects its cards, lists, form and services. Row and option
 * templates are registered first, because the lists and the form instantiate their hidden
 * originals from them. The use cases then join the injector, the visible parts are built, and the
 * services are created last with pointers to those parts. Buttons call a controller on their own
 * card or form, while the services share the current-clan service and the cards they update.
 * Objects whose components need several references are kept inactive until these are set.
 */
#include "content/scenes/ClanScreens.hpp"

#include <memory>
#include <string>

#include "backend/APIRequest.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Templates.hpp"
#include "framework/SpriteTables.hpp"
#include "social/clans/ClanRepository.hpp"
#include "social/clans/ClanScreen.hpp"
#include "social/clans/ClanWidgets.hpp"

namespace content {

using engine::GameObject;
using engine::Ref;
using namespace parts;
namespace clans = zk::Zentrik;

namespace {

// These keys link the registration to the lists and options that ask for a copy, so both sides
// have to use the same constant.
constexpr const char* kClanRowTemplate = "ClanRow";
constexpr const char* kMemberRowTemplate = "ClanMemberRow";
constexpr const char* kIconOptionTemplate = "ClanIconOption";
constexpr const char* kBackgroundOptionTemplate = "ClanBackgroundOption";
// The insignia pictures offered when the scene's tables hold none: ids "1" to "4".
constexpr int kInsignias = 4;

// The scene's table of that kind: among the roots of `near`'s scene, else in the loaded scenes.
template <typename Table>
Table* SceneTable(const GameObject& near) {
    // Roots are searched in order and the first table found wins, so a table in this scene comes
    // before one in another loaded scene. The result is null when neither search finds one.
    if (engine::Scene* scene = near.GetScene())
        for (GameObject* root : scene->RootObjects())
            if (auto* table = root->GetComponentInChildren<Table>(true)) return table;
    return engine::Scenes().FindObjectOfType<Table>(true);
}

// Fills a table only when it exists and is empty, so pictures the scene already has stay, and a
// second call adds nothing. With kind "icon" and i = 1 the sprite gets the path "ui/clans/icon_1"
// and the name "1".
template <typename Table>
void OfferInsignias(Table* table, const char* kind) {
    if (!table || !table->m_Sprites.empty()) return;
    for (int i = 1; i <= kInsignias; ++i) {
        const std::string name = std::to_string(i);
        table->m_Sprites.push_back(
            std::make_shared<engine::Sprite>(engine::Sprite{std::string("ui/clans/") + kind + "_" + name, name}));
    }
}

// T is deduced from both the target and the method, so the two must name the same class. For a
// method inherited from a base class the caller has to write T out, as the option builders do.
template <typename T>
void Calls(engine::Button& button, T& target, void (T::*method)()) {
    button.OnClick().AddPersistent(Ref<T>(&target), method);
}

// Name, level, trophies, members and pictures of a card on `root`.
template <typename Card>
Card& AddCard(GameObject& root) {
    // Any controller with these field names fits, which lets the list row, the own clan, the
    // selected clan, the opened clan and the form's preview share one layout.
    auto& card = root.AddComponent<Card>();
    card.m_ClanName = &Label(root, "Name", "");
    card.m_ClanLevel = &Label(root, "Level", "");
    card.m_ClanTrophiesCounter = &Label(root, "Trophies", "");
    card.m_ClanMembersCounter = &Label(root, "Members", "");
    GameObject& insignia = GameObject::Create("Insignia", &root);
    auto& pictures = insignia.AddComponent<clans::ClanImageController>();
    pictures.m_ClanBackground = &GameObject::Create("Background", &insignia).AddComponent<engine::Image>();
    pictures.m_ClanIcon = &GameObject::Create("Icon", &insignia).AddComponent<engine::Image>();
    // The lookup starts from the card's own scene. Without a table the field stays null, and the
    // card is built all the same.
    pictures.m_IconClanSprites = SceneTable<zk::IconClanSprites>(root);
    pictures.m_BackgroundClanSprites = SceneTable<zk::BackgroundSprites>(root);
    card.m_ClanImageController = &pictures;
    return card;
}

// Kept apart from AddCard because just the opened clan's card and the form's preview show
// requirements.
clans::ClanRequirementController& AddRequirements(GameObject& card) {
    GameObject& object = GameObject::Create("Requirements", &card);
    auto& requirements = object.AddComponent<clans::ClanRequirementController>();
    requirements.m_MinLevel = &Label(object, "MinLevel", "");
    requirements.m_MinTrophies = &Label(object, "MinTrophies", "");
    return requirements;
}

// Template builder for a list row. It runs on an object that already exists, so it renames the
// root and adds to it instead of creating a new one.
void BuildClanRow(GameObject& root) {
    root.SetName("Clan");
    auto& card = AddCard<clans::ClanListItemController>(root);
    Calls(Button(root, "Select", "Select"), card, &clans::ClanListItemController::Select);
}

// Member rows just display a name, level and trophies: they have no button and no insignia.
void BuildMemberRow(GameObject& root) {
    root.SetName("Member");
    auto& row = root.AddComponent<clans::ClanListMemberItemController>();
    row.m_MemberName = &Label(root, "Name", "");
    row.m_MemberLevel = &Label(root, "Level", "");
    row.m_MemberTrophiesCounter = &Label(root, "Trophies", "");
}

// Builds one icon choice of the founding form. The click is bound through the base class, since
// Select belongs to it; leaving T to be deduced would give two different types and not compile.
void BuildIconOption(GameObject& root) {
    root.SetName("Icon");
    auto& option = root.AddComponent<clans::ClanFormCreateIconController>();
    option.m_IconImage = &root.AddComponent<engine::Image>();
    option.m_IconClanSprites = SceneTable<zk::IconClanSprites>(root);
    Calls<clans::ClanFormCreateOptionController>(Button(root, "Pick", "Pick"), option,
                                                 &clans::ClanFormCreateOptionController::Select);
}

// The counterpart of the icon option, with the background picture and table and the same
// base-class binding.
void BuildBackgroundOption(GameObject& root) {
    root.SetName("Background");
    auto& option = root.AddComponent<clans::ClanFormCreateBackgroundController>();
    option.m_BackgroundImage = &root.AddComponent<engine::Image>();
    option.m_BackgroundClanSprites = SceneTable<zk::BackgroundSprites>(root);
    Calls<clans::ClanFormCreateOptionController>(Button(root, "Pick", "Pick"), option,
                                                 &clans::ClanFormCreateOptionController::Select);
}

// Adds the four builders to the engine's registry. The builders are plain functions that hold no
// scene objects, so one registered for an earlier scene still works later: it looks up its tables
// from the object being built.
void RegisterTemplates() {
    engine::Templates& templates = engine::Engine::Current().GetTemplates();
    const std::pair<const char*, void (*)(GameObject&)> builders[] = {
        {kClanRowTemplate, BuildClanRow},
        {kMemberRowTemplate, BuildMemberRow},
        {kIconOptionTemplate, BuildIconOption},
        {kBackgroundOptionTemplate, BuildBackgroundOption}};
    // The registry belongs to the engine and not to this screen, so building the screen again has
    // to skip keys that are already there.
    for (const auto& [key, builder] : builders)
        if (!templates.IsRegistered(key)) templates.Register(key, builder);
}

// The template's hidden original under `parent`: the list's copies join it there.
GameObject& Original(GameObject& parent, const char* key) {
    // The key must be registered by now, as the result is dereferenced without a check. The
    // original is inactive so that it does not show up as a row of its own.
    engine::InstantiateOptions options;
    options.parent = &parent;
    options.active = false;
    return *engine::Engine::Current().GetTemplates().Instantiate(key, options);
}

// A scroll view `name` under `parent` whose rows (copies of `key`) go under its "Content".
template <typename List>
List& AddList(GameObject& parent, const char* name, const char* key) {
    GameObject& object = GameObject::Create(name, &parent);
    // The object is off while its components are added, so the list does not wake before its
    // scroll view and template are set. Switching it on at the end has no visible effect as long
    // as a parent is inactive.
    object.SetActive(false);
    auto& scroll = object.AddComponent<engine::ScrollRect>();
    GameObject& content = GameObject::Create("Content", &object);
    auto& list = object.AddComponent<List>();
    list.m_ScrollRect = &scroll;
    list.m_ItemTemplate = &Original(content, key);
    object.SetActive(true);
    return list;
}

// Creates one repository and lets the six clan use cases share it. The services object must
// already carry the REST client, because it is looked up here once.
void AddUseCases(GameObject& services, zk::DependencyInjector& injector) {
    GameObject& cases = GameObject::Create("ClanUseCases", &services);
    auto& repository = cases.AddComponent<clans::APIClanRepository>();
    repository._request = services.GetComponent<zk::APIRequest>();
    // Works for any use case with an m_Repository field. The repository is set before the use case
    // enters the injector, so nothing can be resolved half wired.
    auto wire = [&]<typename UseCase>(UseCase& useCase) {
        useCase.m_Repository = &repository;
        injector.m_Injections.emplace_back(&useCase);
    };
    wire(cases.AddComponent<clans::ClansFinder>());
    wire(cases.AddComponent<clans::ClanCreator>());
    wire(cases.AddComponent<clans::CurrentClanFinder>());
    wire(cases.AddComponent<clans::ClanEnterer>());
    wire(cases.AddComponent<clans::ClanExiter>());
    wire(cases.AddComponent<clans::ClanMembersFinder>());
}

// The founding form: its inputs, options, preview and buttons. Returns its back button.
engine::Button& AddCreateForm(GameObject& form, clans::ClanCreatedController*& preview) {
    // The caller needs two things from the form: the back button is returned, and the preview card
    // comes out through the reference parameter. Both go to the founding service later.
    auto& name = form.AddComponent<clans::ClanFormCreateNameController>();
    name.m_ClanFormName = &Input(form, "Name");
    auto& requirements = form.AddComponent<clans::ClanFormCreateRequirementsController>();
    // Both requirement fields take whole numbers, unlike the name field above.
    requirements.m_ClanMinLevelRequired = &Input(form, "MinLevel", engine::InputField::ContentType::IntegerNumber);
    requirements.m_ClanMinTrophiesRequired =
        &Input(form, "MinTrophies", engine::InputField::ContentType::IntegerNumber);

    auto& options = form.AddComponent<clans::ClanFormCreateController>();
    options.m_IconClanSprites = SceneTable<zk::IconClanSprites>(form);
    options.m_BackgroundClanSprites = SceneTable<zk::BackgroundSprites>(form);
    // Icons and backgrounds get separate parents, so the copies of one kind do not mix with the
    // other.
    options.m_ClanFormCreateIcon = &Original(GameObject::Create("Icons", &form), kIconOptionTemplate);
    options.m_ClanFormCreateBackground = &Original(GameObject::Create("Backgrounds", &form), kBackgroundOptionTemplate);

    GameObject& card = Panel(form, "Preview", false);
    preview = &AddCard<clans::ClanCreatedController>(card);
    preview->m_ClanRequirementController = &AddRequirements(card);

    Calls(Button(form, "Create", "Create"), options, &clans::ClanFormCreateController::Create);
    engine::Button& back = Button(form, "Back", "Back");
    // Going back only closes the form. The second argument is the object to open, here none, and
    // the third the one to close.
    Switches(back, nullptr, &form);
    return back;
}

}  // namespace

// The templates must be registered before AddList and AddCreateForm run, since both instantiate
// originals. The insignia tables are filled first too, so that the options have pictures to offer.
void BuildClanScreens(GameObject& canvas, GameObject& services, zk::DependencyInjector& injector) {
    RegisterTemplates();
    OfferInsignias(SceneTable<zk::IconClanSprites>(canvas), "icon");
    OfferInsignias(SceneTable<zk::BackgroundSprites>(canvas), "background");
    AddUseCases(services, injector);

    GameObject& screen = Panel(canvas, "ClanScreen", false);
    Label(screen, "Title", "Clans");
    Switches(Button(canvas, "Clans", "Clans"), &screen, nullptr);
    Switches(Button(screen, "Close", "Close"), nullptr, &screen);

    // The player's own clan: tapping it selects it like a row of the list.
    GameObject& mine = Panel(screen, "Mine", false);
    // The same controller type as a list row, so Select works alike for the own clan and for a
    // listed one.
    auto& own = AddCard<clans::ClanListItemController>(mine);
    Calls(Button(mine, "Select", "Select"), own, &clans::ClanListItemController::Select);

    // "Browse" and "Clan" are the two pages of the screen; the seen-clan service below holds both
    // to swap between them.
    GameObject& browse = GameObject::Create("Browse", &screen);
    auto& list = AddList<clans::ClanListController>(browse, "Clans", kClanRowTemplate);
    GameObject& chosen = Panel(browse, "Selected", false);
    auto& selected = AddCard<clans::ClanSelectedController>(chosen);
    Calls(Button(chosen, "See", "See"), selected, &clans::ClanSelectedController::See);

    GameObject& opened = Panel(screen, "Clan", false);
    GameObject& card = GameObject::Create("Card", &opened);
    // The opened clan's card stays off until its requirements and both buttons are assigned, so
    // its controller does not wake with null fields.
    card.SetActive(false);
    auto& seen = AddCard<clans::ClanSeenController>(card);
    seen.m_ClanRequirementController = &AddRequirements(card);
    engine::Button& join = Button(card, "Join", "Join");
    engine::Button& leave = Button(card, "Leave", "Leave");
    Calls(join, seen, &clans::ClanSeenController::Join);
    Calls(leave, seen, &clans::ClanSeenController::Exit);
    // The controller keeps the buttons' objects and not the buttons, so it can show or hide
    // joining and leaving.
    seen.m_JoinButton = &join.GetGameObject();
    seen.m_ExitButton = &leave.GetGameObject();
    card.SetActive(true);
    // Back is bound to the selected card, whose Unsee is the counterpart of the See bound above.
    Calls(Button(opened, "Back", "Back"), selected, &clans::ClanSelectedController::Unsee);
    auto& members = AddList<clans::ClanListMemberController>(opened, "Members", kMemberRowTemplate);
    GameObject& loading = Panel(opened, "Loading", false);
    Label(loading, "Label", "Loading...");

    GameObject& form = Panel(screen, "CreateForm", false);
    // Null until AddCreateForm fills it, so the form has to be built before the founding service
    // reads it.
    clans::ClanCreatedController* preview = nullptr;
    engine::Button& back = AddCreateForm(form, preview);
    Switches(Button(screen, "Found", "Found a clan"), &form, nullptr);

    // The services wake with the screen: the first opening reads the clans and the player's clan.
    GameObject& logic = GameObject::Create("ClanLogic", &screen);
    // The services refer to each other and to the cards, so the object is off until all of these
    // links are set. A service that woke midway could find a null field.
    logic.SetActive(false);
    // Created first because joining, leaving and founding all take its address to reach the
    // player's clan.
    auto& current = logic.AddComponent<clans::CurrentClanService>();
    current.m_DependencyInjector = &injector;
    current.m_CurrentClanItemController = &own;
    auto& pages = logic.AddComponent<clans::ClanListService>();
    pages.m_DependencyInjector = &injector;
    pages.m_ClanListController = &list;
    logic.AddComponent<clans::ClanSelectorService>().m_ClanSelectedController = &selected;
    auto& swap = logic.AddComponent<clans::ClanSeenService>();
    // Receives both pages together with the selected and the opened card, so one service can move
    // from browsing to a clan and back.
    swap.m_ClanList = &browse;
    swap.m_ClanMembersList = &opened;
    swap.m_ClanSeenController = &seen;
    swap.m_ClanSelectedController = &selected;
    auto& people = logic.AddComponent<clans::ClanMemberListService>();
    people.m_DependencyInjector = &injector;
    people.m_ClanListMemberController = &members;
    people.m_Loading = &loading;
    auto& joining = logic.AddComponent<clans::ClanJoinService>();
    joining.m_DependencyInjector = &injector;
    joining.m_CurrentClanService = &current;
    joining.m_ClanSeenController = &seen;
    auto& leaving = logic.AddComponent<clans::ClanExitService>();
    leaving.m_DependencyInjector = &injector;
    leaving.m_CurrentClanService = &current;
    // Leaving also holds the member list service, which joining does not.
    leaving.m_ClanMemberListService = &people;
    leaving.m_ClanSeenController = &seen;
    auto& founding = logic.AddComponent<clans::ClanCreateService>();
    founding.m_DependencyInjector = &injector;
    founding.m_ClanCreatedController = preview;
    founding.m_CurrentClanService = &current;
    // The back button gives the service a handle on leaving the form.
    founding.m_BackButton = &back;
    // Turns on just this object's own switch, after the last link is set; its parents still decide
    // when it is really active.
    logic.SetActive(true);
}

}  // namespace content
