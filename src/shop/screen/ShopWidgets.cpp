/*
 * Turns a catalogue into category blocks, tabs, rows and cards by copying template objects, and
 * shows or hides them as tabs and filters are used. ProductCategoriesController builds one block
 * and one tab per category; the block passes its category to a ProductsController, which makes the
 * cards, and each card asks its purchase service for its prices. A pressed tab reports through a
 * static event, which the categories controller answers by switching whole blocks. Filtering hides
 * single cards, and is undone by rebuilding everything from the stored catalogue.
 */
#include "shop/screen/ShopWidgets.hpp"

#include <algorithm>
#include <utility>

#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "framework/ImageExtensions.hpp"
#include "shop/PurchaseService.hpp"
#include "shop/screen/WidgetSetters.hpp"

namespace zk::Zentrik {

namespace {

using shopui::SetText;
using shopui::Show;

// Refs whose object is already gone are skipped. The list is emptied as well, so it can be
// refilled at once and a second call does nothing.
void DestroyAll(std::vector<engine::Ref<engine::GameObject>>& objects) {
    for (const engine::Ref<engine::GameObject>& object : objects)
        if (object) engine::Destroy(object.Get());
    objects.clear();
}

// A copy of a template object, under `parent` (in its space) or else under the template's own parent.
engine::GameObject* Copy(const engine::Ref<engine::GameObject>& original, const char* what,
                         engine::GameObject* parent = nullptr) {
    // An unset template is logged here and gives null, so callers only need to test the result and
    // decide whether to go on.
    if (!original) {
        engine::Log::Error(std::string("[shop] the ") + what + " template is not set");
        return nullptr;
    }
    return parent ? engine::Instantiate(*original, parent, false) : engine::Instantiate(*original);
}

// Returns a pointer into the product's item, which avoids copying strings during the sort and is
// valid only while the product keeps that item. Null means the product has no item, no attributes
// or no type.
const std::string* ItemType(const ShopProduct& product) {
    const InventoryItemPtr& item = product.Item();
    if (!item || !item->Attributes() || !item->Attributes()->type) return nullptr;
    return &*item->Attributes()->type;
}

}  // namespace

void ProductDiscountLabelController::Initialize(const ShopProductPtr& product) {
    if (!product) return;
    // A past end (or one before 1970) is shown as ended, never counted down below zero.
    SetText(m_EndsIn,
            product->Discount()->EndsAtTimeDifference() < 0 ? "00h 00m" : product->Discount()->EndsInFormatted());
    if (product->HasDiscount())
        Activate();
    else
        Deactivate();
}

// Fills the card from the product and remembers it for the purchase methods. A null product leaves
// the card as it was. Without a purchase service both price texts are empty, and PrePurchase later
// logs the lack.
void ProductController::Initialize(const ShopProductPtr& product) {
    if (!product) return;
    m_ShopProduct = product;
    PurchaseService* service = m_PurchaseService.Get();
    SetText(m_ProductName, product->Name());
    SetText(m_ProductCost, service ? service->GetProductPrice(product) : std::string());
    // The currency object is hidden for a free product. For FIAT it is not touched and stays as
    // the template set it.
    if (m_ProductCurrency && product->Currency() != ShopProductCurrency::FIAT)
        m_ProductCurrency->SetActive(!(service && service->IsFree(product)));
    SetText(m_ProductDescription, product->Description());
    SetText(m_ProductDiscountCost, service ? service->GetProductDiscount(product) : std::string());
    SetText(m_ProductStock, product->Stock()->ToString());
    if (m_Button) m_Button->SetInteractable(!product->OutStock());
    if (product->Stock()->Total() > 0) Show(m_ProductStockContainer, true);
    // This must follow the line above, because it overrides it: an infinite stock with a total of
    // 1 is first shown and then hidden, while a total of 5 that is not infinite stays visible. A
    // total of 0 leaves the container as it was.
    if (product->Stock()->Infinite() && product->Stock()->Total() == 1) Show(m_ProductStockContainer, false);
    if (product->HasDiscount()) Show(m_ProductDiscount, true);
    if (m_ProductDiscountLabelController) m_ProductDiscountLabelController->Initialize(product);
    Activate();
}

void ProductController::PrePurchase() {
    if (!m_ShopProduct) return;
    if (PurchaseService* service = m_PurchaseService.Get())
        service->PrePurchase(m_ShopProduct, engine::Ref<ProductController>(this), m_PurchaseService);
    else
        engine::Log::Error("[shop] a product card has no purchase service");
}

// Buys directly, without the preview of PrePurchase. A card without a product or a service does
// nothing.
void ProductController::Purchase() {
    if (!m_ShopProduct) return;
    if (PurchaseService* service = m_PurchaseService.Get()) service->Purchase(m_ShopProduct);
}

// A card with no product or no service counts as not free.
bool ProductController::IsFree() const {
    if (!m_ShopProduct) return false;
    const PurchaseService* service = m_PurchaseService.Get();
    return service && service->IsFree(m_ShopProduct);
}

void ProductController::Highlight() { Show(m_Highlight, true); }

// The old cards and rows go first, so a null category leaves an empty grid.
void ProductsController::Initialize(const ShopCategoryPtr& category) {
    DestroyAll(m_Products);
    DestroyAll(m_Rows);
    m_ProductCards.clear();
    if (!category) return;
    // A copy is sorted, because the category is shared and its own order must not change. The
    // products must not be null here, as the comparison dereferences them; ShownCatalogue drops
    // such records beforehand.
    std::vector<ShopProductPtr> products = category->Products();
    std::sort(products.begin(), products.end(), [](const ShopProductPtr& a, const ShopProductPtr& b) {
        const std::string* left = ItemType(*a);
        const std::string* right = ItemType(*b);
        return left && right && *left < *right;
    });
    engine::GameObject* row = nullptr;
    for (std::size_t i = 0; i < products.size(); ++i) {
        const ShopProductPtr& product = products[i];
        // An even index opens a new row: five products open rows at 0, 2 and 4, and the last holds
        // one card. The row number comes from m_Rows, so the extra rows made below count as well.
        if (i % 2 == 0) {
            row = Copy(m_Layout, "product row", &GetGameObject());
            if (!row) return;
            row->SetName("Row" + std::to_string(m_Rows.size() + 1));
            m_Rows.emplace_back(row);
        }
        engine::Ref<engine::GameObject> cardTemplate = OfCurrency(*product);
        engine::GameObject* card = Copy(cardTemplate, "product card", row);
        // The skipped product still uses up its index, so its place in the row stays empty.
        if (!card) continue;
        card->SetName(product->Id());  // a readable path: .../<category>/Products/RowN/<product>
        auto* controller = card->GetComponent<ProductController>();
        if (!controller) {
            engine::Log::Error("[shop] a product card template has no ProductController");
            engine::Destroy(card);
            continue;
        }
        // The copy sells through its template's service.
        if (auto* original = cardTemplate->GetComponent<ProductController>())
            controller->m_PurchaseService = original->m_PurchaseService;
        // The service has to be assigned before this call, which asks it for the price and the
        // discount text.
        controller->Initialize(product);
        engine::GameObject* cardRow = row;
        // In a special category each FIAT card moves to a row of its own. With two such products
        // first, Row1 is made but gets no card, each product adds a row, and the product at index
        // 2 opens "Row4".
        if (product->Currency() == ShopProductCurrency::FIAT && category->Special()) {
            cardRow = Copy(m_Layout, "product row", &GetGameObject());
            if (cardRow) m_Rows.emplace_back(cardRow);
            controller->Special();
        }
        m_ProductCards[product] = engine::Ref<engine::GameObject>(card);
        // A row is activated only when a card is placed in it, so this code never switches on a
        // row left without cards. If the extra row could not be made, the card stays under the row
        // it was created in.
        if (cardRow) {
            card->GetTransform().SetParent(&cardRow->GetTransform(), false);
            cardRow->SetActive(true);
        }
        m_Products.emplace_back(card);
    }
}

void ProductsController::ResetFilter() {
    for (const engine::Ref<engine::GameObject>& card : m_Products) Show(card, false);
}

engine::Ref<engine::GameObject> ProductsController::OfCurrency(const ShopProduct& product) const {
    switch (product.Currency()) {
        case ShopProductCurrency::FIAT:
            return m_FiatProduct;
        case ShopProductCurrency::ZEKO:
            return m_ZekoProduct;
        case ShopProductCurrency::KV:
            return m_KvProduct;
        case ShopProductCurrency::GEMS:
        default:
            return m_GemsProduct;
    }
}

// Records the block's cards under its category, so m_Categories holds at most one entry. The cards
// are read after the grid is built, since the map is a copy and would not follow later changes.
void ProductCategoryController::Initialize(const ShopCategoryPtr& category) {
    m_Categories.clear();
    if (!category) return;
    m_ShopCategory = category;
    SetText(m_CategoryName, category->Name());
    if (m_ProductsController) {
        m_ProductsController->Initialize(category);
        m_Categories[category] = m_ProductsController->Products();
    }
    Activate();
}

// A tab with a null category gets an empty name, and pressing it shows all blocks, because the
// null is passed on by Change.
void ProductCategorySelectorController::Initialize(const ShopCategoryPtr& category) {
    m_ShopCategory = category;
    SetText(m_CategoryName, category ? category->Name() : std::string());
    Activate();
}

// The previous tab is dimmed before this one is lit, so pressing the selected tab again still
// leaves it at full alpha. After a rebuild the previous tab may be gone, and Get then gives null.
void ProductCategorySelectorController::Change() {
    if (ProductCategorySelectorController* previous = m_Selected.Get()) previous->Unselect();
    OnCategoryChange.Invoke(m_ShopCategory);
    ImageExtensions::ChangeAlpha(m_SelectedBackground.Get(), 1.0f);
    m_Selected = engine::Ref<ProductCategorySelectorController>(this);
}

void ProductCategorySelectorController::Unselect() { ImageExtensions::ChangeAlpha(m_SelectedBackground.Get(), 0.2f); }

void ProductCategoriesController::Start() {
    m_CategoryToken = ProductCategorySelectorController::OnCategoryChange.Add(
        [this](const ShopCategoryPtr& c) { OnCategoryChange(c); });
}

void ProductCategoriesController::OnDestroy() {
    ProductCategorySelectorController::OnCategoryChange.Remove(m_CategoryToken);
}

// A null catalogue leaves the current widgets in place. Otherwise everything is rebuilt, also when
// the same catalogue is passed again, which is how a filter is undone.
void ProductCategoriesController::Initialize(const ShopCategoriesPtr& categories) {
    if (!categories) return;
    // The scroll position is read before the old blocks are destroyed, so it can be put back after
    // the rebuild.
    if (m_ProductScroll) m_LastScrollPosition = m_ProductScroll->HorizontalNormalizedPosition();
    m_Categories = categories;
    // The first category counts as selected even if it has no products and therefore gets no
    // block.
    m_SelectedCategory = categories->Categories().empty() ? nullptr : categories->Categories().front();
    DestroyAll(m_Pool);
    m_PoolProductCategoryController.clear();
    m_CategoryChildRelation.clear();
    m_FullPull.clear();
    // The new cards are all unfiltered, so no reset is pending any more.
    m_NeedsReset = false;
    for (const ShopCategoryPtr& category : categories->Categories()) {
        if (!category || category->Products().empty()) continue;
        engine::GameObject* block = Copy(m_ProductCategory, "category block");
        // A missing or unsuitable block template would fail the same way for every category, so
        // the loop stops here, whereas an empty category is only skipped.
        if (!block) break;
        auto* blockController = block->GetComponent<ProductCategoryController>();
        if (!blockController) {
            engine::Log::Error("[shop] the category block template has no ProductCategoryController");
            engine::Destroy(block);
            break;
        }
        // A copy is built afresh from its template: it takes the template block's card templates.
        if (auto* original = m_ProductCategory->GetComponent<ProductCategoryController>();
            original && original->m_ProductsController && blockController->m_ProductsController) {
            ProductsController& from = *original->m_ProductsController;
            ProductsController& to = *blockController->m_ProductsController;
            to.m_FiatProduct = from.m_FiatProduct;
            to.m_ZekoProduct = from.m_ZekoProduct;
            to.m_GemsProduct = from.m_GemsProduct;
            to.m_KvProduct = from.m_KvProduct;
            to.m_Layout = from.m_Layout;
        }
        block->SetName(category->Id());
        // The card templates must be in place before this call, which builds the cards from them.
        // The next line depends on it too, as Categories() is filled here.
        blockController->Initialize(category);
        m_FullPull.push_back(blockController->Categories());
        // A special category uses the ordinary tab template when no special one is set. Both kinds
        // go under the ordinary template's parent, so they share one tab row.
        const engine::Ref<engine::GameObject>& tabTemplate = category->Special() && m_ProductSpecialCategorySelector
                                                                 ? m_ProductSpecialCategorySelector
                                                                 : m_ProductCategorySelector;
        engine::GameObject* tab = nullptr;
        if (tabTemplate) {
            engine::Transform* tabParent =
                m_ProductCategorySelector ? m_ProductCategorySelector->GetTransform().Parent() : nullptr;
            engine::GameObject* parent = tabParent ? &tabParent->GetGameObject() : nullptr;
            tab = engine::Instantiate(*tabTemplate, parent, true);
        }
        // Without a tab template the block is still built and registered; it just has no tab.
        if (tab) {
            tab->SetName(category->Id());
            if (auto* selector = tab->GetComponent<ProductCategorySelectorController>()) selector->Initialize(category);
            m_Pool.emplace_back(tab);
        }
        m_CategoryChildRelation[category] = engine::Ref<engine::GameObject>(block);
        m_Pool.emplace_back(block);
        m_PoolProductCategoryController.emplace_back(blockController);
    }
    // The qualified name selects the base class's method, which announces the load. It runs after
    // the loop so that listeners such as ShopLoaderService find the blocks built.
    Controller::Initialize(std::static_pointer_cast<Params>(categories));
    // The position is captured by value, since another rebuild may overwrite the member within the
    // 1.15 s delay. A position of 0 needs no restoring.
    if (m_LastScrollPosition != 0.0f) {
        const float position = m_LastScrollPosition;
        Invoke(
            [this, position] {
                if (m_ProductScroll) m_ProductScroll->SetHorizontalNormalizedPosition(position);
            },
            1.15f);
    }
}

void ProductCategoriesController::Reset() {
    if (m_NeedsReset && m_Categories) Initialize(m_Categories);
}

void ProductCategoriesController::OnCategoryChange(const ShopCategoryPtr& category) {
    // A filter hides single cards while the code below only switches blocks, so the cards are
    // brought back by a rebuild first.
    if (m_NeedsReset) {
        if (m_Categories) Initialize(m_Categories);
        m_NeedsReset = false;
    }
    if (category) {
        // Set after the possible rebuild, because Initialize puts the first category here.
        m_SelectedCategory = category;
        for (const auto& [shown, block] : m_CategoryChildRelation) Show(block, false);
        auto found = m_CategoryChildRelation.find(category);
        if (found == m_CategoryChildRelation.end()) {
            // The tab's category object is from an earlier build: match by id.
            found = std::find_if(m_CategoryChildRelation.begin(), m_CategoryChildRelation.end(),
                                 [&category](const auto& entry) { return entry.first->Id() == category->Id(); });
        }
        // A category without a block, such as one with no products, leaves all blocks hidden.
        if (found != m_CategoryChildRelation.end()) Show(found->second, true);
    } else {
        for (const auto& [shown, block] : m_CategoryChildRelation) Show(block, true);
    }
}

void ProductCategoriesController::FilterProduct(const ShopProductPtr& target) {
    // This undoes an earlier filter and shows all blocks, so filters do not add up, and a null
    // target simply ends with the whole shop shown. It may rebuild m_FullPull, so it must come
    // before the loop.
    OnCategoryChange(nullptr);
    if (!target) return;
    for (const auto& blockMap : m_FullPull) {
        for (const auto& [category, cards] : blockMap) {
            bool matched = false;
            for (const auto& [product, card] : cards) {
                const bool same = product->Id() == target->Id();
                Show(card, same);
                if (same && card) {
                    matched = true;
                    if (auto* controller = card->GetComponent<ProductController>()) controller->Highlight();
                }
            }
            // A block without a match is hidden whole: with three blocks and the target only in
            // the second, the first and third disappear.
            if (!matched) Show(m_CategoryChildRelation[category], false);
        }
    }
    // Set last, because OnCategoryChange above clears the flag. The next tab press, filter or
    // Reset then rebuilds the cards.
    m_NeedsReset = true;
}

// Before the first Initialize there is no catalogue, and the result is empty.
std::vector<ShopProductPtr> ProductCategoriesController::GetShopProducts() const {
    return m_Categories ? m_Categories->Products() : std::vector<ShopProductPtr>{};
}

}  // namespace zk::Zentrik
