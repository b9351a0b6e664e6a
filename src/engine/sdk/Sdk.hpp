#pragma once
// The registry of the platform services: the installed implementation of each, a stand-in unless one was
// installed. Game code calls them through here; tests install stand-ins they script and read back.
//
//   auto ads = std::make_shared<engine::StandInAdsSdk>();
//   ads->Script().consentFormRequired = true;
//   engine::Sdk::Install(ads);
//   engine::Sdk::Ads().LoadAndShowConsentFormIfRequired(...);
//
// Main thread only. Installing replaces (and releases) the one before: hold no reference across an Install.
#include <memory>

#include "engine/sdk/AdsSdk.hpp"
#include "engine/sdk/AnalyticsSdk.hpp"
#include "engine/sdk/AppUpdateService.hpp"
#include "engine/sdk/AttributionSdk.hpp"
#include "engine/sdk/GamesSignIn.hpp"
#include "engine/sdk/ShareSheet.hpp"
#include "engine/sdk/SocialSdk.hpp"

namespace engine {

class Sdk {
public:
    Sdk() = delete;

    static SocialSdk& Social();
    static AnalyticsSdk& Analytics();
    static AttributionSdk& Attribution();
    static AdsSdk& Ads();
    static AppUpdateService& AppUpdate();
    static GamesSignIn& GamesServices();
    static ShareSheet& Share();

    // Installs an implementation; an empty pointer puts a fresh stand-in back.
    static void Install(std::shared_ptr<SocialSdk> sdk);
    static void Install(std::shared_ptr<AnalyticsSdk> sdk);
    static void Install(std::shared_ptr<AttributionSdk> sdk);
    static void Install(std::shared_ptr<AdsSdk> sdk);
    static void Install(std::shared_ptr<AppUpdateService> sdk);
    static void Install(std::shared_ptr<GamesSignIn> sdk);
    static void Install(std::shared_ptr<ShareSheet> sdk);

    // Fresh stand-ins everywhere.
    static void Reset();
};

}  // namespace engine
