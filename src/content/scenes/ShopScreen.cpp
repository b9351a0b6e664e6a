/*
 * Assembles the shop page out of hidden templates, a preview panel and purchase services, then
 * wakes it. Card, block, tab and row builders are registered with the engine under string keys,
 * and one hidden instance of each card, block and row, plus two of the tab, is placed in the page
 * as a source for copies. Each card template points at one of two purchase services; both services
 * share the preview panel and fetch use cases from the scene's injector. The services sit on an
 * inactive object that is switched on last, because they must not wake with half their links
 * missing.
 */
#include "content/scenes/ShopScreen.hpp"

#include "backend/APIRequest.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/Engine.hpp"
#include "engine/Templates.hpp"
#include "profile/ProfileRepository.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/ShopRepository.hpp"
#include "shop/screen/CurrencyPurchases.hpp"
#include "shop/screen/ProductPreview.hpp"
#include "shop/screen/ShopServices.hpp"
#include "shop/screen/ShopWidgets.hpp"

namespace content {

using engine::GameObject;
using namespace parts;
using namespace zk::Zentrik;

namespace {

// Keys into the engine's template registry; each one must be registered before Placed is called
// with it.
constexpr const char* kBlockTemplate = "ShopCategoryBlock";
constexpr const char* kTabTemplate = "ShopCategoryTab";
constexpr const char* kRowTemplate = "ShopProductRow";
constexpr const char* kFiatCardTemplate = "ShopFiatCard";
constexpr const char* kGemsCardTemplate = "ShopGemsCard";
constexpr const char* kZekoCardTemplate = "ShopZekoCard";
constexpr const char* kKvCardTemplate = "ShopKvCard";

// One builder serves the four card types, so a Card must derive from ProductController and is
// filled through the fields they have in common. The optional parts (currency, discount, stock,
// highlight, time left) start hidden. The purchase service is not set here, because a builder
// knows only its root; PlacedCard adds it.
template <typename Card>
void BuildCard(GameObject& root) {
    auto& card = root.AddComponent<Card>();
    card.m_ProductName = &Label(root, "Name", "");
    card.m_ProductDescription = &Label(root, "Description", "");
    card.m_ProductCost = &Label(root, "Cost", "");
    card.m_ProductCurrency = &Panel(root, "Currency", false);
    card.m_ProductDiscount = &Panel(root, "Discount", false);
    // The old price hangs under the discount panel, and the stock count under its container, so
    // showing or hiding the parent takes the text with it.
    card.m_ProductDiscountCost = &Label(*card.m_ProductDiscount, "OldPrice", "");
    card.m_ProductStockContainer = &Panel(root, "Stock", false);
    card.m_ProductStock = &Label(*card.m_ProductStockContainer, "Count", "");
    card.m_Highlight = &Panel(root, "Highlight", false);
    // The panel is inactive while its controller is added, so the controller can be given its text
    // field on the next line before it ever runs.
    GameObject& label = Panel(root, "EndsIn", false);
    auto& endsIn = label.AddComponent<ProductDiscountLabelController>();
    endsIn.m_EndsIn = &label.AddComponent<engine::Text>("");
    card.m_ProductDiscountLabelController = &endsIn;
    card.m_Button = &Button(root, "Open", "View");
    // OnClick deduces one type from both the target and the method. The cast makes both
    // ProductController; a derived card passed as it is would give two different types and fail to
    // compile.
    OnClick(*card.m_Button, static_cast<ProductController&>(card), &ProductController::PrePurchase);
}

// A row is a bare object with no components of its own, serving only as a layout parent.
void BuildRow(GameObject& root) { root.SetActive(false); }

// The grid sits on the child "Products", apart from the block's title. BuildShopScreen later
// reaches it through m_ProductsController to hand it the card templates.
void BuildBlock(GameObject& root) {
    auto& block = root.AddComponent<ProductCategoryController>();
    block.m_CategoryName = &Label(root, "Name", "");
    block.m_ProductsController = &GameObject::Create("Products", &root).AddComponent<ProductsController>();
    root.SetActive(false);
}

// Button and background image both sit on the root, so the whole tab is the click target and the
// background can mark the selected one.
void BuildTab(GameObject& root) {
    auto& tab = root.AddComponent<ProductCategorySelectorController>();
    auto& button = root.AddComponent<engine::Button>();
    tab.m_CategoryName = &Label(root, "Label", "");
    tab.m_SelectedBackground = &root.AddComponent<engine::Image>();
    OnClick(button, tab, &ProductCategorySelectorController::Change);
    root.SetActive(false);
}

// The registry belongs to the engine and not to the scene, so the shop can be built again while
// the keys are still there. The check then leaves the seven existing builders alone.
void RegisterTemplates() {
    engine::Templates& templates = engine::Engine::Current().GetTemplates();
    auto once = [&templates](const char* key, engine::TemplateBuilder builder) {
        if (!templates.IsRegistered(key)) templates.Register(key, std::move(builder));
    };
    once(kBlockTemplate, BuildBlock);
    once(kTabTemplate, BuildTab);
    once(kRowTemplate, BuildRow);
    once(kFiatCardTemplate, BuildCard<ProductController>);
    once(kGemsCardTemplate, BuildCard<GemsProductController>);
    once(kZekoCardTemplate, BuildCard<ZekoProductController>);
    once(kKvCardTemplate, BuildCard<KvProductController>);
}

// A hidden template object placed in the scene; copies are made from it.
GameObject& Placed(const char* key, GameObject& parent) {
    engine::InstantiateOptions options;
    options.parent = &parent;
    options.active = false;
    return *engine::Engine::Current().GetTemplates().Instantiate(key, options);
}

// The lookup by the base type finds any of the four card classes. The service is set on the hidden
// card itself, before copies are made from it.
GameObject& PlacedCard(const char* key, GameObject& parent, PurchaseService& service) {
    GameObject& card = Placed(key, parent);
    card.GetComponent<ProductController>()->m_PurchaseService = &service;
    return card;
}

ProductPreviewController& AddPreview(GameObject& page) {
    // Built inactive so that the panel wakes (and clears itself) once its fields are set.
    GameObject& panel = Panel(page, "Preview", false);
    auto& preview = panel.AddComponent<ProductPreviewController>();
    preview.m_ProductName = &Label(panel, "Name", "");
    preview.m_ProductDescription = &Label(panel, "Description", "");
    preview.m_ProductCost = &Label(panel, "Cost", "");
    preview.m_FlashLabel = &Panel(panel, "Flash", false);
    preview.m_ProductDiscountEndsIn = &Label(*preview.m_FlashLabel, "EndsIn", "");
    preview.m_GemsCurrency = &Panel(panel, "Gems", false);
    preview.m_ZekoCurrency = &Panel(panel, "Zeko", false);
    preview.m_KvCurrency = &Panel(panel, "Kv", false);
    preview.m_ProductImage = &GameObject::Create("Picture", &panel).AddComponent<engine::Image>();
    // Purchase and OpenFree are two objects running the same method, so the panel can show one or
    // the other for paid and free products without changing the click.
    engine::Button& buy = Button(panel, "Purchase", "Buy");
    OnClick(buy, preview, &ProductPreviewController::Purchase);
    preview.m_PurchaseButton = &buy.GetGameObject();
    engine::Button& open = Button(panel, "OpenFree", "Get it free");
    OnClick(open, preview, &ProductPreviewController::Purchase);
    preview.m_OpenButton = &open.GetGameObject();
    OnClick(Button(panel, "Close", "Close"), preview, &ProductPreviewController::Reset);
    panel.SetActive(true);
    return preview;
}

}  // namespace

void BuildShopScreen(GameObject& page, GameObject& services, zk::DependencyInjector& injector,
                     zk::WalletController* wallet) {
    // Has to come first: every Placed call below instantiates a template by its key.
    RegisterTemplates();

    // The use cases of the shop's requests, over the scene's REST client.
    auto* request = services.GetComponent<zk::APIRequest>();
    GameObject& cases = GameObject::Create("ShopUseCases", &services);
    auto& shop = cases.AddComponent<APIShopRepository>();
    shop._request = request;
    auto& previewer = cases.AddComponent<ProductPreviewer>();
    auto& purchaser = cases.AddComponent<ProductPurchaser>();
    auto& products = cases.AddComponent<ProductsFinder>();
    // The three use cases share a single repository, and through it the scene's one REST client.
    previewer.m_ShopRepository = purchaser.m_ShopRepository = products.m_ShopRepository = &shop;
    auto& profiles = cases.AddComponent<zk::APIProfileRepository>();
    profiles._request = request;
    auto& profile = cases.AddComponent<zk::ProfileFinder>();
    profile.m_ProfileRepository = &profiles;
    injector.m_Injections.emplace_back(&previewer);
    injector.m_Injections.emplace_back(&purchaser);
    injector.m_Injections.emplace_back(&products);
    injector.m_Injections.emplace_back(&profile);

    // The page's logic waits, inactive, until every field is set.
    GameObject& logic = GameObject::Create("ShopLogic", &page);
    logic.SetActive(false);
    // Made before the services, since both of them point at it.
    ProductPreviewController& preview = AddPreview(page);
    auto& gems = logic.AddComponent<NormalPurchaseService>();
    auto& tokens = logic.AddComponent<CryptoPurchaseService>();
    // The casts give the braced list one element type; two different pointer types would not
    // compile.
    for (PurchaseService* service : {static_cast<PurchaseService*>(&gems), static_cast<PurchaseService*>(&tokens)}) {
        service->m_ProductPreviewController = &preview;
        service->m_DependencyInjector = &injector;
    }

    GameObject& tabs = GameObject::Create("Categories", &page);
    GameObject& scroll = GameObject::Create("Catalogue", &page);
    auto& list = scroll.AddComponent<ProductCategoriesController>();
    list.m_ProductScroll = &scroll.AddComponent<engine::ScrollRect>();
    GameObject& content = GameObject::Create("Content", &scroll);
    // Two separate instances of the same template, so ordinary and special categories can be given
    // different tabs without touching each other.
    list.m_ProductCategorySelector = &Placed(kTabTemplate, tabs);
    list.m_ProductSpecialCategorySelector = &Placed(kTabTemplate, tabs);
    GameObject& block = Placed(kBlockTemplate, content);
    list.m_ProductCategory = &block;
    GameObject& cards = Panel(page, "CardTemplates", false);
    // This grid belongs to the hidden block, the object that category blocks are copied from, so
    // the card templates are set once here and not per block.
    ProductsController& grid = *block.GetComponent<ProductCategoryController>()->m_ProductsController;
    // The card type decides the service: fiat and gem cards go to the normal one, Zeko and Kv
    // cards to the crypto one.
    grid.m_FiatProduct = &PlacedCard(kFiatCardTemplate, cards, gems);
    grid.m_GemsProduct = &PlacedCard(kGemsCardTemplate, cards, gems);
    grid.m_ZekoProduct = &PlacedCard(kZekoCardTemplate, cards, tokens);
    grid.m_KvProduct = &PlacedCard(kKvCardTemplate, cards, tokens);
    grid.m_Layout = &Placed(kRowTemplate, cards);
    OnClick(Button(page, "ShowAll", "All products"), list, &ProductCategoriesController::Reset);

    auto& shortOfGems = logic.AddComponent<FilterProductsAndHighlightOnNormalInvalidPurchase>();
    shortOfGems.m_ProductCategoriesController = &list;
    // Only the gem service gets a handler for invalid purchases; it works on the category list, so
    // the list has to exist by now.
    gems.m_InvalidPurchaseHandler = &shortOfGems;
    auto& loader = logic.AddComponent<ShopService>();
    loader.m_DependencyInjector = &injector;
    loader.m_ProductCategoriesController = &list;
    auto& refresher = logic.AddComponent<PurchaseWalletRefresher>();
    refresher.m_DependencyInjector = &injector;
    refresher.m_WalletController = wallet;
    // Must stay last. Any component added to the logic object after this could wake before its
    // fields are set.
    logic.SetActive(true);
}

}  // namespace content
