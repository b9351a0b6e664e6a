/*
 * Builds the quest dialog as a tree of objects and wires its controllers to each other by hand.
 * Two templates are registered with the engine, a quest row and a category that carries a row copy
 * of its own. The quest use cases go onto the services object and into the injector, and the
 * screen itself is put together inactive and switched on when its references are complete. The
 * references form a ring: the category list holds the claim service, the claim service holds the
 * loading service, and the loading service holds the list.
 */
#include "content/scenes/QuestScreen.hpp"

#include "backend/APIRequest.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/Engine.hpp"
#include "engine/Templates.hpp"
#include "profile/QuestRepository.hpp"
#include "profile/quests/QuestScreen.hpp"

namespace content {

using engine::GameObject;
using namespace parts;

namespace {

constexpr const char* kCategoryTemplate = "QuestCategory";
constexpr const char* kRowTemplate = "QuestRow";
// The quest kinds the backend hands out, each with its icon.
constexpr const char* kQuestTypes[] = {"login", "kills", "matches", "wins"};

// The key must be registered before this is called, since the result is dereferenced straight
// away. The copy comes out inactive, so it can serve as an original to copy from without showing
// up as an entry itself.
GameObject& Placed(const char* key, GameObject& parent) {
    engine::InstantiateOptions options;
    options.parent = &parent;
    options.active = false;
    return *engine::Engine::Current().GetTemplates().Instantiate(key, options);
}

// Template builder, run on the root of a new row. The row controller and the icon container share
// that root, while the reward has a child object with a controller of its own that the row reaches
// through m_RewardController.
void BuildRow(GameObject& root) {
    auto& row = root.AddComponent<zk::QuestItemController>();
    row.m_QuestDescription = &Label(root, "Description", "");
    row.m_ProgressCounter = &Label(root, "Progress", "");
    row.m_ProgressSlider = &GameObject::Create("ProgressBar", &root).AddComponent<engine::Slider>();
    row.m_ProgressSliderFill = &row.m_ProgressSlider->GetGameObject().AddComponent<engine::Image>();
    row.m_QuestIcon = &GameObject::Create("Icon", &root).AddComponent<engine::Image>();
    row.m_QuestCompletedAlert = &Panel(root, "Completed", false);
    row.m_QuestClaimedAlert = &Panel(root, "Claimed", false);
    auto& icons = root.AddComponent<zk::QuestIconContainer>();
    for (const char* type : kQuestTypes) {
        auto sprite = std::make_shared<engine::Sprite>();
        // The sprite id is derived from the kind, so "login" gives "quest_login". A new kind in
        // the list above therefore needs a sprite named by the same pattern.
        sprite->id = std::string("quest_") + type;
        icons.m_QuestIconSettings.push_back({type, sprite});
    }
    row.m_QuestIconContainer = &icons;
    GameObject& reward = GameObject::Create("Reward", &root);
    auto& cell = reward.AddComponent<zk::QuestItemRewardController>();
    cell.m_RewardAmount = &Label(reward, "Amount", "");
    cell.m_RewardImage = &GameObject::Create("Picture", &reward).AddComponent<engine::Image>();
    cell.m_QuestCompleted = &GameObject::Create("Done", &reward).AddComponent<engine::Image>();
    row.m_RewardController = &cell;
    row.m_QuestItemButton = &Button(root, "Claim", "Claim");
    OnClick(*row.m_QuestItemButton, row, &zk::QuestItemController::Claim);
    root.SetActive(false);
}

void BuildCategory(GameObject& root) {
    auto& category = root.AddComponent<zk::QuestCategoryController>();
    category.m_CategoryName = &Label(root, "Name", "");
    category.m_EndsAt = &Label(root, "EndsAt", "");
    category.m_Info = &Panel(root, "Info", false);
    Label(*category.m_Info, "Text", "Quests renew when their time runs out");
    // Instantiates the row template while a category is being built, so the row key has to be
    // registered before the first category copy is made.
    category.m_QuestItem = &Placed(kRowTemplate, GameObject::Create("Quests", &root));
    root.SetActive(false);
}

}  // namespace

void BuildQuestScreen(GameObject& dialog, GameObject& services, zk::DependencyInjector& injector) {
    engine::Templates& templates = engine::Engine::Current().GetTemplates();
    // The template registry belongs to the engine and not to this dialog, so a second build can
    // find the keys already there. The check keeps each builder registered once.
    if (!templates.IsRegistered(kRowTemplate)) templates.Register(kRowTemplate, BuildRow);
    if (!templates.IsRegistered(kCategoryTemplate)) templates.Register(kCategoryTemplate, BuildCategory);

    GameObject& cases = GameObject::Create("QuestUseCases", &services);
    auto& repository = cases.AddComponent<zk::APIQuestRepository>();
    repository._request = services.GetComponent<zk::APIRequest>();
    auto& finder = cases.AddComponent<zk::QuestFinder>();
    auto& claimer = cases.AddComponent<zk::QuestClaimer>();
    // Both use cases work over one repository, and so over the one REST client assigned to it
    // above.
    finder.m_QuestRepository = claimer.m_QuestRepository = &repository;
    injector.m_Injections.emplace_back(&finder);
    injector.m_Injections.emplace_back(&claimer);

    // Everything waits, inactive, until every field is set.
    GameObject& screen = Panel(dialog, "QuestScreen", false);
    GameObject& tabs = GameObject::Create("Tabs", &screen);
    auto& modes = tabs.AddComponent<zk::QuestModeSwitchController>();
    engine::Button& normal = Button(tabs, "Normal", "Quests");
    engine::Button& crypto = Button(tabs, "Crypto", "Crypto quests");
    modes.m_NormalQuestButton = &normal.GetGameObject().AddComponent<engine::Image>();
    modes.m_CryptoQuestButton = &crypto.GetGameObject().AddComponent<engine::Image>();
    OnClick(normal, modes, &zk::QuestModeSwitchController::ChangeNormal);
    OnClick(crypto, modes, &zk::QuestModeSwitchController::ChangeCrypto);

    GameObject& logic = GameObject::Create("QuestLogic", &screen);
    auto& loader = logic.AddComponent<zk::GetQuestsService>();
    auto& claim = logic.AddComponent<zk::ClaimQuestService>();
    claim.m_DependencyInjector = &injector;
    // Claiming knows the loading service, which in turn is given the list below, so a claim has a
    // path back to the shown quests.
    claim.m_GetQuestsService = &loader;

    GameObject& listObject = GameObject::Create("Categories", &screen);
    auto& list = listObject.AddComponent<zk::QuestCollectionController>();
    // The category original lives under the list object, which is inside the still inactive
    // screen. Both templates are registered by now, as the category's builder asks for a row.
    list.m_QuestCategory = &Placed(kCategoryTemplate, listObject);
    list.m_ClaimQuestService = &claim;
    loader.m_DependencyInjector = &injector;
    loader.m_QuestCollectionController = &list;
    screen.SetActive(true);
    // Called directly, without waiting for a click, after both tab images have been assigned and
    // the screen has been switched on.
    modes.SwitchButtons();
}

}  // namespace content
