/*
 * Runs the battle-pass screen's loads, claims and purchases as coroutines over use cases taken
 * from the injector. Changes on the backend lead to a season-change notice, which
 * BattlePassService answers by fetching the three tracks again. Once the grid has taken them it
 * updates SelectedSeasson and raises OnBattlePassLoaded; claim-all and the purchases read that
 * static season. A coroutine can outlive its service, so it holds a Ref and tests it before using
 * members after a wait.
 */
#include "shop/battlepass/BattlePassServices.hpp"

#include <exception>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "backend/HttpException.hpp"
#include "engine/Log.hpp"
#include "framework/EventDispatchers.hpp"
#include "framework/NotificationAction.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/BattlePassRepository.hpp"
#include "shop/BattlePassSeassonButtonController.hpp"
#include "shop/battlepass/BattlePassWidgets.hpp"
#include "shop/tracks/ClaimReveal.hpp"

namespace zk::Zentrik {

namespace {

// A missing wallet or missing balances count as 0 gems, so a positive price then leads to the
// popup instead of a purchase.
double GemsOf(const Profile& profile) {
    const auto& wallet = profile.Wallet();
    return wallet && wallet->Balances() ? wallet->Balances()->Gems() : 0.0;
}

// The callback is moved into the notification's action and runs when the player answers, long
// after this call has returned. Whatever it captures must allow for objects destroyed in between.
void AskConfirm(const std::string& message, std::function<void()> yes) {
    NotificationBridge::Instance().Send(
        "Confirm", message,
        std::make_shared<NotificationAction>("Yes", [yes = std::move(yes)](const std::any&) { yes(); }));
}

void RaiseSeasonChange(std::int32_t seasson) { BattlePassSeassonButtonController::OnChange.Invoke(seasson); }

}  // namespace

// ---- BattlePassService.

void BattlePassService::Start() {
    // Subscribing comes before the notice raised below, otherwise this service would miss it and
    // the first season would not load.
    m_ChangeToken = BattlePassSeassonButtonController::OnChange.Add(this, &BattlePassService::OnChange);
    // The static value may still be that of an earlier screen, so it is set here ahead of the
    // first load.
    SelectedSeasson = m_SelectedSeasson;
    RaiseSeasonChange(m_SelectedSeasson);
}

// The event is static and outlives the service, so the handler bound to this object has to come
// off with it.
void BattlePassService::OnDestroy() { BattlePassSeassonButtonController::OnChange.Remove(m_ChangeToken); }

void BattlePassService::OnChange(std::int32_t seasson) { Load(engine::Ref<BattlePassService>(this), seasson); }

engine::FireAndForget BattlePassService::Load(engine::Ref<BattlePassService> self, std::int32_t seasson) {
    BattlePassFinder* finder =
        self->m_DependencyInjector ? self->m_DependencyInjector->Get<BattlePassFinder>() : nullptr;
    if (!finder) {
        engine::Log::Error("[battle-pass] no BattlePassFinder in the screen's injector; the screen stays empty");
        co_return;
    }
    // Read before the wait, so the grid gets the profile that was stored when the load began.
    const ProfilePtr profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    std::vector<BattlePassPtr> tracks;
    try {
        engine::Task<std::vector<BattlePassPtr>> load = finder->Execute(seasson);
        tracks = co_await load;
    } catch (const std::exception& failure) {
        // The screen keeps the season it showed.
        engine::Log::Error("[battle-pass] season " + std::to_string(seasson) + " did not load: " + failure.what());
        co_return;
    }
    if (!self) co_return;
    // The tracks are told apart by position: FREE, GOLD, CRYPTO. A list of another length or with
    // a null entry is refused here, before the grid is touched.
    if (tracks.size() != 3 || !tracks[0] || !tracks[1] || !tracks[2]) {
        engine::Log::Error("[battle-pass] season " + std::to_string(seasson) + " came without its three tracks");
        co_return;
    }
    if (BattlePassContainerController* container = self->m_BattlePassContainerController.Get()) {
        try {
            // The profile goes fourth, where the container looks for it. Initialize throws when
            // the season has more steps than the grid has columns; SelectedSeasson then keeps its
            // value.
            container->Initialize(std::vector<ParamsPtr>{tracks[0], tracks[1], tracks[2], profile});
        } catch (const std::exception& failure) {
            engine::Log::Error(std::string("[battle-pass] the grid could not show the season: ") + failure.what());
            co_return;
        }
    }
    // Set before the event is raised, because listeners such as the season buttons read it to
    // choose their sprite.
    SelectedSeasson = seasson;
    OnBattlePassLoaded.Invoke();
}

// ---- BattlePassClaimService.

void BattlePassClaimService::Claim(const BattlePassRewardPtr& reward) {
    RunClaim(engine::Ref<BattlePassClaimService>(this), reward);
}

engine::FireAndForget BattlePassClaimService::RunClaim(engine::Ref<BattlePassClaimService> self,
                                                       BattlePassRewardPtr reward) {
    if (!reward) co_return;
    // A second click on a step whose claim is under way asks nothing more.
    const std::tuple<std::int32_t, BattlePassType, std::int32_t> key{reward->Seasson(), reward->Type(),
                                                                     reward->Index()};
    // The insert fails for a key already in the set. Season 2, GOLD, step 4 and season 2, FREE,
    // step 4 are different keys, so both claims may run at once.
    if (!self->m_Pending.insert(key).second) co_return;
    try {
        BattlePassClaimer* claimer =
            self->m_DependencyInjector ? self->m_DependencyInjector->Get<BattlePassClaimer>() : nullptr;
        // Thrown instead of returned, so that the handler below releases the key and tells the
        // player.
        if (!claimer) throw std::logic_error("no BattlePassClaimer in the screen's injector");
        engine::Task<std::shared_ptr<BattlePassClaimedReward>> claim = claimer->Execute(reward);
        const std::shared_ptr<BattlePassClaimedReward> result = co_await claim;
        // The key is released as soon as the backend has answered, not after the reveal. The
        // static event and the reload below do not need the service and run even when it is gone.
        if (self) {
            self->m_Pending.erase(key);
            self->m_OnClaim.Invoke();
        }
        OnClaim.Invoke();
        RaiseSeasonChange(reward->Seasson());
        // Tested after the reload was raised, so the grid is refreshed even when there is nothing
        // to reveal.
        if (!result) throw std::runtime_error("the claim gave nothing");
        if (result->Hero()) {
            StartShowCase(ShowCaseOf({}, {result->Hero()}));
        } else {
            engine::Task<void> reveal = PresentWonItem(result->Item());
            co_await reveal;
        }
    } catch (const HttpException& refusal) {
        // Handlers are tried in order, so this one has to stay ahead of the general one for a
        // refusal to get its own text.
        if (self) self->m_Pending.erase(key);
        engine::Log::Error(std::string("[battle-pass] the claim was refused: ") + refusal.what());
        NotificationBridge::Instance().SendTranslate("error_claiming_battlepass_title",
                                                     "error_claiming_battlepass_body");
    } catch (const std::exception& failure) {
        // The key may already be gone when the failure came after the claim itself; erasing it
        // again does nothing.
        if (self) self->m_Pending.erase(key);
        engine::Log::Error(std::string("[battle-pass] the claim failed: ") + failure.what());
        NotificationBridge::Instance().Send("Unknown error: BP04", "Unkown error contact with support.");
    }
}

void BattlePassClaimService::ClaimAll() { RunClaimAll(engine::Ref<BattlePassClaimService>(this)); }

engine::FireAndForget BattlePassClaimService::RunClaimAll(engine::Ref<BattlePassClaimService> self) {
    // Copied before the wait, so the reload asks for the season that was claimed even if the
    // player has switched meanwhile.
    const std::int32_t seasson = BattlePassService::SelectedSeasson;
    BattlePassFullClaimer* claimer =
        self->m_DependencyInjector ? self->m_DependencyInjector->Get<BattlePassFullClaimer>() : nullptr;
    if (!claimer) {
        engine::Log::Error("[battle-pass] no BattlePassFullClaimer in the screen's injector");
        co_return;
    }
    std::shared_ptr<ShowCase> won;
    try {
        engine::Task<std::shared_ptr<ShowCase>> claim = claimer->Execute(seasson);
        won = co_await claim;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[battle-pass] claim-all failed: ") + failure.what());
        co_return;
    }
    if (!self) co_return;
    // The reload is raised ahead of the showcase and does not depend on it: a null result reloads
    // the grid and reveals nothing.
    RaiseSeasonChange(seasson);
    if (won) StartShowCase(won);
}

// ---- BattlePassPurchaseService.

void BattlePassPurchaseService::Purchase(BattlePassPurchaserController& button) {
    const std::string track =
        button.BattlePassType() == BattlePassType::GOLD ? " GOLD BATTLE PASS " : "CRYPTO BATTLE PASS";
    // The answer may come after the service or the button is gone, so the handler holds Refs
    // instead of raw pointers. It tests the service; ConfirmPurchase tests the button.
    engine::Ref<BattlePassPurchaseService> self(this);
    engine::Ref<BattlePassPurchaserController> asking(&button);
    AskConfirm("Are you sure you want to purchase the " + track + "?", [self, asking] {
        if (self) engine::Forget(self->ConfirmPurchase(asking));
    });
}

engine::Task<void> BattlePassPurchaseService::ConfirmPurchase(engine::Ref<BattlePassPurchaserController> button) {
    const engine::Ref<BattlePassPurchaseService> self(this);
    if (!button || !m_DependencyInjector) co_return;
    // Type and price are copied before the wait, after which the button is no longer needed.
    const BattlePassType type = button->BattlePassType();
    const std::int32_t price = button->Price();
    engine::Task<ProfilePtr> read = m_DependencyInjector->Require<ProfileFinder>().Execute();
    const ProfilePtr profile = co_await read;
    if (!self || !profile) co_return;
    // An exact balance is enough: at a price of 500, 500 gems go on to the purchase and 499 open
    // the popup of the chosen track.
    if (GemsOf(*profile) < price) {
        if (PopupManager* popup =
                (type == BattlePassType::GOLD ? self->m_PopupGoldBattlePass : self->m_PopupCryptoBattlePass).Get())
            popup->Open();
        co_return;
    }
    engine::Task<void> purchase =
        self->m_DependencyInjector->Require<BattlePassPurchaser>().Execute(BattlePassService::SelectedSeasson, type);
    // If the purchase throws, neither the reload nor the social event below is reached.
    co_await purchase;
    RaiseSeasonChange(BattlePassService::SelectedSeasson);
    if (type == BattlePassType::GOLD)
        SocialEventDispatcher::Dispatch("gold_battle_pass_purchased", "Battle pass has purchased",
                                        static_cast<float>(price));
    else if (type == BattlePassType::CRYPTO)
        SocialEventDispatcher::Dispatch("crypto_battle_pass_purchased", "Battle pass has purchased",
                                        static_cast<float>(price));
}

// ---- BattlePassPointPurchaseService.

void BattlePassPointPurchaseService::Start() {
    // Last link of the chain a level purchase starts: OnLevelPurchased runs the button animation,
    // its end runs the slider animation, and the end of that one reloads the screen here.
    m_SliderToken = BattlePassSliderPuchaseAnimationController::OnBattlePassSliderPurchaseAnimationIncreased.Add(
        this, &BattlePassPointPurchaseService::OnPurchasedFinished);
}

void BattlePassPointPurchaseService::OnDestroy() {
    BattlePassSliderPuchaseAnimationController::OnBattlePassSliderPurchaseAnimationIncreased.Remove(m_SliderToken);
}

void BattlePassPointPurchaseService::OnPurchasedFinished() { RaiseSeasonChange(BattlePassService::SelectedSeasson); }

void BattlePassPointPurchaseService::Purchase() {
    const ProfilePtr profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
    // Without a stored profile the player counts as not new and is asked first.
    if (profile && profile->IsNew()) {
        engine::Forget(ConfirmPurchase());
        return;
    }
    engine::Ref<BattlePassPointPurchaseService> self(this);
    AskConfirm("Are you sure you want to purchase the next battle pass level?", [self] {
        if (self) engine::Forget(self->ConfirmPurchase());
    });
}

engine::Task<void> BattlePassPointPurchaseService::ConfirmPurchase() {
    const engine::Ref<BattlePassPointPurchaseService> self(this);
    if (!m_DependencyInjector) co_return;
    BattlePassPointPurchaser& purchaser = m_DependencyInjector->Require<BattlePassPointPurchaser>();
    // The purchaser is used after the profile read, so a Ref is kept to tell whether it still
    // exists by then; the plain reference could not.
    engine::Ref<BattlePassPointPurchaser> purchaserRef(&purchaser);
    engine::Task<ProfilePtr> read = m_DependencyInjector->Require<ProfileFinder>().Execute();
    const ProfilePtr profile = co_await read;
    if (!self || !profile || !purchaserRef) co_return;
    // With the default price of 50, 50 gems buy the level and 49 open the popup.
    if (GemsOf(*profile) < self->m_Price) {
        if (self->m_PurchaseGemsPopup) self->m_PurchaseGemsPopup->Open();
        co_return;
    }
    engine::Task<void> purchase = purchaserRef->Execute();
    co_await purchase;
    // No season change is raised here, since the reload waits for the animations this event
    // starts. The static event fires even when the service is gone; the member list needs it
    // alive.
    OnLevelPurchased.Invoke();
    if (self) self->m_OnLevelPurchased.Invoke();
}

}  // namespace zk::Zentrik
