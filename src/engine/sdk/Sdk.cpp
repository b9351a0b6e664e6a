#include "engine/sdk/Sdk.hpp"

namespace engine {

namespace {

struct Installed {
    std::shared_ptr<SocialSdk> social;
    std::shared_ptr<AnalyticsSdk> analytics;
    std::shared_ptr<AttributionSdk> attribution;
    std::shared_ptr<AdsSdk> ads;
    std::shared_ptr<AppUpdateService> appUpdate;
    std::shared_ptr<GamesSignIn> gamesServices;
    std::shared_ptr<ShareSheet> share;
};

// The function-local static is built on the first call, so the registry is ready whenever it is
// first used, even during static initialisation elsewhere.
Installed& Registry() {
    static Installed installed;
    return installed;
}

// The installed one, or a stand-in made on first use.
template <typename Interface, typename StandIn>
Interface& Get(std::shared_ptr<Interface>& slot) {
    if (!slot) slot = std::make_shared<StandIn>();
    return *slot;
}

}  // namespace

SocialSdk& Sdk::Social() { return Get<SocialSdk, StandInSocialSdk>(Registry().social); }
AnalyticsSdk& Sdk::Analytics() { return Get<AnalyticsSdk, StandInAnalyticsSdk>(Registry().analytics); }
AttributionSdk& Sdk::Attribution() { return Get<AttributionSdk, StandInAttributionSdk>(Registry().attribution); }
AdsSdk& Sdk::Ads() { return Get<AdsSdk, StandInAdsSdk>(Registry().ads); }
AppUpdateService& Sdk::AppUpdate() { return Get<AppUpdateService, StandInAppUpdateService>(Registry().appUpdate); }
GamesSignIn& Sdk::GamesServices() { return Get<GamesSignIn, StandInGamesSignIn>(Registry().gamesServices); }
ShareSheet& Sdk::Share() { return Get<ShareSheet, StandInShareSheet>(Registry().share); }

void Sdk::Install(std::shared_ptr<SocialSdk> sdk) { Registry().social = std::move(sdk); }
void Sdk::Install(std::shared_ptr<AnalyticsSdk> sdk) { Registry().analytics = std::move(sdk); }
void Sdk::Install(std::shared_ptr<AttributionSdk> sdk) { Registry().attribution = std::move(sdk); }
void Sdk::Install(std::shared_ptr<AdsSdk> sdk) { Registry().ads = std::move(sdk); }
void Sdk::Install(std::shared_ptr<AppUpdateService> sdk) { Registry().appUpdate = std::move(sdk); }
void Sdk::Install(std::shared_ptr<GamesSignIn> sdk) { Registry().gamesServices = std::move(sdk); }
void Sdk::Install(std::shared_ptr<ShareSheet> sdk) { Registry().share = std::move(sdk); }

void Sdk::Reset() { Registry() = Installed{}; }

}  // namespace engine
