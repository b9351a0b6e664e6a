/*
 * Sells shop products for gems or tokens and plays the reveal afterwards. Purchase leads, through
 * a dialog for priced products, to AcceptPurchase, which awaits the backend's answer and stores
 * the bought showcase and its boxes in the service. RevealNext then takes one step from that
 * stored state per call. The first step follows the purchase itself; later ones are driven by the
 * scene's OnShowCaseEnded event through ContinueAfterShowCase. Work that crosses an await or a
 * dialog holds an engine::Ref and tests it again before touching the service.
 */
#include "shop/screen/CurrencyPurchases.hpp"

#include <exception>
#include <utility>

#include "backend/HttpException.hpp"
#include "engine/Log.hpp"
#include "framework/EventDispatchers.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/OpenBoxService.hpp"
#include "shop/ShopRepository.hpp"
#include "shop/ShowCaseController.hpp"
#include "shop/ShowCaseService.hpp"
#include "shop/screen/ShopWidgets.hpp"

namespace zk::Zentrik {

namespace {

ProfilePtr StoredProfile() { return SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile); }

// What the player reads when the backend refused or garbled a confirmed purchase.
std::string FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const HttpException& refused) {
        const std::string error = refused.Error();
        return std::string(refused.what()).empty() ? error : std::string(refused.what());
    } catch (const std::exception&) {
        return "The purchase could not be completed. Check your wallet before trying again.";
    }
}

// With a list price of 100 and a discount to 80 this gives "80"; without a discount it gives
// "100".
std::string DiscountedOrList(const ShopProduct& product) {
    return std::to_string(product.HasDiscount() ? product.PriceToPay() : product.Price());
}

}  // namespace

engine::Task<void> OpenPurchasedBox(int boxId) {
    OpenBoxService* opener = OpenBoxService::Instance.Get();
    if (!opener) {
        // The bought box is already in the player's inventory: it stays there unopened.
        engine::Log::Warning("[shop] box " + std::to_string(boxId) + " was bought; this scene has no box opener");
        co_return;
    }
    // A failed opening is logged and swallowed, so the caller continues normally and still takes
    // the box off its queue.
    try {
        engine::Task<void> opened = opener->Execute(boxId);
        co_await opened;
    } catch (const std::exception& failure) {
        // Bought and kept in the inventory; only its opening here failed.
        engine::Log::Error("[shop] bought box " + std::to_string(boxId) + " did not open: " + failure.what());
    }
}

void ShowPurchasedShowCase(const std::shared_ptr<ShowCase>& showCase) {
    ShowCaseService* service = ShowCaseService::Instance.Get();
    ShowCaseController* controller = service ? service->m_ShowCaseController.Get() : nullptr;
    if (!controller) {
        engine::Log::Error("[shop] the scene has no showcase; what was bought is not revealed");
        return;
    }
    controller->Initialize(std::static_pointer_cast<Params>(showCase));
}

void CurrencyPurchaseService::Awake() {
    // The event is static and shared by every selling service, so a service with nothing pending
    // is called too and drops out in ContinueAfterShowCase. The handler captures this, which is
    // why OnDestroy must remove it.
    m_ShowCaseEndedToken = ShowCaseController::OnShowCaseEnded.Add(
        [this] { ContinueAfterShowCase(engine::Ref<CurrencyPurchaseService>(this)); });
}

void CurrencyPurchaseService::OnDestroy() { ShowCaseController::OnShowCaseEnded.Remove(m_ShowCaseEndedToken); }

void CurrencyPurchaseService::Confirm(const ShopProductPtr& product, std::function<void()> accept) {
    // The product must not be null here, since its name goes into the question. The accept
    // callback lives inside the action and runs only if YES is chosen.
    auto action =
        std::make_shared<NotificationAction>("YES", [accept = std::move(accept)](const std::any&) { accept(); });
    NotificationBridge::Instance().Send(
        "Confirm", "Are you sure you want to spend " + GetProductPrice(product) + " on " + product->Name() + "?",
        action);
}

engine::Task<void> CurrencyPurchaseService::AcceptPurchase(ShopProductPtr product, ProfilePtr profile) {
    // SpentUnit() is virtual and is read now, while the service surely exists; the literal it
    // returns stays valid even if the service is destroyed during the request.
    return RunAccepted(engine::Ref<CurrencyPurchaseService>(this), std::move(product), std::move(profile), SpentUnit());
}

engine::Task<void> CurrencyPurchaseService::RunAccepted(engine::Ref<CurrencyPurchaseService> self,
                                                        ShopProductPtr product, ProfilePtr profile, const char* unit) {
    // A missing profile ends the purchase silently before anything is sent; both Purchase methods
    // can pass one.
    if (!self || !product || !profile) co_return;
    ProductPurchaser* purchaser =
        self->m_DependencyInjector ? self->m_DependencyInjector->Get<ProductPurchaser>() : nullptr;
    if (!purchaser) {
        engine::Log::Error("[shop] no ProductPurchaser in the purchase service's injector; nothing is bought");
        co_return;
    }
    std::shared_ptr<ShowCase> bought;
    std::exception_ptr failure;
    try {
        engine::Task<std::shared_ptr<ShowCase>> answer =
            purchaser->Execute(std::make_shared<ServerPurchaseReceipt>(profile->UserId(), product->Id()));
        bought = co_await answer;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // An answer without a showcase counts as a failure just like an exception, so the code below
    // can rely on bought being set.
    if (failure || !bought) {
        const std::string text = failure ? FailureText(failure) : std::string("The purchase answer was empty.");
        engine::Log::Error("[shop] the purchase of \"" + product->Id() + "\" failed: " + text);
        NotificationBridge::Instance().Send(kPurchaseFailedTitle, text);
        OnPurchaseFailed.Invoke(product);
        co_return;
    }
    // The service may have been destroyed while the request ran; then nothing is announced or
    // revealed here.
    if (!self) co_return;
    // Stored before the announcement, so listeners of OnProductPurchased already see the pending
    // boxes and showcase.
    self->m_ShowCase = bought;
    self->m_Boxes = bought->RewardCollection()->Boxes();
    OnProductPurchased.Invoke(product);
    if (product->Price() > 0)
        SocialEventDispatcher::Dispatch("fb_mobile_spent_credits",
                                        "Spent " + std::to_string(product->Price()) + " " + unit,
                                        static_cast<float>(product->Price()));
    // A listener may have destroyed the service during the announcement.
    if (!self) co_return;
    engine::Task<void> next = RevealNext(self);
    co_await next;
}

// Boxes go first, one per call, and the showcase only once the queue is empty. With boxes A and B,
// the purchase opens A, the next showcase end opens B, the one after shows the stored showcase,
// and the end after that finds nothing pending.
engine::Task<void> CurrencyPurchaseService::RevealNext(engine::Ref<CurrencyPurchaseService> self) {
    if (!self) co_return;
    if (!self->m_Boxes.empty()) {
        const int boxId = self->m_Boxes.front()->ItemId();
        engine::Task<void> opened = OpenPurchasedBox(boxId);
        co_await opened;
        // The box stays at the front until its opening returns. Both checks are repeated because
        // the service or the queue may have changed during the wait.
        if (self && !self->m_Boxes.empty()) self->m_Boxes.erase(self->m_Boxes.begin());
        co_return;
    }
    if (std::shared_ptr<ShowCase> showCase = std::move(self->m_ShowCase)) {
        // Cleared before the showcase is shown, so that its own end event does not reveal it a
        // second time.
        self->m_ShowCase = nullptr;
        self->m_Boxes.clear();
        ShowPurchasedShowCase(showCase);
    }
}

engine::FireAndForget CurrencyPurchaseService::ContinueAfterShowCase(engine::Ref<CurrencyPurchaseService> self) {
    engine::Task<void> pause = engine::DelayMs(500);
    co_await pause;
    // Tested after the half-second pause, since the service can disappear during it.
    if (!self || (self->m_Boxes.empty() && !self->m_ShowCase)) co_return;
    engine::Task<void> next = RevealNext(self);
    co_await next;
}

// ---- Gems.

std::string NormalPurchaseService::GetProductPrice(const ShopProductPtr& product) const {
    if (!product) return "";
    // "FREE" needs both a zero list price and no discount; a discounted product shows its price to
    // pay, even if that is 0.
    if (!product->HasDiscount() && product->Price() == 0) return "FREE";
    return DiscountedOrList(*product);
}

// Returns the old list price, not the amount saved: 100 reduced to 80 gives "100", and no discount
// gives an empty string.
std::string NormalPurchaseService::GetProductDiscount(const ShopProductPtr& product) const {
    return product && product->HasDiscount() ? std::to_string(product->Price()) : std::string();
}

bool NormalPurchaseService::IsFree(const ShopProductPtr& product) const { return product && product->Price() == 0; }

void NormalPurchaseService::Purchase(const ShopProductPtr& product) {
    if (!product) return;
    ProfilePtr profile = StoredProfile();
    // Free products skip both the balance check and the dialog.
    if (IsFree(product)) {
        engine::Forget(AcceptPurchase(product, profile));
        return;
    }
    if (!profile) return;
    // Without a handler the balance is not checked here and the dialog follows directly. A handler
    // that answers false ends the purchase, having dealt with the player itself.
    if (InvalidPurchaseHandler* handler = m_InvalidPurchaseHandler.Get();
        handler && !handler->CanPurchase(product, profile))
        return;
    engine::Ref<NormalPurchaseService> self(this);
    Confirm(product, [self, product, profile] {
        // The dialog can outlive the service, in which case YES does nothing.
        if (self) engine::Forget(self->AcceptPurchase(product, profile));
    });
}

// ---- Tokens.

std::string CryptoPurchaseService::GetProductPrice(const ShopProductPtr& product) const {
    return product ? DiscountedOrList(*product) : std::string();
}

std::string CryptoPurchaseService::GetProductDiscount(const ShopProductPtr& product) const {
    return product && product->HasDiscount() ? std::to_string(product->Price()) : std::string();
}

// No balance check or free-product shortcut here, unlike the gem service.
void CryptoPurchaseService::Purchase(const ShopProductPtr& product) {
    if (!product) return;
    engine::Ref<CryptoPurchaseService> self(this);
    Confirm(product, [self, product] {
        if (self) engine::Forget(self->AcceptPurchase(product, StoredProfile()));
    });
}

// ---- Short of gems.

bool FilterProductsAndHighlightOnNormalInvalidPurchase::CanPurchase(const ShopProductPtr& m_Product,
                                                                    const ProfilePtr& m_Profile) {
    ProductCategoriesController* categories = m_ProductCategoriesController.Get();
    // Anything missing blocks the purchase without a notification.
    if (!m_Profile || !categories || !m_Product) return false;
    const std::int32_t price = m_Product->PriceToPay();
    // Compared with the price after discount, and an exact match is enough: 80 gems buy a product
    // at 80.
    if (m_Profile->Wallet()->Balances()->Gems() >= price) return true;
    ShopProductPtr gemPack;
    // Takes the first match in list order, not the smallest: for a price of 80 and packs of 50,
    // 500 and 100, it picks 500. If none is large enough, gemPack stays null.
    for (const ShopProductPtr& candidate : categories->GetShopProducts()) {
        if (candidate->Item() && candidate->Item()->ItemId() == 1 &&
            candidate->Item()->ItemAmount() >= static_cast<float>(price)) {
            gemPack = candidate;
            break;
        }
    }
    // Names the full price, not the shortfall: holding 30 gems for a price of 80 still reads "Do
    // you need 80 GEMS".
    NotificationBridge::Instance().Send("", "Do you need " + std::to_string(price) + " GEMS", true);
    categories->FilterProduct(gemPack);
    return false;
}

}  // namespace zk::Zentrik
