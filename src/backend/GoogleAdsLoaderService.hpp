#pragma once
// The Loading scene's step that starts the mobile-ads SDK. Its class-wide flag is what the rewarded adverts
// read.
#include "engine/Task.hpp"
#include "framework/Controller.hpp"

namespace zk {

class GoogleAdsLoaderService : public Service {
public:
    // The mobile-ads SDK has finished starting; stays set for the rest of the process.
    static inline bool GoogleAdsInitialized = false;

    // Clears the flag, asks the SDK to raise its events on the main thread and starts it; the task completes
    // with true once the SDK reports that it has started, whatever its status. It never fails.
    engine::Task<bool> Execute();
};

}  // namespace zk
