/*
 * Connects the wheel to the backend, the rewarded adverts and the reveal of the prize. A ticket
 * spin or an advert spin first starts the wheel, then asks its claimer for the result and hands
 * that to the wheel, or aborts the wheel when none comes. The wheel's static finish event then
 * frees the services for another spin, starts the reveal, and makes the advert service hide the
 * widget and reload the profile. A loaded profile leads to a new advert signature, and from there
 * to the widget being offered again. The coroutines test self after a wait, before they touch its
 * members.
 */
#include "shop/roulette/RouletteServices.hpp"

#include <exception>
#include <stdexcept>
#include <string>

#include "engine/Log.hpp"
#include "framework/AdConsentFormService.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/ProfileService.hpp"
#include "profile/ProfileUseCases.hpp"
#include "shop/RewardTrackUseCases.hpp"
#include "shop/RouletteController.hpp"
#include "shop/tracks/ClaimReveal.hpp"

namespace zk::Zentrik {

namespace {

// Throws when there is no injector. The callers run it inside their try blocks, so that ends like
// any other failed request.
template <typename T>
T& Need(const engine::Ref<DependencyInjector>& injector) {
    if (!injector) throw std::logic_error("[roulette] the service has no injector");
    return injector->Require<T>();
}

void TellSpinFailed() {
    NotificationBridge::Instance().Send("Roulette", "The spin did not go through. Please try again later.");
}

}  // namespace

// ---- Availability.

void RouletteAvailabilityController::Initialize(const std::vector<ParamsPtr>& params) {
    // Expects the profile first and the advert flag second; a missing flag counts as no advert.
    const auto profile = params.empty() ? nullptr : std::dynamic_pointer_cast<Profile>(params[0]);
    const auto advert =
        params.size() < 2 ? nullptr : std::dynamic_pointer_cast<NativeTypeControllerParams<bool>>(params[1]);
    // Without a profile, or for a new player, the widget stays hidden.
    if (!profile || profile->IsNew()) {
        Deactivate();
        return;
    }
    // Tickets go before adverts: with 2 tickets the counter shows "x2" and the wheel is in spin
    // mode even if an advert is ready.
    if (profile->RouletteTickets() > 0) {
        if (m_AvailableCounterText) m_AvailableCounterText->SetText("x" + std::to_string(profile->RouletteTickets()));
        if (m_AvailableCounter) m_AvailableCounter->SetActive(true);
        if (m_AdAvailable) m_AdAvailable->SetActive(false);
        if (m_RouletteController) m_RouletteController->SetSpinMode();
        Activate();
    } else if (advert && advert->Param()) {
        if (m_AvailableCounter) m_AvailableCounter->SetActive(false);
        if (m_AdAvailable) m_AdAvailable->SetActive(true);
        if (m_RouletteController) m_RouletteController->SetAdMode();
        Activate();
    } else {
        Deactivate();
    }
}

// ---- Ticket spins.

void RouletteService::Awake() {
    // A spin that ended (or never got its result) lets the next one start.
    m_FinishToken = RouletteController::OnRouletteFinish.Add(
        [this](const std::shared_ptr<RouletteClaimedRewardCollection>&) { m_Claiming = false; });
    LoadWheel(engine::Ref<RouletteService>(this));
}

// The event is static and outlives the service, so a handler left behind would run on a destroyed
// object.
void RouletteService::OnDestroy() { RouletteController::OnRouletteFinish.Remove(m_FinishToken); }

engine::FireAndForget RouletteService::LoadWheel(engine::Ref<RouletteService> self) {
    RouletteRewardFinder* finder =
        self->m_DependencyInjector ? self->m_DependencyInjector->Get<RouletteRewardFinder>() : nullptr;
    // Without a finder, or after a failed load, the wheel gets no prizes and its Spin keeps
    // returning false.
    if (!finder) {
        engine::Log::Error("[roulette] no RouletteRewardFinder in the injector; the wheel stays empty");
        co_return;
    }
    std::shared_ptr<RouletteRewardCollection> wheel;
    try {
        engine::Task<std::shared_ptr<RouletteRewardCollection>> load = finder->Execute();
        wheel = co_await load;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[roulette] the wheel did not load: ") + failure.what());
        co_return;
    }
    if (self && self->m_RouletteController) self->m_RouletteController->Initialize(wheel);
}

void RouletteService::Claim() {
    if (m_Claiming || !m_RouletteController) return;
    // The wheel starts before the request, so it already turns while the backend answers. If it
    // refuses to start, no claim is sent.
    if (!m_RouletteController->Spin()) return;
    // Stays set until the wheel finishes or the request fails, so further presses in between are
    // ignored.
    m_Claiming = true;
    Spin(engine::Ref<RouletteService>(this));
}

engine::FireAndForget RouletteService::Spin(engine::Ref<RouletteService> self) {
    std::shared_ptr<RouletteClaimedRewardCollection> result;
    try {
        RouletteRewardClaimer& claimer = Need<RouletteRewardClaimer>(self->m_DependencyInjector);
        engine::Task<std::shared_ptr<RouletteClaimedRewardCollection>> spin = claimer.Execute();
        result = co_await spin;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[roulette] the ticket spin failed: ") + failure.what());
    }
    if (!self) co_return;
    // An exception and an empty answer both end here. The wheel would otherwise turn without end,
    // since it only stops once it has been given a result.
    if (!result) {
        self->m_Claiming = false;
        if (self->m_RouletteController) self->m_RouletteController->Abort();
        TellSpinFailed();
        if (self->m_RoulettePopupManager) self->m_RoulettePopupManager->Close();
        co_return;
    }
    self->m_Collection = result;
    // m_Claiming is left set here; the finish event clears it when the wheel comes to rest.
    if (self->m_RouletteController) self->m_RouletteController->Claim(result);
}

// ---- Advert spins and the availability widget.

void RouletteAdService::Awake() {
    m_ProfileToken = ProfileService::OnProfileLoaded.Add([this](const ProfilePtr& p) { OnProfileLoaded(p); });
    m_LoadedToken = RewardedAdService::OnAdLoaded.Add([this](const RewardedAdService::AdPtr& a) { OnAdLoaded(a); });
    m_ErrorToken =
        RewardedAdService::OnAdErrorLoaded.Add([this](const RewardedAdService::AdPtr& a) { OnAdErrorLoaded(a); });
    // The spin starts when the advert grants its reward, not when it is shown.
    m_RewardedToken = RewardedAdService::OnAdCanRewarded.Add(
        [this](const engine::AdReward&) { AdSpin(engine::Ref<RouletteAdService>(this)); });
    m_ConsentToken = AdConsentFormService::OnConsentUpdated.Add([this](bool granted) { OnConsentUpdated(granted); });
    // The event is shared with ticket spins, so this also runs after those. The widget is hidden
    // before the refresh, because the refresh may offer it again.
    m_FinishToken =
        RouletteController::OnRouletteFinish.Add([this](const std::shared_ptr<RouletteClaimedRewardCollection>&) {
            m_Spinning = false;
            CloseAndHide();
            Refresh(engine::Ref<RouletteAdService>(this));
        });
    // SeeAd disabled the button, so an aborted spin has to enable it again.
    m_AbortToken = RouletteController::OnRouletteAborted.Add([this] {
        m_Spinning = false;
        if (m_SeeAdButton) m_SeeAdButton->SetInteractable(true);
    });
}

void RouletteAdService::Start() {
    // Picks up a profile that was stored before Awake subscribed, for which the event may not come
    // again.
    if (ProfilePtr stored = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile)) OnProfileLoaded(stored);
}

void RouletteAdService::OnDestroy() {
    ProfileService::OnProfileLoaded.Remove(m_ProfileToken);
    RewardedAdService::OnAdLoaded.Remove(m_LoadedToken);
    RewardedAdService::OnAdErrorLoaded.Remove(m_ErrorToken);
    RewardedAdService::OnAdCanRewarded.Remove(m_RewardedToken);
    AdConsentFormService::OnConsentUpdated.Remove(m_ConsentToken);
    RouletteController::OnRouletteFinish.Remove(m_FinishToken);
    RouletteController::OnRouletteAborted.Remove(m_AbortToken);
}

engine::FireAndForget RouletteAdService::Refresh(engine::Ref<RouletteAdService> self) {
    // The spin changed the tickets: the widget is offered again from the profile as the backend has it.
    ProfileFinder* finder = self->m_DependencyInjector ? self->m_DependencyInjector->Get<ProfileFinder>() : nullptr;
    // When the profile can't be read again the widget stays hidden, as CloseAndHide left it.
    if (!finder) co_return;
    ProfilePtr profile;
    try {
        engine::Task<ProfilePtr> read = finder->Execute();
        profile = co_await read;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[roulette] the profile did not reload after a spin: ") + failure.what());
        co_return;
    }
    // Takes the same path as a fresh profile, so a new signature is fetched for the next advert
    // spin too.
    if (self && profile) self->OnProfileLoaded(profile);
}

void RouletteAdService::CloseAndHide() {
    if (m_SeeAdButton) m_SeeAdButton->SetInteractable(true);
    if (m_RoulettePopupManager) m_RoulettePopupManager->Close();
    if (m_RouletteAvailabilityController) m_RouletteAvailabilityController->Deactivate();
}

// The flag says whether an advert may be offered; the widget uses it only when the profile has no
// tickets.
void RouletteAdService::Offer(bool advert) {
    if (m_RouletteAvailabilityController)
        m_RouletteAvailabilityController->Initialize(
            std::vector<ParamsPtr>{m_Profile, std::make_shared<NativeTypeControllerParams<bool>>(advert)});
}

void RouletteAdService::OnProfileLoaded(const ProfilePtr& profile) {
    LoadSignature(engine::Ref<RouletteAdService>(this), profile);
}

engine::FireAndForget RouletteAdService::LoadSignature(engine::Ref<RouletteAdService> self, ProfilePtr profile) {
    self->m_Profile = profile;
    std::shared_ptr<RouletteAdSignatureInfo> signature;
    try {
        RouletteAdSignatureFinder& finder = Need<RouletteAdSignatureFinder>(self->m_DependencyInjector);
        engine::Task<std::shared_ptr<RouletteAdSignatureInfo>> load = finder.Execute();
        signature = co_await load;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[roulette] the advert signature did not load: ") + failure.what());
    }
    if (!self) co_return;
    // A failed load and an empty answer are treated alike: the popup closes and the widget is
    // hidden.
    if (!signature) {
        self->CloseAndHide();
        co_return;
    }
    self->m_SignatureInfo = signature;
    // Tickets are offered whatever the adverts do.
    if (self->m_AutoLoad && self->m_RewardedAdService) {
        // With no tickets this hides the widget for now; OnAdLoaded shows it once an advert can be
        // shown.
        self->Offer(false);
        self->m_RewardedAdService->LoadRewardedAd();
    } else {
        // Here the advert is loaded only after the button is pressed, so it is offered before one
        // is there.
        self->Offer(true);
    }
}

void RouletteAdService::OnAdLoaded(const RewardedAdService::AdPtr& advert) {
    m_LoadedAd = advert;
    // Without auto-load the player has pressed the button and is waiting, so the loading sign goes
    // and the advert is shown at once.
    if (!m_AutoLoad) {
        if (m_LoadingAd) m_LoadingAd->SetActive(false);
        if (m_RewardedAdService && RewardedAdService::CanShow(advert)) m_RewardedAdService->ShowRewardedAd(advert);
        return;
    }
    // The advert is already kept in m_LoadedAd, but without a profile it isn't known whether
    // tickets go first.
    if (!m_Profile) return;
    if (m_Profile->RouletteTickets() != 0)
        Offer(false);
    else if (RewardedAdService::CanShow(advert))
        Offer(true);
}

void RouletteAdService::OnAdErrorLoaded(const RewardedAdService::AdPtr& /*advert*/) {
    // With auto-load the player asked for nothing, so the failure is silent and only tickets are
    // offered. Otherwise the player is waiting and gets a message.
    if (m_AutoLoad) {
        Offer(false);
        return;
    }
    NotificationBridge::Instance().SendTranslate("error_ad_title_notification", "error_ad_body_notification");
    CloseAndHide();
    if (m_LoadingAd) m_LoadingAd->SetActive(false);
}

// Consent that is granted goes straight on to the advert, as if the button had been pressed.
void RouletteAdService::OnConsentUpdated(bool granted) {
    if (granted) {
        SeeAd();
        return;
    }
    CloseAndHide();
}

void RouletteAdService::SeeAd() {
    // Blocks a second press while the advert loads or plays; CloseAndHide or an aborted spin
    // enables the button again.
    if (m_SeeAdButton) m_SeeAdButton->SetInteractable(false);
    if (!m_RewardedAdService) return;
    if (!m_AutoLoad) {
        if (m_LoadingAd) m_LoadingAd->SetActive(true);
        m_RewardedAdService->LoadRewardedAd();
        return;
    }
    // With auto-load the advert was loaded beforehand and is shown without a wait.
    if (m_LoadedAd && RewardedAdService::CanShow(m_LoadedAd)) m_RewardedAdService->ShowRewardedAd(m_LoadedAd);
}

engine::FireAndForget RouletteAdService::AdSpin(engine::Ref<RouletteAdService> self) {
    // The order matters: Spin starts the wheel as a side effect, so it is asked last, once no
    // other advert spin is running and the wheel exists.
    if (self->m_Spinning || !self->m_RouletteController || !self->m_RouletteController->Spin()) co_return;
    self->m_Spinning = true;
    std::shared_ptr<RouletteClaimedRewardCollection> result;
    try {
        RouletteAdClaimer& claimer = Need<RouletteAdClaimer>(self->m_DependencyInjector);
        // Sends the signature that LoadSignature stored with the claim.
        engine::Task<std::shared_ptr<RouletteClaimedRewardCollection>> spin = claimer.Execute(self->m_SignatureInfo);
        result = co_await spin;
    } catch (const std::exception& failure) {
        engine::Log::Error(std::string("[roulette] the advert spin failed: ") + failure.what());
    }
    if (!self) co_return;
    if (!result) {
        self->m_Spinning = false;
        // Abort raises the event handled in Awake, which also enables the button; the message and
        // the closing of the popup follow.
        if (self->m_RouletteController) self->m_RouletteController->Abort();
        TellSpinFailed();
        self->CloseAndHide();
        co_return;
    }
    if (self->m_RouletteController) self->m_RouletteController->Claim(result);
}

// ---- The reveal.

namespace {

// Takes the result by value, so it stays alive while the reveal is awaited. A hero gets the
// showcase and anything else is presented as an item; if both are set, the hero wins.
engine::FireAndForget Reveal(std::shared_ptr<RouletteClaimedRewardCollection> result) {
    if (!result) co_return;
    if (result->Hero()) {
        StartShowCase(ShowCaseOf({}, {result->Hero()}));
        co_return;
    }
    engine::Task<void> reveal = PresentWonItem(result->Item());
    co_await reveal;
}

}  // namespace

// Subscribes while enabled rather than for the whole lifetime, so a disabled service reveals
// nothing. The handler captures nothing, so a reveal under way does not depend on the service.
void RouletteRewardService::OnEnable() {
    m_FinishToken = RouletteController::OnRouletteFinish.Add(
        [](const std::shared_ptr<RouletteClaimedRewardCollection>& result) { Reveal(result); });
}

void RouletteRewardService::OnDisable() { RouletteController::OnRouletteFinish.Remove(m_FinishToken); }

}  // namespace zk::Zentrik
