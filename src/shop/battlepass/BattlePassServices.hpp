#pragma once
// The battle-pass screen's services. BattlePassService loads the selected season into the grid and is the one
// place that reloads the screen: every change on the backend raises the season-change notice
// (BattlePassSeassonButtonController::OnChange), which it answers with a reload. BattlePassClaimService claims
// one step or every claimable step and reveals the win; BattlePassPurchaseService buys the GOLD or CRYPTO track
// and BattlePassPointPurchaseService the next level, both for gems after a "Confirm".
//
// Main thread only. A load, claim-all or purchase finishing after its service is gone touches nothing.
#include <cstdint>
#include <set>
#include <tuple>

#include "engine/Event.hpp"
#include "engine/EventList.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "lobby/shell/Popups.hpp"
#include "shop/BattlePass.hpp"

namespace zk::Zentrik {

class BattlePassContainerController;
class BattlePassPurchaserController;

class BattlePassService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<BattlePassContainerController> m_BattlePassContainerController;
    // The season shown first.
    std::int32_t m_SelectedSeasson = 1;

    // The season the screen shows now: changes only after a load succeeded.
    static inline std::int32_t SelectedSeasson = 1;
    static inline engine::Event<> OnBattlePassLoaded;

    // Loads the season into the grid (the answer to the season-change notice).
    void OnChange(std::int32_t seasson);

protected:
    // Before the first update: follows the season changes and raises one for the first season.
    void Start() override;
    // When destroyed: stops following them.
    void OnDestroy() override;

private:
    static engine::FireAndForget Load(engine::Ref<BattlePassService> self, std::int32_t seasson);
    engine::EventToken m_ChangeToken{};
};

class BattlePassClaimService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    // Run after each successful single claim.
    engine::EventList<> m_OnClaim;

    static inline engine::Event<> OnClaim;

    // One step; a failure anywhere is told to the player ("error_claiming_battlepass_title" for a refusal).
    void Claim(const BattlePassRewardPtr& reward);
    // Every claimable step of the shown season, shown in one showcase.
    void ClaimAll();
    void OnNext() {}

private:
    static engine::FireAndForget RunClaim(engine::Ref<BattlePassClaimService> self, BattlePassRewardPtr reward);
    static engine::FireAndForget RunClaimAll(engine::Ref<BattlePassClaimService> self);
    // The steps (season, track, step) whose claim is under way.
    std::set<std::tuple<std::int32_t, BattlePassType, std::int32_t>> m_Pending;
};

class BattlePassPurchaseService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    // Opened when the gems do not cover the GOLD or the CRYPTO track.
    engine::Ref<PopupManager> m_PopupGoldBattlePass;
    engine::Ref<PopupManager> m_PopupCryptoBattlePass;

    // Asks "Confirm"; its "Yes" runs ConfirmPurchase.
    void Purchase(BattlePassPurchaserController& button);
    engine::Task<void> ConfirmPurchase(engine::Ref<BattlePassPurchaserController> button);
};

class BattlePassPointPurchaseService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<PopupManager> m_PurchaseGemsPopup;
    // The gem price of one level.
    std::int32_t m_Price = 50;
    engine::EventList<> m_OnLevelPurchased;

    static inline engine::Event<> OnLevelPurchased;

    // A new player buys at once; anyone else is asked first.
    void Purchase();
    engine::Task<void> ConfirmPurchase();
    // The level slider's animation ended: the screen reloads.
    void OnPurchasedFinished();

protected:
    // Before the first update: follows the end of the slider animation.
    void Start() override;
    // When destroyed: stops following it.
    void OnDestroy() override;

private:
    engine::EventToken m_SliderToken{};
};

}  // namespace zk::Zentrik
