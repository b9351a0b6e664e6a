/*
 * Takes one rewarded advert, held in class-wide state, from loading to reward. LoadRewardedAd
 * either reuses the kept advert or asks the SDK, and both routes end in OnLoaded, which stores a
 * new advert and announces the result. ShowRewardedAd hands OnShow to the advert as its reward
 * callback.
 */
#include "framework/RewardedAdService.hpp"

#include "backend/GoogleAdsLoaderService.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/sdk/Sdk.hpp"
#include "framework/EventDispatchers.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"

namespace zk {

engine::Event<const RewardedAdService::AdPtr&> RewardedAdService::OnAdLoaded;
engine::Event<const RewardedAdService::AdPtr&> RewardedAdService::OnAdErrorLoaded;
engine::Event<const engine::AdReward&> RewardedAdService::OnAdCanRewarded;

bool RewardedAdService::IsCachePassed() {
    // An advert loaded at second 100 expires at second 3700. With no advert kept this is false, so
    // callers must test for one separately.
    return _rewardedAd && engine::Time::RealtimeSinceStartup() - _loadedAt >= cacheTime;
}

bool RewardedAdService::CanShow(const AdPtr& rewardedAd) { return rewardedAd && rewardedAd->CanShowAd(); }

bool RewardedAdService::AdAvailable() { return CanShow(_rewardedAd); }

void RewardedAdService::LoadRewardedAd() {
    if (!GoogleAdsLoaderService::GoogleAdsInitialized) {
        // Listeners must accept a null advert here.
        OnAdErrorLoaded.Invoke(nullptr);
        return;
    }
    if (_rewardedAd && !IsCachePassed()) {
        const AdPtr kept = _rewardedAd;  // a copy: a listener may drop the class-wide one
        OnLoaded(kept, std::nullopt);
        return;
    }
    // The request left from a failed load is used again; a new one is made only when there is none
    // or the kept advert has expired.
    if (!_adRequest || IsCachePassed()) _adRequest = std::make_shared<const engine::AdRequest>();
    engine::Sdk::Ads().LoadRewardedAd(_adUnitId, _adRequest, &RewardedAdService::OnLoaded);
}

void RewardedAdService::OnLoaded(const AdPtr& ad, const std::optional<engine::AdError>& error) {
    if (!ad || error) {
        engine::Log::Warning("[ads] no rewarded advert: " + (error ? error->message : std::string("none was given")));
        OnAdErrorLoaded.Invoke(ad);
        return;
    }
    // A reused advert skips this block; otherwise each reuse would restart its hour.
    if (ad != _rewardedAd) {
        std::shared_ptr<Profile> profile = SharedData<Profile>::Instance().GetStored(SharedDataKeys::Profile);
        if (!profile) engine::Log::Warning("[ads] no profile is stored: the advert's reward names no player");
        // Set before the advert is announced, so a listener that shows it at once already has the
        // player's id attached.
        ad->SetServerSideVerificationOptions(
            engine::ServerSideVerificationOptions{profile ? profile->UserId() : "", ""});
        _rewardedAd = ad;
        _loadedAt = engine::Time::RealtimeSinceStartup();
    }
    OnAdLoaded.Invoke(ad);
}

void RewardedAdService::ShowRewardedAd(const AdPtr& rewardedAd) {
    if (!AdConsentFormService::CanRequestAds()) {
        if (AdConsentFormService* consent = m_AdConsentFormService.Get())
            consent->UpdateConsent();
        else
            engine::Log::Error("[ads] adverts need consent, but '" + GetGameObject().Path() +
                               "' has no consent form service");
        return;
    }
    if (CanShow(rewardedAd)) rewardedAd->Show(&RewardedAdService::OnShow);
}

void RewardedAdService::OnShow(const engine::AdReward& reward) {
    // The advert and its request are dropped before the event, so a listener that calls
    // LoadRewardedAd from it starts a new load instead of getting the spent advert.
    if (_rewardedAd) {
        _rewardedAd->Destroy();
        _rewardedAd = nullptr;
        _adRequest = nullptr;
    }
    OnAdCanRewarded.Invoke(reward);
    SocialEventDispatcher::Dispatch("rewarded_ad_seen", "Rewarded ad has seen");
}

}  // namespace zk
