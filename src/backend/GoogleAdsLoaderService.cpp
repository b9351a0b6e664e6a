/*
 * Turns the ads SDK's start callback into an awaitable task: the callback sets the class-wide flag
 * first, then completes the task.
 */
#include "backend/GoogleAdsLoaderService.hpp"

#include "engine/sdk/Sdk.hpp"

namespace zk {

engine::Task<bool> GoogleAdsLoaderService::Execute() {
    GoogleAdsInitialized = false;
    engine::TaskCompletionSource<bool> started;
    engine::AdsSdk& ads = engine::Sdk::Ads();
    ads.SetRaiseEventsOnMainThread(true);
    ads.Initialize([started]() mutable {
        GoogleAdsInitialized = true;
        started.TrySetResult(true);
    });
    return started.Task();
}

}  // namespace zk
