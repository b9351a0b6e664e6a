/*
 * Assembles the ranked tab and the league use cases behind it. One RankedService sits in the
 * middle: the league widgets are entered in its list, the button controller has a field of its own
 * in it, and the enter and claim services hold a reference back to it. The order of activation
 * matters. The logic object stays inactive until its widgets and services are wired, then it
 * wakes, and the category picker is switched on and the kind picker initialized after that. The
 * use cases can also be added without the screen, and a repeated call adds nothing.
 */
#include "content/scenes/RankedScreen.hpp"

#include "backend/APIRequest.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/Engine.hpp"
#include "engine/Templates.hpp"
#include "profile/RankedRepository.hpp"
#include "profile/ranked/RankedScreen.hpp"

namespace content {

using engine::GameObject;
using namespace parts;

namespace {

constexpr const char* kParticipatorRow = "RankedParticipatorRow";
constexpr const char* kRewardRow = "RankedRewardRow";

// Serves two places, the original for the participant list and the player's own row, so a change
// to these labels shows in both. The root is renamed to "Row" whatever name the template gave it.
void BuildParticipatorRow(GameObject& root) {
    root.SetName("Row");
    auto& row = root.AddComponent<zk::RankedParticipatorItemController>();
    row.m_Position = &Label(root, "Position", "");
    row.m_Nickname = &Label(root, "Nickname", "");
    row.m_Score = &Label(root, "Score", "");
}

void BuildRewardRow(GameObject& root) {
    root.SetName("Reward");
    auto& row = root.AddComponent<zk::RankedRewardItemController>();
    row.m_Position = &Label(root, "Position", "");
    row.m_Amount = &Label(root, "Amount", "");
    row.m_RewardIcon = &GameObject::Create("Icon", &root).AddComponent<engine::Image>();
}

// Registers the builder on first use of the key and then makes an inactive copy under the parent.
// For a key that is already known the builder passed in is ignored: the second participant row is
// still built by the first registration.
GameObject& Placed(const char* key, engine::TemplateBuilder builder, GameObject& parent) {
    engine::Templates& templates = engine::Engine::Current().GetTemplates();
    if (!templates.IsRegistered(key)) templates.Register(key, std::move(builder));
    engine::InstantiateOptions options;
    options.parent = &parent;
    options.active = false;
    return *templates.Instantiate(key, options);
}

// Creates a named child, puts the widget on it and enters it in the service's list, in the order
// of the calls. The widget is returned so that the caller can fill its fields. They are still
// empty when it joins the list, which works because the service's object is inactive until the
// whole screen is wired.
template <typename Widget>
Widget& AddWidget(GameObject& parent, const char* name, zk::RankedService& service) {
    GameObject& object = GameObject::Create(name, &parent);
    auto& widget = object.AddComponent<Widget>();
    service.m_RankedController.emplace_back(&widget);
    return widget;
}

}  // namespace

void AddRankedUseCases(GameObject& services, zk::DependencyInjector& injector) {
    // One use case stands for the whole set. The finder is added to the injector last of the five,
    // so finding it means that an earlier call ran to the end.
    if (injector.Get<zk::RankedParticipatorFinder>()) return;
    auto* request = services.GetComponent<zk::APIRequest>();
    GameObject& cases = GameObject::Create("RankedUseCases", &services);
    auto& leagues = cases.AddComponent<zk::APIRankedRepository>();
    leagues._request = request;
    auto& rows = cases.AddComponent<zk::APIRankedParticipatorRepository>();
    rows._request = request;
    auto& current = cases.AddComponent<zk::CurrentRankedsFinder>();
    // The use cases are split over two repositories: the current leagues and the claim use the
    // league one, while the own entry, joining and the participant list use the participant one.
    // Both share the same REST client.
    current.m_Repository = &leagues;
    auto& claimer = cases.AddComponent<zk::RankedClaimer>();
    claimer.m_Repository = &leagues;
    auto& me = cases.AddComponent<zk::MeParticipatorFinder>();
    me.m_Repository = &rows;
    auto& participant = cases.AddComponent<zk::RankedParticipant>();
    participant.m_Repository = &rows;
    auto& finder = cases.AddComponent<zk::RankedParticipatorFinder>();
    finder.m_Repository = &rows;
    // The five pointers have different types, so the list names their common base explicitly;
    // without it the compiler could not deduce one element type.
    for (zk::Service* service : std::initializer_list<zk::Service*>{&current, &claimer, &me, &participant, &finder})
        injector.m_Injections.emplace_back(service);
}

void BuildRankedScreen(GameObject& page, GameObject& services, zk::DependencyInjector& injector) {
    // Comes first because the services below are handed this injector. If the profile tab has
    // already added the use cases, the call returns without touching it.
    AddRankedUseCases(services, injector);

    // Built inactive: the service must hear the relay's first notice, so it wakes first.
    GameObject& logic = GameObject::Create("RankedLogic", &page);
    logic.SetActive(false);
    auto& service = logic.AddComponent<zk::RankedService>();
    service.m_DependencyInjector = &injector;
    // This panel and the next are children of the page and not of the logic object, so they are
    // separate from the object that is switched off during the build.
    service.m_Loading = &Panel(page, "Loading", false);
    Label(*service.m_Loading, "Label", "Loading...");
    service.m_NoRanked = &Panel(page, "NoLeague", false);
    Label(*service.m_NoRanked, "Label", "No league of this kind runs now");

    GameObject& pickers = GameObject::Create("Pickers", &page);
    GameObject& categories = GameObject::Create("Category", &pickers);
    // Stays off until the end of the function, so the switcher gets its four entries and its click
    // handlers before it becomes active.
    categories.SetActive(false);
    auto& switcher = categories.AddComponent<zk::RankedCategorySwitcherController>();
    // The order of the names is the order of the entries: BRONZE lands at index 0 and DIAMOND at
    // index 3. Each entry is an inactive panel whose text is the name itself.
    for (const char* name : {"BRONZE", "SILVER", "GOLD", "DIAMOND"})
        switcher.m_Categories.emplace_back(
            &Panel(categories, name, false).AddComponent<engine::Text>(name).GetGameObject());
    OnClick(Button(pickers, "Previous", "<"), switcher, &zk::RankedCategorySwitcherController::Previous);
    OnClick(Button(pickers, "Next", ">"), switcher, &zk::RankedCategorySwitcherController::Next);
    auto& kinds = pickers.AddComponent<zk::RankedTypeSwitchController>();
    kinds.m_SelectedButton = "button_active";
    kinds.m_UnselectedButton = "button_inactive";
    engine::Button& normal = Button(pickers, "Normal", "Normal");
    engine::Button& crypto = Button(pickers, "Crypto", "Crypto");
    normal.GetGameObject().AddComponent<engine::Image>();
    crypto.GetGameObject().AddComponent<engine::Image>();
    kinds.m_NormalRankedButton = &normal.GetGameObject();
    kinds.m_CryptoRankedButton = &crypto.GetGameObject();
    // Change takes the kind as an argument, so the two click handlers are lambdas that supply it.
    // They capture a Ref and test it before the call, so a click does nothing once the picker is
    // gone.
    engine::Ref<zk::RankedTypeSwitchController> kindsRef(&kinds);
    normal.OnClick().AddPersistent(engine::Ref<engine::Object>(&kinds), [kindsRef] {
        if (kindsRef) kindsRef->Change(zk::RankedType::NORMAL);
    });
    crypto.OnClick().AddPersistent(engine::Ref<engine::Object>(&kinds), [kindsRef] {
        if (kindsRef) kindsRef->Change(zk::RankedType::CRYPTO);
    });

    GameObject& league = GameObject::Create("League", &page);
    // The widget and its label are siblings under the league: "Cost" carries the controller and
    // "CostText" the text it writes to. The three widgets below follow the same pattern.
    AddWidget<zk::RankedCostController>(league, "Cost", service).m_Cost = &Label(league, "CostText", "");
    AddWidget<zk::RankedRequirementsController>(league, "MinLevel", service).m_Requirement =
        &Label(league, "MinLevelText", "");
    AddWidget<zk::RankedEndsInController>(league, "EndsIn", service).m_EndsInt = &Label(league, "EndsInText", "");
    AddWidget<zk::RankedRewardController>(league, "TotalReward", service).m_Reward =
        &Label(league, "TotalRewardText", "");
    auto& rewards = AddWidget<zk::RankedRewardPopupController>(league, "Rewards", service);
    rewards.m_RankedRewardItem = &Placed(kRewardRow, BuildRewardRow, rewards.GetGameObject());
    auto& participants = AddWidget<zk::RankedParticipatorsController>(league, "Participants", service);
    participants.m_ParticipatorItem = &Placed(kParticipatorRow, BuildParticipatorRow, participants.GetGameObject());
    auto& me = AddWidget<zk::RankedMeController>(league, "Me", service);
    // Unlike the list's original, this copy is itself the row to show. The widget therefore keeps
    // the row controller that the builder put on it, not the object.
    GameObject& own = Placed(kParticipatorRow, BuildParticipatorRow, me.GetGameObject());
    me.m_Item = own.GetComponent<zk::RankedParticipatorItemController>();

    auto& buttons = league.AddComponent<zk::RankedButtonsController>();
    // The button controller is not one of the listed widgets. It is made without AddWidget and
    // reached through this separate field.
    service.m_RankedButtonsController = &buttons;
    engine::Button& enter = Button(league, "Enter", "Enter");
    enter.GetGameObject().SetActive(false);
    buttons.m_EnterRankedButton = &enter.GetGameObject();
    // The enter button is referenced twice: the button controller holds its object, and this
    // widget holds the Button component. A change to either has to reckon with the other acting on
    // the same button.
    AddWidget<zk::RankedEnterButtonController>(league, "EnterCheck", service).m_Button = &enter;
    engine::Button& claim = Button(league, "Claim", "Claim");
    claim.GetGameObject().SetActive(false);
    buttons.m_ClaimRankedButton = &claim.GetGameObject();

    auto& entering = logic.AddComponent<zk::EnterRankedService>();
    entering.m_DependencyInjector = &injector;
    entering.m_RankedService = &service;
    OnClick(enter, entering, &zk::EnterRankedService::Enter);
    auto& claiming = logic.AddComponent<zk::ClaimRankedService>();
    claiming.m_DependencyInjector = &injector;
    claiming.m_RankedService = &service;
    OnClick(claim, claiming, &zk::ClaimRankedService::Claim);

    // Added after the ranked service on the same object. Moving it above the service would upset
    // the waking order described at the top of this function.
    logic.AddComponent<zk::RankedChangerHandlerService>();
    logic.SetActive(true);
    // The pickers' own first notices come before the relay listens: they change nothing.
    categories.SetActive(true);
    kinds.Initialize(nullptr);
}

}  // namespace content
