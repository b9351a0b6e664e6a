#pragma once
// The roulette pop-up's services. RouletteService fills the wheel once and spins it for a ticket;
// RouletteAdService offers and runs the advert spin and keeps the availability widget (tickets, advert offer) in
// step with the profile; RouletteRewardService reveals what the wheel stopped on. The backend decides every
// prize; a spin is paid once, on the backend.
//
// A ticket spin may be run again once the last one has ended (or failed). A spin request that fails stops the
// wheel, brings back its buttons, tells the player and closes the pop-up. Main thread only.
#include <memory>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/RewardedAdService.hpp"
#include "lobby/shell/Popups.hpp"
#include "profile/Profile.hpp"
#include "shop/Roulette.hpp"

namespace zk::Zentrik {

class RouletteController;

// Tickets ("x3") or the advert offer; hidden for a new player and when there is neither.
class RouletteAvailabilityController : public Controller {
public:
    engine::Ref<engine::Text> m_AvailableCounterText;
    engine::Ref<engine::GameObject> m_AdAvailable;
    engine::Ref<engine::GameObject> m_AvailableCounter;
    engine::Ref<RouletteController> m_RouletteController;

    using Controller::Initialize;
    // [Profile, NativeTypeControllerParams<bool> advert available].
    void Initialize(const std::vector<ParamsPtr>& params) override;
};

class RouletteService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<RouletteController> m_RouletteController;
    // Closed when a spin request fails.
    engine::Ref<PopupManager> m_RoulettePopupManager;

    // The spin button: spends a ticket.
    void Claim();
    [[nodiscard]] bool Claiming() const { return m_Claiming; }
    [[nodiscard]] const std::shared_ptr<RouletteClaimedRewardCollection>& Collection() const { return m_Collection; }

protected:
    // When created: loads the wheel and follows the ends of spins.
    void Awake() override;
    // When destroyed: stops following them.
    void OnDestroy() override;

private:
    static engine::FireAndForget LoadWheel(engine::Ref<RouletteService> self);
    static engine::FireAndForget Spin(engine::Ref<RouletteService> self);
    std::shared_ptr<RouletteClaimedRewardCollection> m_Collection;
    bool m_Claiming = false;
    engine::EventToken m_FinishToken{};
};

class RouletteAdService : public Service {
public:
    engine::Ref<DependencyInjector> m_DependencyInjector;
    engine::Ref<RewardedAdService> m_RewardedAdService;
    engine::Ref<RouletteAvailabilityController> m_RouletteAvailabilityController;
    engine::Ref<RouletteController> m_RouletteController;
    engine::Ref<PopupManager> m_RoulettePopupManager;
    engine::Ref<engine::Button> m_SeeAdButton;
    // Load an advert as soon as the profile is known and show it on the first tap.
    bool m_AutoLoad = true;
    engine::Ref<engine::GameObject> m_LoadingAd;

    // The advert button.
    void SeeAd();
    void OnProfileLoaded(const ProfilePtr& profile);

protected:
    // When created: follows the profile, the adverts, the consent and the wheel.
    void Awake() override;
    // Before the first update: the profile already stored counts as loaded.
    void Start() override;
    // When destroyed: stops following them.
    void OnDestroy() override;

private:
    static engine::FireAndForget LoadSignature(engine::Ref<RouletteAdService> self, ProfilePtr profile);
    static engine::FireAndForget AdSpin(engine::Ref<RouletteAdService> self);
    static engine::FireAndForget Refresh(engine::Ref<RouletteAdService> self);
    void OnAdLoaded(const RewardedAdService::AdPtr& advert);
    void OnAdErrorLoaded(const RewardedAdService::AdPtr& advert);
    void OnConsentUpdated(bool granted);
    void CloseAndHide();
    void Offer(bool advert);

    RewardedAdService::AdPtr m_LoadedAd;
    ProfilePtr m_Profile;
    std::shared_ptr<RouletteAdSignatureInfo> m_SignatureInfo;
    bool m_Spinning = false;
    engine::EventToken m_ProfileToken{}, m_LoadedToken{}, m_ErrorToken{}, m_RewardedToken{}, m_ConsentToken{},
        m_FinishToken{}, m_AbortToken{};
};

// Reveals what the wheel stopped on: a hero or a skin on the showcase, a box opened, any other item shown and
// left for the collectors.
class RouletteRewardService : public Service {
protected:
    // When enabled: follows the wheel's ends.
    void OnEnable() override;
    // When disabled: stops following them.
    void OnDisable() override;

private:
    engine::EventToken m_FinishToken{};
};

}  // namespace zk::Zentrik
