/*
 * Builds the inventory tab in three layers. A use case under the services object joins the scene's
 * REST client to an inventory finder and goes into the injector; the page gets a grid with its
 * tile template, two message panels and a detail panel; a logic object then ties the injector, the
 * grid and the message panels into the inventory service. The screen is activated by the last
 * statement, after the service has received its references.
 */
#include "content/scenes/InventoryScreen.hpp"

#include "backend/APIRequest.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/Engine.hpp"
#include "engine/Templates.hpp"
#include "heroes/InventoryRepository.hpp"
#include "heroes/inventory/InventoryScreen.hpp"

namespace content {

using engine::GameObject;
using namespace parts;

namespace {

constexpr const char* kTileTemplate = "InventoryTile";

// The registered builder of a tile: it fills the bare root it is given and leaves it inactive, so
// a tile stays unseen until other code activates it. The controller shares the root with the
// container image, while the item picture and the crypto marker have child objects and can be
// switched apart from it.
void BuildTile(GameObject& root) {
    auto& tile = root.AddComponent<zk::InventoryItemController>();
    tile.m_ContainerImage = &root.AddComponent<engine::Image>();
    tile.m_ItemImage = &GameObject::Create("Picture", &root).AddComponent<engine::Image>();
    tile.m_ItemAmount = &Label(root, "Amount", "");
    tile.m_CryptoMarker = &GameObject::Create("Crypto", &root).AddComponent<engine::Image>();
    OnClick(Button(root, "Pick", "Details"), tile, &zk::InventoryItemController::Select);
    root.SetActive(false);
}

}  // namespace

void BuildInventoryScreen(GameObject& page, GameObject& services, zk::DependencyInjector& injector) {
    engine::Templates& templates = engine::Engine::Current().GetTemplates();
    // The registry belongs to the engine and not to the scene, so a second build of the lobby can
    // find the name taken; the check skips the second registration.
    if (!templates.IsRegistered(kTileTemplate)) templates.Register(kTileTemplate, BuildTile);

    GameObject& cases = GameObject::Create("InventoryUseCases", &services);
    auto& repository = cases.AddComponent<zk::Zentrik::APIInventoryRepository>();
    repository._request = services.GetComponent<zk::APIRequest>();
    auto& finder = cases.AddComponent<zk::Zentrik::InventoryFinder>();
    finder.m_InventoryRepository = &repository;
    // Appended, so the use cases already in the scene's injector stay.
    injector.m_Injections.emplace_back(&finder);

    // Everything waits, inactive, until every field is set.
    GameObject& screen = Panel(page, "InventoryScreen", false);
    GameObject& gridObject = GameObject::Create("Grid", &screen);
    auto& grid = gridObject.AddComponent<zk::InventoryGridItemController>();
    engine::InstantiateOptions options;
    options.parent = &gridObject;
    options.active = false;
    // This inactive instance under the grid is what the grid controller is given as its item.
    grid.m_InventoryItem = templates.Instantiate(kTileTemplate, options);

    GameObject& empty = Panel(screen, "Empty", false);
    Label(empty, "Text", "Your inventory is empty");
    GameObject& error = Panel(screen, "Error", false);
    Label(error, "Text", "Your inventory could not be loaded");

    GameObject& panelObject = GameObject::Create("Details", &screen);
    auto& panel = panelObject.AddComponent<zk::InventoryItemShowcaseController>();
    panel.m_ItemImage = &GameObject::Create("Picture", &panelObject).AddComponent<engine::Image>();
    panel.m_ItemAmount = &Label(panelObject, "Amount", "");
    GameObject& name = GameObject::Create("Name", &panelObject);
    auto& label = name.AddComponent<zk::LocalizationController>();
    label.m_Text = &name.AddComponent<engine::Text>("");
    panel.m_ItemName = &label;
    engine::Button& open = Button(panelObject, "Open", "Open");
    // The button named Open is the one bound to Claim; its object also goes to the panel as
    // m_ButtonOpenPrize.
    OnClick(open, panel, &zk::InventoryItemShowcaseController::Claim);
    panel.m_ButtonOpenPrize = &open.GetGameObject();
    panel.m_ButtonClaimPrize = &Button(panelObject, "Claim", "Claim").GetGameObject();
    panel.m_PopUp = &Panel(panelObject, "Info", false);
    Label(*panel.m_PopUp, "Text", "Boxes open into heroes, skins and items");
    OnClick(Button(panelObject, "More", "More"), panel, &zk::InventoryItemShowcaseController::OnDisablePopUp);

    GameObject& logic = GameObject::Create("InventoryLogic", &screen);
    auto& find = logic.AddComponent<zk::FindInventoryService>();
    find.m_DependencyInjector = &injector;
    auto& service = logic.AddComponent<zk::InventoryService>();
    service.m_InventoryGridItemController = &grid;
    service.m_FindInventoryItem = &find;
    service.m_ClaimInventoryItemService = &logic.AddComponent<zk::ClaimInventoryItemService>();
    service.m_EmptyText = &empty;
    service.m_ErrorPanel = &error;
    OnClick(Button(error, "Retry", "Retry"), service, &zk::InventoryService::Retry);
    screen.SetActive(true);
}

}  // namespace content
