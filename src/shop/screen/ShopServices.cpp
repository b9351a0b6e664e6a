/*
 * Loads the shop catalogue into the screen's widgets, and reads the player's wallet again after
 * purchases. A load asks the injector for a finder, awaits its answer and hands the result on,
 * with ShownCatalogue filtering what the category list receives. The coroutines that outlive a
 * call are static and take a Ref to their owner, so after an await they can tell that the owner
 * was destroyed. Event handlers capture a plain this, so an Awake that subscribes needs its
 * OnDestroy to remove the same token.
 */
#include "shop/screen/ShopServices.hpp"

#include <exception>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Routine.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/PurchaseService.hpp"
#include "shop/ShopRepository.hpp"
#include "shop/screen/CurrencyPurchases.hpp"
#include "shop/screen/ShopWidgets.hpp"

namespace zk::Zentrik {

namespace {

// The longest a load waits for m_IsReady. With a poll every 100 ms this allows about 25 polls,
// after which the load goes ahead anyway.
constexpr double kReadyWaitSeconds = 2.5;
constexpr int kReadyPollMs = 100;
constexpr int kReloadAfterPurchaseMs = 1000;

double GameClock() { return engine::Engine::Current().GetTime().time; }

// Why a product cannot be shown, or nullptr.
const char* Unshowable(const ShopProduct& product) {
    // The first failing check gives the reason, so a product with price -1 and stock -2 is logged
    // for its price alone. The discount and the stock are dereferenced, so the product must have
    // both.
    if (product.Price() < 0) return "a negative price";
    if (product.Discount()->Amount() < 0) return "a negative discount";
    if (product.Stock()->Available() < 0 || product.Stock()->Total() < 0) return "a negative stock";
    // There is no default case: a value outside the four currencies leaves the switch and reaches
    // the last return.
    switch (product.Currency()) {
        case ShopProductCurrency::FIAT:
        case ShopProductCurrency::GEMS:
        case ShopProductCurrency::ZEKO:
        case ShopProductCurrency::KV:
            return nullptr;
    }
    return "an unknown currency";
}

}  // namespace

// Builds a new ShopCategories and drops null categories. A category of three products, one priced
// -1, is replaced by a new category with the other two and the same id, name and special flag.
std::shared_ptr<ShopCategories> ShownCatalogue(const ShopCategories& catalogue) {
    std::vector<std::shared_ptr<ShopCategory>> categories;
    categories.reserve(catalogue.Categories().size());
    for (const std::shared_ptr<ShopCategory>& category : catalogue.Categories()) {
        if (!category) continue;
        std::vector<ShopProductPtr> products;
        products.reserve(category->Products().size());
        bool changed = false;
        for (const ShopProductPtr& product : category->Products()) {
            // A null product is logged with an empty id and skipped, so the code after this block
            // can dereference the product.
            if (const char* why = product ? Unshowable(*product) : "no record") {
                engine::Log::Error("[shop] product \"" + (product ? product->Id() : std::string()) +
                                   "\" of category \"" + category->Id() + "\" has " + why + "; it is not shown");
                changed = true;
                continue;
            }
            // Unlike the checks above, a negative end is only logged and does not remove the
            // product.
            if (product->Discount()->EndsIn() < 0)
                engine::Log::Error("[shop] product \"" + product->Id() +
                                   "\" has a negative discount end; shown as ended");
            products.push_back(product);
        }
        // A category that lost nothing is shared with the source catalogue instead of copied, so a
        // later change to it would show in both.
        categories.push_back(changed ? std::make_shared<ShopCategory>(category->Id(), category->Name(),
                                                                      category->Special(), std::move(products))
                                     : category);
    }
    return std::make_shared<ShopCategories>(std::move(categories));
}

// ---- ShopService.

void ShopService::Awake() {
    // The coroutine gets a Ref because its pause can outlast the service; a plain pointer could
    // dangle by the time it resumes.
    m_PurchasedToken = PurchaseService::OnProductPurchased.Add(
        [this](const ShopProductPtr&) { ReloadAfterPurchase(engine::Ref<ShopService>(this)); });
    engine::Forget(Execute());
}

void ShopService::OnDestroy() { PurchaseService::OnProductPurchased.Remove(m_PurchasedToken); }

engine::Task<void> ShopService::Execute() { return Load(engine::Ref<ShopService>(this)); }

engine::Task<void> ShopService::Load(engine::Ref<ShopService> self) {
    const double start = GameClock();
    // The service is tested first on each turn, since it may be destroyed during a poll. An unset
    // m_IsReady skips the wait.
    while (self && self->m_IsReady && !self->m_IsReady() && GameClock() - start < kReadyWaitSeconds) {
        engine::Task<void> poll = engine::DelayMs(kReadyPollMs);
        co_await poll;
    }
    if (!self) co_return;
    ProductsFinder* finder = self->m_DependencyInjector ? self->m_DependencyInjector->Get<ProductsFinder>() : nullptr;
    if (!finder) {
        engine::Log::Error("[shop] no ProductsFinder in the shop service's injector; the shop stays empty");
        co_return;
    }
    std::shared_ptr<ShopCategories> catalogue;
    try {
        // The call and the await are both inside the try, so an exception from either is logged
        // and the list keeps what it showed.
        engine::Task<std::shared_ptr<ShopCategories>> answer = finder->Execute();
        catalogue = co_await answer;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[shop] the catalogue did not load: ") + failure.what());
        co_return;
    }
    // The service may have gone while the answer was awaited, so self is tested again before its
    // members are read.
    if (!self || !catalogue) co_return;
    if (ProductCategoriesController* list = self->m_ProductCategoriesController.Get())
        list->Initialize(ShownCatalogue(*catalogue));
}

// Each purchase starts its own pause, so two purchases in quick succession lead to two reloads.
engine::FireAndForget ShopService::ReloadAfterPurchase(engine::Ref<ShopService> self) {
    engine::Task<void> pause = engine::DelayMs(kReloadAfterPurchaseMs);
    co_await pause;
    if (!self) co_return;
    engine::Task<void> reload = self->Execute();
    co_await reload;
}

std::string ShopService::GetPrice(const ShopProductPtr& product) {
    if (!product) return "";
    switch (product->Currency()) {
        case ShopProductCurrency::ZEKO:
        case ShopProductCurrency::KV:
            return std::to_string(product->PriceToPay());
        case ShopProductCurrency::GEMS:
            // The word depends on the undiscounted price: a gems product at price 0 without a
            // discount reads "FREE", while a KV product at 0 shows the number.
            if (product->HasDiscount()) return std::to_string(product->PriceToPay());
            return product->Price() == 0 ? "FREE" : std::to_string(product->Price());
        case ShopProductCurrency::FIAT:
            return std::to_string(product->PriceToPay());
    }
    return "FREE";
}

// ---- ShopLoaderService.

void ShopLoaderService::Awake() {
    m_LoadedToken = Controller::OnControllerLoaded.Add([this](Controller& c) { OnControllerLoaded(c); });
}

void ShopLoaderService::Start() { m_LoadAnimationHash = engine::Animator::StringToHash("Load"); }

void ShopLoaderService::OnDestroy() { Controller::OnControllerLoaded.Remove(m_LoadedToken); }

// Reports from controllers that are not listed are ignored. With two listed, the first report
// makes the count 1 and the second makes it 2, which starts Reveal. The count never goes down, so
// a further report from a listed controller starts Reveal again.
void ShopLoaderService::OnControllerLoaded(Controller& controller) {
    bool listed = false;
    for (const engine::Ref<Controller>& awaited : m_ControllersToAwait) listed = listed || awaited.Get() == &controller;
    if (!listed) return;
    ++m_CurrentLoaded;
    if (m_CurrentLoaded >= static_cast<int>(m_ControllersToAwait.size()))
        StartRoutine(Reveal(engine::Ref<ShopLoaderService>(this)));
}

engine::Routine ShopLoaderService::Reveal(engine::Ref<ShopLoaderService> self) {
    co_await engine::EndOfFrame{};
    // A destroyed service also satisfies the condition, so the routine ends instead of waiting for
    // a flag nobody can read; the test below then skips the trigger.
    co_await engine::WaitUntil{[self] { return !self || !self->m_IsReady || self->m_IsReady(); }};
    if (self && self->m_Animator) self->m_Animator->SetTrigger(self->m_LoadAnimationHash);
}

// ---- ProductLoaderService.

void ProductLoaderService::Awake() { engine::Forget(Execute()); }

engine::Task<void> ProductLoaderService::Execute() { return Load(engine::Ref<ProductLoaderService>(this)); }

engine::Task<void> ProductLoaderService::Load(engine::Ref<ProductLoaderService> self) {
    ProductsFinder* finder =
        self && self->m_DependencyInjector ? self->m_DependencyInjector->Get<ProductsFinder>() : nullptr;
    if (!finder) co_return;
    std::shared_ptr<ShopCategories> catalogue;
    try {
        engine::Task<std::shared_ptr<ShopCategories>> answer = finder->Execute();
        catalogue = co_await answer;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[shop] the product cards did not load: ") + failure.what());
        co_return;
    }
    if (!self || !catalogue) co_return;
    // An id the catalogue lacks, or an entry without a card, is passed over and the remaining
    // cards are still filled.
    for (const ProductIdLoaderController& entry : self->m_Controllers) {
        ShopProductPtr product = catalogue->GetShopProduct(entry.m_ProductId);
        if (product && entry.m_ProductController) entry.m_ProductController->Initialize(product);
    }
}

// ---- ProductPriceController.

void ProductPriceController::Initialize(const ShopProductPtr& product) {
    if (m_TextPrice) m_TextPrice->SetText(ShopService::GetPrice(product));
}

// ---- PurchaseWalletRefresher.

void PurchaseWalletRefresher::Awake() {
    m_PurchasedToken = PurchaseService::OnProductPurchased.Add([this](const ShopProductPtr&) { Refresh(); });
    // A failed purchase refreshes too, so the wallet shown is replaced by the profile as it is
    // read afterwards.
    m_FailedToken = CurrencyPurchaseService::OnPurchaseFailed.Add([this](const ShopProductPtr&) { Refresh(); });
}

void PurchaseWalletRefresher::OnDestroy() {
    PurchaseService::OnProductPurchased.Remove(m_PurchasedToken);
    CurrencyPurchaseService::OnPurchaseFailed.Remove(m_FailedToken);
}

void PurchaseWalletRefresher::Refresh() { Run(engine::Ref<PurchaseWalletRefresher>(this)); }

engine::FireAndForget PurchaseWalletRefresher::Run(engine::Ref<PurchaseWalletRefresher> self) {
    ProfileFinder* finder =
        self && self->m_DependencyInjector ? self->m_DependencyInjector->Get<ProfileFinder>() : nullptr;
    if (!finder) {
        engine::Log::Error("[shop] no ProfileFinder in the wallet refresher's injector; the wallet is not refreshed");
        co_return;
    }
    ProfilePtr profile;
    try {
        engine::Task<ProfilePtr> answer = finder->Execute();
        profile = co_await answer;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[shop] the wallet was not refreshed: ") + failure.what());
        co_return;
    }
    if (!profile) co_return;
    // The shared profile is stored even if the refresher was destroyed during the await; only the
    // widget update needs it alive.
    SharedData<Profile>::Instance().Store(SharedDataKeys::Profile, profile);
    if (self && self->m_WalletController) self->m_WalletController->Initialize(profile->Wallet());
}

}  // namespace zk::Zentrik
