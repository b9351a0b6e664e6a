#pragma once
// The widgets that lay out the shop's catalogue: a horizontal list of category blocks with a row of category
// tabs, each block holding its products as cards in rows of two. Blocks, tabs, rows and cards are copies of
// template objects placed in the scene (engine::Instantiate); the card templates carry the purchase service
// that prices and sells their products, and each copy is given its template's service.
#include <map>
#include <memory>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "shop/ShopCatalogue.hpp"

namespace zk::Zentrik {

class PurchaseService;
using ShopCategoryPtr = std::shared_ptr<ShopCategory>;
using ShopCategoriesPtr = std::shared_ptr<ShopCategories>;
// Products are keyed by identity.
using ProductCards = std::map<ShopProductPtr, engine::Ref<engine::GameObject>>;

class ProductDiscountLabelController : public Controller {
public:
    engine::Ref<engine::Text> m_EndsIn;

    using Controller::Initialize;
    // The discount's time left; shown only while the product has a discount.
    void Initialize(const ShopProductPtr& product);
};

class ProductController : public Controller {
public:
    engine::Ref<engine::GameObject> m_Highlight;
    engine::Ref<engine::Text> m_ProductName;
    engine::Ref<engine::Text> m_ProductDescription;
    engine::Ref<engine::Text> m_ProductCost;
    engine::Ref<engine::GameObject> m_ProductDiscount;
    engine::Ref<engine::Text> m_ProductDiscountCost;
    engine::Ref<engine::GameObject> m_ProductStockContainer;
    engine::Ref<engine::Text> m_ProductStock;
    engine::Ref<engine::GameObject> m_ProductCurrency;  // may be empty
    engine::Ref<ProductDiscountLabelController> m_ProductDiscountLabelController;
    engine::Ref<engine::Button> m_Button;
    engine::Ref<PurchaseService> m_PurchaseService;
    bool m_Large = false;

    using Controller::Initialize;
    // Texts from the card's purchase service; the button is dead while the product is out of stock.
    void Initialize(const ShopProductPtr& product);
    // The card's button: the preview before buying.
    void PrePurchase();
    void Purchase();
    [[nodiscard]] bool IsFree() const;
    void Highlight();
    virtual void Special() {}

    [[nodiscard]] const ShopProductPtr& Product() const { return m_ShopProduct; }

private:
    ShopProductPtr m_ShopProduct;
};

class GemsProductController : public ProductController {};
class ZekoProductController : public ProductController {};
class KvProductController : public ProductController {};

// A block's card grid.
class ProductsController : public Controller {
public:
    // Card templates by currency, and the row template.
    engine::Ref<engine::GameObject> m_FiatProduct;
    engine::Ref<engine::GameObject> m_ZekoProduct;
    engine::Ref<engine::GameObject> m_GemsProduct;
    engine::Ref<engine::GameObject> m_KvProduct;
    engine::Ref<engine::GameObject> m_Layout;

    using Controller::Initialize;
    // Destroys the earlier cards; the products sorted by their item's type, in rows of two.
    void Initialize(const ShopCategoryPtr& category);
    [[nodiscard]] const ProductCards& Products() const { return m_ProductCards; }
    // Hides every card of the grid.
    void ResetFilter();
    // The card template for the product's currency (an unknown currency takes the gems card).
    [[nodiscard]] engine::Ref<engine::GameObject> OfCurrency(const ShopProduct& product) const;

private:
    std::vector<engine::Ref<engine::GameObject>> m_Products;
    std::vector<engine::Ref<engine::GameObject>> m_Rows;
    ProductCards m_ProductCards;
};

class ProductCategoryController : public Controller {
public:
    engine::Ref<engine::Text> m_CategoryName;
    engine::Ref<ProductsController> m_ProductsController;

    using Controller::Initialize;
    void Initialize(const ShopCategoryPtr& category);
    [[nodiscard]] const std::map<ShopCategoryPtr, ProductCards>& Categories() const { return m_Categories; }

private:
    ShopCategoryPtr m_ShopCategory;
    std::map<ShopCategoryPtr, ProductCards> m_Categories;
};

class ProductCategorySelectorController : public Controller {
public:
    // A tab was chosen (main thread).
    static inline engine::Event<const ShopCategoryPtr&> OnCategoryChange;
    // The tab chosen last; survives rebuilds.
    static inline engine::Ref<ProductCategorySelectorController> m_Selected;

    engine::Ref<engine::Text> m_CategoryName;
    engine::Ref<engine::Image> m_SelectedBackground;

    using Controller::Initialize;
    void Initialize(const ShopCategoryPtr& category);
    // The tab's button.
    void Change();
    void Unselect();
    [[nodiscard]] const ShopCategoryPtr& Category() const { return m_ShopCategory; }

private:
    ShopCategoryPtr m_ShopCategory;
};

class ProductCategoriesController : public Controller {
public:
    engine::Ref<engine::GameObject> m_ProductCategorySelector;
    engine::Ref<engine::GameObject> m_ProductSpecialCategorySelector;
    engine::Ref<engine::GameObject> m_ProductCategory;
    engine::Ref<engine::ScrollRect> m_ProductScroll;
    float m_SmoothTime = 0.3f;

    using Controller::Initialize;
    // Rebuilds every block and tab; a category without products gets neither. Announces itself loaded.
    void Initialize(const ShopCategoriesPtr& categories);
    // Rebuilds from the current catalogue when a filter was applied (the screen's back control).
    void Reset();
    // Narrows the screen to the cards of products with the target's id, highlighted.
    void FilterProduct(const ShopProductPtr& target);
    [[nodiscard]] std::vector<ShopProductPtr> GetShopProducts() const;
    void OnCategoryChange(const ShopCategoryPtr& category);

    [[nodiscard]] const ShopCategoriesPtr& Catalogue() const { return m_Categories; }
    [[nodiscard]] const ShopCategoryPtr& SelectedCategory() const { return m_SelectedCategory; }
    [[nodiscard]] const std::vector<engine::Ref<ProductCategoryController>>& Blocks() const {
        return m_PoolProductCategoryController;
    }

protected:
    // Before the first update: follows the tabs.
    void Start() override;
    // When destroyed: stops following them.
    void OnDestroy() override;

private:
    ShopCategoriesPtr m_Categories;
    ShopCategoryPtr m_SelectedCategory;
    std::map<ShopCategoryPtr, engine::Ref<engine::GameObject>> m_CategoryChildRelation;
    std::vector<engine::Ref<engine::GameObject>> m_Pool;
    std::vector<engine::Ref<ProductCategoryController>> m_PoolProductCategoryController;
    std::vector<std::map<ShopCategoryPtr, ProductCards>> m_FullPull;
    float m_LastScrollPosition = 0.0f;
    bool m_NeedsReset = false;
    engine::EventToken m_CategoryToken{};
};

}  // namespace zk::Zentrik
