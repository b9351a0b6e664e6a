#pragma once
// Rewarded adverts: loads one, keeps it class-wide for reuse (an hour from its load), shows it, and
// announces the outcome through three class-wide events (the roulette's advert service listens).
//
//   RewardedAdService::OnAdLoaded.Add([](const auto& ad) { ShowWatchButton(ad); });
//   m_RewardedAdService->LoadRewardedAd();
//   m_RewardedAdService->ShowRewardedAd(ad);      // the consent step instead while adverts may not be requested
//
// Main thread only: the SDK raises its callbacks there (the Loading scene asks it to).
#include <memory>
#include <optional>
#include <string>

#include "engine/Event.hpp"
#include "engine/Object.hpp"
#include "engine/sdk/AdsSdk.hpp"
#include "framework/AdConsentFormService.hpp"
#include "framework/Controller.hpp"

namespace zk {

class RewardedAdService : public Service {
public:
    using AdPtr = std::shared_ptr<engine::RewardedAd>;

    // A setting: the rewarded advert unit of the game's ads account.
    std::string _adUnitId = "standin-rewarded-unit";
    // Designer-set.
    engine::Ref<AdConsentFormService> m_AdConsentFormService;

    // The advert kept for reuse and its request, class-wide; cleared only when an advert has rewarded.
    static inline AdPtr _rewardedAd;
    static inline std::shared_ptr<const engine::AdRequest> _adRequest;
    // How long a kept advert is reused, in seconds from its load.
    static constexpr double cacheTime = 3600;
    // When the kept advert was loaded (real time since start-up, seconds).
    static inline double _loadedAt = 0;

    // The advert now ready.
    static engine::Event<const AdPtr&> OnAdLoaded;
    // The advert of a failed load, or nothing (also when the SDK has not started).
    static engine::Event<const AdPtr&> OnAdErrorLoaded;
    // The reward the player earned.
    static engine::Event<const engine::AdReward&> OnAdCanRewarded;

    // The kept advert when it is younger than cacheTime; otherwise a new load (with a new request once the
    // kept advert has expired or none is kept). Raises OnAdLoaded or OnAdErrorLoaded.
    void LoadRewardedAd();
    // Without consent to request adverts: the consent step, nothing shown. Otherwise shows the advert when it
    // can be shown, with OnShow for the reward; else nothing.
    void ShowRewardedAd(const AdPtr& rewardedAd);
    // The reward: the kept advert is destroyed and forgotten with its request, OnAdCanRewarded is raised and
    // "rewarded_ad_seen" goes to the social SDK.
    static void OnShow(const engine::AdReward& reward);

    [[nodiscard]] static bool AdAvailable();
    [[nodiscard]] static bool CanShow(const AdPtr& rewardedAd);
    // The reuse check: an advert is kept and was loaded at least cacheTime seconds ago.
    [[nodiscard]] static bool IsCachePassed();

    void RegisterEventHandlers(const AdPtr& /*ad*/) {}
    void UnregisterEventHandlers(const AdPtr& /*ad*/) {}

private:
    static void OnLoaded(const AdPtr& ad, const std::optional<engine::AdError>& error);
};

}  // namespace zk
