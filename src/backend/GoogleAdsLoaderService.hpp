#pragma once
// The Loading scene's step that starts the mobile-ads SDK. Its class-wide flag is what the rewarded adverts
// read; the step itself comes with the Loading scene.
#include "framework/Controller.hpp"

namespace zk {

class GoogleAdsLoaderService : public Service {
public:
    // The mobile-ads SDK has finished starting; stays set for the rest of the process.
    static inline bool GoogleAdsInitialized = false;
};

}  // namespace zk
