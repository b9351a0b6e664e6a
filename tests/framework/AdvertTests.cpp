// Rewarded adverts and the advertising consent on the ads stand-in; the consent failures' diagnostic events
// are seen arriving at the local backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/GoogleAdsLoaderService.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/sdk/Sdk.hpp"
#include "framework/AdConsentFormService.hpp"
#include "framework/RewardedAdService.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"
#include "support/BackendFixture.hpp"

namespace {

using zk::AdConsentFormService;
using zk::RewardedAdService;
using AdPtr = RewardedAdService::AdPtr;

class AdvertTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        ads = std::make_shared<engine::StandInAdsSdk>();
        engine::Sdk::Install(ads);
        social = std::make_shared<engine::StandInSocialSdk>();
        engine::Sdk::Install(social);
        // A load is refused while this flag is false, as the first test shows, so it is raised
        // here for the others.
        zk::GoogleAdsLoaderService::GoogleAdsInitialized = true;
        // Static state outlives the component. An advert kept from an earlier test would be handed
        // back without a load and upset the load counts.
        RewardedAdService::_rewardedAd = nullptr;
        RewardedAdService::_adRequest = nullptr;

        engine::Scene& scene = EmptyScene();
        engine::GameObject& object = scene.CreateGameObject("Ads");
        consent = &object.AddComponent<AdConsentFormService>();
        loading = &scene.CreateGameObject("LoadingConsent");
        // Starts hidden, so a later active state can only come from the consent step.
        loading->SetActive(false);
        consent->m_LoadingConsentForm = loading;
        service = &object.AddComponent<RewardedAdService>();
        service->m_AdConsentFormService = consent;

        // The handlers capture this fixture, so their tokens are kept and TearDown must remove
        // them before the fixture goes away.
        tokens.push_back(RewardedAdService::OnAdLoaded.Add([this](const AdPtr& ad) { loaded.push_back(ad); }));
        errorTokens.push_back(
            RewardedAdService::OnAdErrorLoaded.Add([this](const AdPtr& ad) { failed.push_back(ad); }));
        rewardToken =
            RewardedAdService::OnAdCanRewarded.Add([this](const engine::AdReward& r) { rewards.push_back(r); });
        consentToken = AdConsentFormService::OnConsentUpdated.Add([this](bool ok) { consentOutcomes.push_back(ok); });
    }
    void TearDown() override {
        for (auto token : tokens) RewardedAdService::OnAdLoaded.Remove(token);
        for (auto token : errorTokens) RewardedAdService::OnAdErrorLoaded.Remove(token);
        RewardedAdService::OnAdCanRewarded.Remove(rewardToken);
        AdConsentFormService::OnConsentUpdated.Remove(consentToken);
        RewardedAdService::_rewardedAd = nullptr;
        RewardedAdService::_adRequest = nullptr;
        // Lowered again because the flag is static and would otherwise carry over into whatever
        // test runs next.
        zk::GoogleAdsLoaderService::GoogleAdsInitialized = false;
        BackendFixture::TearDown();
        engine::Sdk::Reset();
    }

    // Loads and steps until the load has answered.
    void Load() {
        // Counted before the call because a kept advert is announced inside LoadRewardedAd itself.
        // Both outcomes count, so a failed load ends the wait too: with one advert loaded and none
        // failed the start is 1, and the wait ends once the sum reaches 2.
        const std::size_t answers = loaded.size() + failed.size();
        service->LoadRewardedAd();
        ASSERT_TRUE(Until([&] { return loaded.size() + failed.size() > answers; }));
    }

    std::shared_ptr<engine::StandInAdsSdk> ads;
    std::shared_ptr<engine::StandInSocialSdk> social;
    AdConsentFormService* consent = nullptr;
    engine::GameObject* loading = nullptr;
    RewardedAdService* service = nullptr;
    std::vector<AdPtr> loaded;
    // A failure is announced with a null advert, so the tests look at the number of entries and
    // expect the entries themselves to be null.
    std::vector<AdPtr> failed;
    std::vector<engine::AdReward> rewards;
    std::vector<bool> consentOutcomes;
    std::vector<engine::EventToken> tokens;
    std::vector<engine::EventToken> errorTokens;
    engine::EventToken rewardToken = 0;
    engine::EventToken consentToken = 0;
};

TEST_F(AdvertTest, BeforeTheSdkHasStartedALoadFailsWithNothingAndAsksNothing) {
    zk::GoogleAdsLoaderService::GoogleAdsInitialized = false;
    service->LoadRewardedAd();
    // No frame is stepped before this check: the refusal is announced within the call.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], nullptr);
    EXPECT_TRUE(ads->Loads().empty());
}

TEST_F(AdvertTest, ALoadedAdvertCarriesTheProfilesUserIdAndIsReusedWithoutANewLoad) {
    zk::ProfileHttpResponseData data;
    data.profile.id = "player-9";
    // The profile is in the shared data before the load starts, since the load has to find the
    // user id there for the advert's verification options.
    zk::SharedData<zk::Profile>::Instance().Store(zk::SharedDataKeys::Profile, zk::Profile::FromResponse(data));
    service->_adUnitId = "unit-1";
    Load();
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_EQ(ads->Loads().size(), 1u);
    EXPECT_EQ(ads->Loads()[0].adUnitId, "unit-1");
    EXPECT_EQ(ads->LoadedAds()[0]->VerificationOptions()->userId, "player-9");
    EXPECT_EQ(RewardedAdService::_rewardedAd, loaded[0]);

    service->LoadRewardedAd();  // the kept advert, at once
    // The second announcement arrives without stepping the engine, and it carries the same advert
    // pointer.
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1], loaded[0]);
    EXPECT_EQ(ads->Loads().size(), 1u);
    // The shared data is a single instance for the process, so the profile is taken out again for
    // the tests that follow.
    zk::SharedData<zk::Profile>::Instance().Remove(zk::SharedDataKeys::Profile);
}

TEST_F(AdvertTest, TheKeptAdvertIsRenewedAnHourAfterItsLoadHoweverOftenItWasChecked) {
    Load();
    // Checked every frame for most of the hour: still the kept advert.
    for (int i = 0; i < 50; ++i) {
        // Each check hands back the kept advert. If a check restarted the hour, the advert would
        // never grow old here and the renewal below would not happen.
        service->LoadRewardedAd();
        // Fifty rounds of 71 seconds make 3550 seconds, just short of the 3600 in an hour.
        Engine().StepSeconds(71.0f, 1.0f);
    }
    EXPECT_EQ(ads->Loads().size(), 1u);
    EXPECT_EQ(loaded.back(), loaded.front());
    // An hour after its load (with a single check), a new advert with a new request.
    Engine().StepSeconds(60.0f, 1.0f);
    Load();
    ASSERT_EQ(ads->Loads().size(), 2u);
    // Renewal drops the old request along with the old advert, unlike the retry after a failed
    // load, which keeps its request.
    EXPECT_NE(ads->Loads()[1].request, ads->Loads()[0].request);
    EXPECT_NE(loaded.back(), loaded.front());
    // The new advert's hour starts at its own load.
    service->LoadRewardedAd();
    // Still two loads: the renewed advert is measured from its own load time, not from the first
    // one.
    EXPECT_EQ(ads->Loads().size(), 2u);
}

TEST_F(AdvertTest, AFailedLoadAnnouncesTheFailureAndTheNextTryReusesTheRequest) {
    ads->Script().loadError = engine::AdError{3, "no fill"};
    Load();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], nullptr);
    // A failed load leaves no kept advert, so the next call has to go to the SDK again.
    EXPECT_EQ(RewardedAdService::_rewardedAd, nullptr);
    EXPECT_TRUE(Logged("no fill"));
    // The request is reused by the next attempt.
    ads->Script().loadError.reset();
    Load();
    ASSERT_EQ(ads->Loads().size(), 2u);
    // Compares the request objects themselves: the failure did not discard the one made for the
    // first attempt.
    EXPECT_EQ(ads->Loads()[1].request, ads->Loads()[0].request);
}

TEST_F(AdvertTest, ARewardClearsTheKeptAdvertAndTheNextLoadStartsAfresh) {
    Load();
    // This copy holds the advert after the service has let go of it, so the same advert can be
    // offered for a second show further down.
    AdPtr ad = loaded.back();
    service->ShowRewardedAd(ad);
    ASSERT_TRUE(Until([&] { return !rewards.empty(); }));
    EXPECT_EQ(rewards[0].type, "reward");
    EXPECT_EQ(RewardedAdService::_rewardedAd, nullptr);
    // The request goes together with the advert, which is why the next load is expected to carry a
    // new one.
    EXPECT_EQ(RewardedAdService::_adRequest, nullptr);
    EXPECT_TRUE(ads->LoadedAds()[0]->IsDestroyed());
    ASSERT_EQ(social->Events().size(), 1u);
    EXPECT_EQ(social->Events()[0].name, "rewarded_ad_seen");
    EXPECT_EQ(social->Events()[0].parameters.at("fb_description"), "Rewarded ad has seen");

    Load();
    ASSERT_EQ(ads->Loads().size(), 2u);
    EXPECT_NE(ads->Loads()[1].request, ads->Loads()[0].request);
    // An advert already shown cannot be shown again: nothing happens.
    service->ShowRewardedAd(ad);
    // A few frames give a wrongly started second show the time to deliver its reward before the
    // count is checked.
    Frames(3);
    EXPECT_EQ(rewards.size(), 1u);
}

TEST_F(AdvertTest, WithoutConsentAShowRunsTheConsentStepInstead) {
    ads->Script().canRequestAds = false;
    ads->Script().consentFormRequired = true;
    // Loading works without consent; it is the show that is held back.
    Load();
    service->ShowRewardedAd(loaded.back());
    EXPECT_TRUE(loading->ActiveSelf()) << "shown while the consent information is asked for";
    ASSERT_TRUE(Until([&] { return !consentOutcomes.empty(); }));
    // Comparing the whole vector also proves that the outcome was announced exactly once.
    EXPECT_EQ(consentOutcomes, std::vector<bool>{true});
    EXPECT_FALSE(loading->ActiveSelf());
    EXPECT_EQ(ads->ConsentFormsShown(), 1);
    // The consent step takes the place of the show and does not show the advert afterwards; the
    // caller has to ask again.
    EXPECT_EQ(ads->LoadedAds()[0]->ShowCalls(), 0);
    // With consent obtained, the next show shows.
    service->ShowRewardedAd(loaded.back());
    ASSERT_TRUE(Until([&] { return !rewards.empty(); }));
}

TEST_F(AdvertTest, AConsentFailureIsAnnouncedAndReportedToTheBackend) {
    struct Case {
        const char* name;
        bool infoFails;
        const char* message;
    };
    // The two cases fail at different stages, one while asking for the information and one in the
    // form, and both must end in the same announcement and the same event.
    for (Case c : {Case{"information", true, "no network"}, Case{"form", false, "form closed badly"}}) {
        SCOPED_TRACE(c.name);
        consentOutcomes.clear();
        ads->Script().consentFormRequired = true;
        // The script lasts across the loop, so the error of the previous case is cleared before
        // the next one is set.
        ads->Script().consentInfoError.reset();
        ads->Script().consentFormError.reset();
        if (c.infoFails)
            ads->Script().consentInfoError = engine::AdError{1, c.message};
        else
            ads->Script().consentFormError = engine::AdError{2, c.message};
        // Events pile up on one backend over both cases, so the wait is for growth beyond this
        // count and not for a first event.
        const std::size_t before = state->DiagnosticEvents().size();
        consent->UpdateConsent();
        ASSERT_TRUE(UntilIo([&] { return state->DiagnosticEvents().size() > before; }));
        EXPECT_EQ(consentOutcomes, std::vector<bool>{false});
        // The loading object must be hidden after a failure as well, or it would stay on screen
        // with nothing left to close it.
        EXPECT_FALSE(loading->ActiveSelf());
        const localbackend::DiagnosticEvent event = state->DiagnosticEvents().back();
        EXPECT_EQ(event.event, "ad_form_consent_error");
        EXPECT_EQ(event.description, std::string("2.4.3 - Error accepting ad consent form: ") + c.message);
    }
}

}  // namespace
