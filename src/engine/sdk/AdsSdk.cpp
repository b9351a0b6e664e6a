/*
 * Plays the part of an advert and consent service by answering from an editable script, without
 * showing anything. Calls are recorded at once, while answers are posted through PostSdkNotice, so
 * callbacks do not run inside the call that asked for them. The service and its adverts share one
 * script, which lets a later edit reach adverts already loaded. Consent lives in a separate shared
 * state that pending notices hold as well.
 */
#include "engine/sdk/AdsSdk.hpp"

#include "engine/Log.hpp"
#include "engine/sdk/Notice.hpp"

namespace engine {

StandInRewardedAd::StandInRewardedAd(std::string adUnitId, std::shared_ptr<const AdRequest> request,
                                     std::shared_ptr<const StandInAdsScript> script)
    : m_AdUnitId(std::move(adUnitId)), m_Request(std::move(request)), m_Script(std::move(script)) {}

void StandInRewardedAd::Show(std::function<void(const AdReward&)> onUserEarnedReward) {
    ++m_ShowCalls;
    // The notices keep the advert alive until they have run, as a service showing it would.
    std::shared_ptr<StandInRewardedAd> self = shared_from_this();
    // Only a successful show sets m_Shown. After a FailsToShow outcome the advert can still be
    // shown, and a later call reads the script afresh.
    if (!CanShowAd()) {
        Log::Warning("[sdk] ads: a rewarded advert was shown again or after Destroy");
        PostSdkNotice([self] { self->OnAdFailedToShow.Invoke(AdError{1, "the advert cannot be shown"}); });
        return;
    }
    const AdShowOutcome outcome = m_Script->showOutcome;
    if (outcome == AdShowOutcome::FailsToShow) {
        PostSdkNotice([self] { self->OnAdFailedToShow.Invoke(AdError{2, "the advert failed to show"}); });
        return;
    }
    m_Shown = true;
    // Outcome and reward are copied now, so script edits made before the notice runs do not alter
    // this showing. The reward callback comes before OnAdClosed, and ClosedWithoutReward skips
    // only the former.
    PostSdkNotice([self, outcome, reward = m_Script->reward, earned = std::move(onUserEarnedReward)] {
        if (outcome == AdShowOutcome::Rewarded && earned) earned(reward);
        self->OnAdClosed.Invoke();
    });
}

StandInAdsSdk::StandInAdsSdk() : m_Script(std::make_shared<StandInAdsScript>()), m_State(std::make_shared<State>()) {}

void StandInAdsSdk::Initialize(std::function<void()> onInitialized) {
    ++m_InitializeCalls;
    if (!m_Script->initializeAnswers || !onInitialized) return;
    PostSdkNotice(std::move(onInitialized));
}

void StandInAdsSdk::LoadRewardedAd(const std::string& adUnitId, std::shared_ptr<const AdRequest> request,
                                   std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)> onLoaded) {
    m_Loads.push_back(LoadCall{adUnitId, request});
    std::shared_ptr<StandInRewardedAd> ad;
    std::optional<AdError> error = m_Script->loadError;
    if (!error) {
        ad = std::make_shared<StandInRewardedAd>(adUnitId, std::move(request), m_Script);
        // Kept even when the caller passed no callback, so the record also holds the advert alive.
        m_Ads.push_back(ad);
    }
    if (!onLoaded) return;
    // Exactly one of the two is set: an advert without an error, or a null advert with one.
    PostSdkNotice([ad, error, done = std::move(onLoaded)] { done(ad, error); });
}

bool StandInAdsSdk::CanRequestAds() const { return m_Script->canRequestAds || m_State->consentObtained; }

void StandInAdsSdk::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                             std::function<void(std::optional<AdError>)> onUpdated) {
    (void)parameters;
    ++m_ConsentInfoRequests;
    if (!onUpdated) return;
    PostSdkNotice([error = m_Script->consentInfoError, done = std::move(onUpdated)] { done(error); });
}

void StandInAdsSdk::LoadAndShowConsentFormIfRequired(std::function<void(std::optional<AdError>)> onDismissed) {
    const bool shown = m_Script->consentFormRequired && !m_State->consentObtained;
    std::optional<AdError> error;
    if (shown) {
        ++m_State->formsShown;
        error = m_Script->consentFormError;
    }
    // A form completed without an error gives the consent; the form is not required again.
    PostSdkNotice([state = m_State, shown, error, done = std::move(onDismissed)] {
        if (shown && !error) state->consentObtained = true;
        if (done) done(error);
    });
}

}  // namespace engine
