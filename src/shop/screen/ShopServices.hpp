#pragma once
// The shop screen's logic: ShopService loads the catalogue into the category list when the screen is made and
// again 1 s after each purchase; ShopLoaderService reveals the screen ("Load" trigger) once its listed widgets
// have reported loaded; ProductLoaderService fills cards shown for fixed product ids; ProductPriceController is
// the small price widget. A catalogue that does not load leaves the screen as it was, with its line in the log.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/Task.hpp"
#include "engine/media/Animator.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "lobby/shell/ProfileWidgets.hpp"
#include "shop/ShopCatalogue.hpp"

namespace zk::Zentrik {

class ProductCategoriesController;
class ProductController;

// The catalogue the screen shows: products whose price, discount or stock is negative, or whose currency is
// none of the four, are left out with one line each; everything else stands as the backend sent it.
std::shared_ptr<ShopCategories> ShownCatalogue(const ShopCategories& catalogue);

class ShopService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<ProductCategoriesController> m_ProductCategoriesController;
    // Raised elsewhere when the screen may load; with none set it counts as raised.
    std::function<bool()> m_IsReady;

    engine::Task<void> Execute();
    [[nodiscard]] static std::string GetPrice(const ShopProductPtr& product);

protected:
    // When created: follows the purchases, then loads.
    void Awake() override;
    // When destroyed: stops following them (loads under way find it gone and touch nothing).
    void OnDestroy() override;

private:
    static engine::Task<void> Load(engine::Ref<ShopService> self);
    static engine::FireAndForget ReloadAfterPurchase(engine::Ref<ShopService> self);
    engine::EventToken m_PurchasedToken{};
};

class ShopLoaderService : public Service {
public:
    engine::Ref<engine::Animator> m_Animator;
    std::vector<engine::Ref<Controller>> m_ControllersToAwait;
    // Raised elsewhere when the screen may show; with none set it counts as raised.
    std::function<bool()> m_IsReady;

    void OnControllerLoaded(Controller& controller);
    [[nodiscard]] int CurrentLoaded() const { return m_CurrentLoaded; }

protected:
    // When created: counts the widgets' reports.
    void Awake() override;
    // Before the first update: the trigger's id.
    void Start() override;
    // When destroyed: stops counting.
    void OnDestroy() override;

private:
    static engine::Routine Reveal(engine::Ref<ShopLoaderService> self);
    int m_CurrentLoaded = 0;
    int m_LoadAnimationHash = 0;
    engine::EventToken m_LoadedToken{};
};

struct ProductIdLoaderController {
    std::string m_ProductId;
    engine::Ref<ProductController> m_ProductController;
};

class ProductLoaderService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    std::vector<ProductIdLoaderController> m_Controllers;

    engine::Task<void> Execute();

protected:
    // When created: fills the cards.
    void Awake() override;

private:
    static engine::Task<void> Load(engine::Ref<ProductLoaderService> self);
};

class ProductPriceController : public Controller {
public:
    engine::Ref<engine::Text> m_TextPrice;
    engine::Ref<engine::Image> m_CurrencyImage;

    using Controller::Initialize;
    // Announces nothing.
    void Initialize(const ShopProductPtr& product);
};

// After each purchase, and after a purchase that failed, the wallet shows what the backend now holds: the
// profile is read again, stored under "profile" and shown.
class PurchaseWalletRefresher : public Core {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<WalletController> m_WalletController;

    // Fire and forget; a failed read leaves the wallet as it was, with its line in the log.
    void Refresh();

protected:
    // When created: follows the purchases.
    void Awake() override;
    // When destroyed: stops following them.
    void OnDestroy() override;

private:
    static engine::FireAndForget Run(engine::Ref<PurchaseWalletRefresher> self);
    engine::EventToken m_PurchasedToken{};
    engine::EventToken m_FailedToken{};
};

}  // namespace zk::Zentrik
