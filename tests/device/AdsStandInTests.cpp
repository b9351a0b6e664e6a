// The mobile-ads stand-in: start, rewarded adverts and the consent service, as scripted.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sdk/AdsSdk.hpp"
#include "support/EngineFixture.hpp"

namespace {

using namespace engine;

class DeviceAdsTest : public testsupport::EngineFixture {
protected:
    // Loads one advert and returns it once the answer has come.
    std::shared_ptr<RewardedAd> Load(const std::string& unit = "unit-1",
                                     std::shared_ptr<const AdRequest> request = std::make_shared<AdRequest>()) {
        // Filled through a reference by the callback below, so the answer has to come within the
        // one frame stepped here; a later one would write to a local that is gone. After a failed
        // load it stays null.
        std::shared_ptr<RewardedAd> loaded;
        m_Ads.LoadRewardedAd(unit, std::move(request),
                             [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError>) { loaded = std::move(ad); });
        Frames(1);
        return loaded;
    }

    StandInAdsSdk m_Ads;
};

TEST_F(DeviceAdsTest, StartAnswersNextFrameUnlessScriptedNotTo) {
    m_Ads.SetRaiseEventsOnMainThread(true);
    int started = 0;
    m_Ads.Initialize([&] { ++started; });
    EXPECT_EQ(started, 0);
    Frames(1);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(m_Ads.RaisesEventsOnMainThread());

    m_Ads.Script().initializeAnswers = false;
    m_Ads.Initialize([&] { ++started; });
    Frames(5);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(m_Ads.InitializeCalls(), 2);
}

TEST_F(DeviceAdsTest, ALoadHandsOutAnAdvertForTheUnitAndRequestOrTheScriptedError) {
    auto request = std::make_shared<AdRequest>();
    std::shared_ptr<RewardedAd> ad = Load("rewarded-unit", request);
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->AdUnitId(), "rewarded-unit");
    EXPECT_TRUE(ad->CanShowAd());
    ASSERT_EQ(m_Ads.Loads().size(), 1u);
    EXPECT_EQ(m_Ads.Loads()[0].request, request);
    ASSERT_EQ(m_Ads.LoadedAds().size(), 1u);
    EXPECT_EQ(m_Ads.LoadedAds()[0], ad);
    EXPECT_EQ(m_Ads.LoadedAds()[0]->Request(), request);

    // From here on a load fails. The attempt is still recorded, so Loads grows to 2, while
    // LoadedAds stays at 1 because no advert was made.
    m_Ads.Script().loadError = AdError{3, "no fill"};
    bool answered = false;
    m_Ads.LoadRewardedAd("rewarded-unit", request,
                         [&](std::shared_ptr<RewardedAd> failed, std::optional<AdError> error) {
                             // Set first, because a failed ASSERT_TRUE below returns from the
                             // lambda at once; the test can then still tell a wrong answer from a
                             // missing one.
                             answered = true;
                             EXPECT_EQ(failed, nullptr);
                             ASSERT_TRUE(error.has_value());
                             EXPECT_EQ(error->code, 3);
                             EXPECT_EQ(error->message, "no fill");
                         });
    EXPECT_FALSE(answered);
    Frames(1);
    EXPECT_TRUE(answered);
    EXPECT_EQ(m_Ads.Loads().size(), 2u);
    EXPECT_EQ(m_Ads.LoadedAds().size(), 1u);
}

TEST_F(DeviceAdsTest, ShowingGivesTheRewardThenTheCloseNoticeOrWhatIsScripted) {
    struct Case {
        AdShowOutcome outcome;
        std::vector<std::string> notices;
        bool canShowAfter;
    };
    // The reward has to come before the close notice, since the vectors are compared in order. A
    // failed show gives neither, and the advert can still be shown afterwards.
    const Case cases[] = {
        {AdShowOutcome::Rewarded, {"reward coins 5", "closed"}, false},
        {AdShowOutcome::ClosedWithoutReward, {"closed"}, false},
        {AdShowOutcome::FailsToShow, {"failed 2"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        m_Ads.Script().showOutcome = c.outcome;
        m_Ads.Script().reward = AdReward{"coins", 5};
        // A new advert for each case, because a completed show uses one up.
        std::shared_ptr<RewardedAd> ad = Load();
        ASSERT_NE(ad, nullptr);
        std::vector<std::string> notices;
        ad->OnAdClosed.Add([&] { notices.push_back("closed"); });
        ad->OnAdFailedToShow.Add([&](const AdError& e) { notices.push_back("failed " + std::to_string(e.code)); });
        ad->Show([&](const AdReward& r) {
            // The amount is cast to int so that the text reads "reward coins 5", without the
            // decimals to_string gives a floating-point value.
            notices.push_back("reward " + r.type + " " + std::to_string(static_cast<int>(r.amount)));
        });
        EXPECT_TRUE(notices.empty());  // nothing inside the call
        Frames(1);
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(ad->CanShowAd(), c.canShowAfter);
    }
}

TEST_F(DeviceAdsTest, AnAdvertShownTwiceOrAfterDestroyFailsToShow) {
    std::shared_ptr<RewardedAd> ad = Load();
    int rewards = 0, failures = 0;
    ad->OnAdFailedToShow.Add([&](const AdError&) { ++failures; });
    ad->Show([&](const AdReward&) { ++rewards; });
    // Called before any frame has run, so the first show's notices are still pending. The advert
    // must already count as used by then: one reward and one failure come out, not two rewards.
    ad->Show([&](const AdReward&) { ++rewards; });
    Frames(1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(Logged("[sdk] ads: a rewarded advert was shown again or after Destroy"));

    std::shared_ptr<RewardedAd> destroyed = Load();
    destroyed->Destroy();
    EXPECT_FALSE(destroyed->CanShowAd());
    // Handlers added after Destroy are still called, which is how a caller learns that the show
    // was refused. The shared counter goes from 1 to 2.
    destroyed->OnAdFailedToShow.Add([&](const AdError&) { ++failures; });
    destroyed->Show([&](const AdReward&) { ++rewards; });
    Frames(1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(failures, 2);
    // Index 1 is the destroyed advert, the second one loaded in this test. Its refused Show is
    // counted as a call all the same.
    EXPECT_TRUE(m_Ads.LoadedAds()[1]->IsDestroyed());
    EXPECT_EQ(m_Ads.LoadedAds()[1]->ShowCalls(), 1);
}

TEST_F(DeviceAdsTest, TheNoticesKeepAShownAdvertAliveUntilTheyHaveRun) {
    // Declared outside the block because the notices write to them after the block has ended.
    bool rewarded = false;
    bool closed = false;
    {
        auto ads = std::make_unique<StandInAdsSdk>();
        std::shared_ptr<RewardedAd> ad;
        ads->LoadRewardedAd(
            "unit", std::make_shared<AdRequest>(),
            [&](std::shared_ptr<RewardedAd> loaded, std::optional<AdError>) { ad = std::move(loaded); });
        // The load must be answered inside the block, as its callback writes to the local handle
        // ad.
        Frames(1);
        ASSERT_NE(ad, nullptr);
        ad->OnAdClosed.Add([&] { closed = true; });
        ad->Show([&](const AdReward&) { rewarded = true; });
    }  // the service and the caller's handle are gone; the pending notices still hold the advert
    Frames(1);
    EXPECT_TRUE(rewarded);
    EXPECT_TRUE(closed);
}

TEST_F(DeviceAdsTest, VerificationOptionsAreKeptOnTheAdvert) {
    std::shared_ptr<RewardedAd> ad = Load();
    ad->SetServerSideVerificationOptions({"user-42", "spin"});
    const auto& kept = m_Ads.LoadedAds()[0]->VerificationOptions();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->userId, "user-42");
    EXPECT_EQ(kept->customData, "spin");
}

TEST_F(DeviceAdsTest, ByDefaultAdvertsMayBeRequestedAndNoConsentFormIsShown) {
    EXPECT_TRUE(m_Ads.CanRequestAds());
    std::vector<std::optional<AdError>> answers;
    m_Ads.RequestConsentInfoUpdate({}, [&](std::optional<AdError> e) { answers.push_back(e); });
    // With no form required the callback still runs, without an error, so code waiting for the
    // form to be dismissed can go on. ConsentFormsShown stays 0.
    m_Ads.LoadAndShowConsentFormIfRequired([&](std::optional<AdError> e) { answers.push_back(e); });
    EXPECT_TRUE(answers.empty());
    Frames(1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[0].has_value());
    EXPECT_FALSE(answers[1].has_value());
    EXPECT_EQ(m_Ads.ConsentFormsShown(), 0);
    EXPECT_EQ(m_Ads.ConsentInfoRequests(), 1);
}

TEST_F(DeviceAdsTest, ARequiredConsentFormGivesConsentOnceCompletedOrPassesItsError) {
    struct Case {
        std::optional<AdError> formError;
        bool canRequestAfter;
        int formsAfterSecondCall;
    };
    // formsAfterSecondCall tells whether the requirement outlives the first call. A completed form
    // grants consent and clears it, so the second call shows nothing and the count stays 1. A form
    // that fails leaves consent missing and the form required, so the second call tries again and
    // the count reaches 2.
    const Case cases[] = {
        {std::nullopt, true, 1},  // completed: not required again
        {AdError{7, "form unavailable"}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formError ? c.formError->message : "no error");
        StandInAdsSdk ads;
        ads.Script().canRequestAds = false;
        ads.Script().consentFormRequired = true;
        ads.Script().consentFormError = c.formError;
        EXPECT_FALSE(ads.CanRequestAds());
        std::optional<AdError> dismissed;
        ads.LoadAndShowConsentFormIfRequired([&](std::optional<AdError> e) { dismissed = e; });
        Frames(1);
        EXPECT_EQ(dismissed.has_value(), c.formError.has_value());
        if (dismissed) {
            EXPECT_EQ(dismissed->message, c.formError->message);
        }
        EXPECT_EQ(ads.CanRequestAds(), c.canRequestAfter);
        // An empty callback is accepted; the form count is all that matters here.
        ads.LoadAndShowConsentFormIfRequired({});
        Frames(1);
        EXPECT_EQ(ads.ConsentFormsShown(), c.formsAfterSecondCall);
    }
}

TEST_F(DeviceAdsTest, AConsentInformationErrorIsPassedToTheCaller) {
    m_Ads.Script().consentInfoError = AdError{4, "consent server unreachable"};
    std::optional<AdError> error;
    m_Ads.RequestConsentInfoUpdate(ConsentRequestParameters{.tagForUnderAgeOfConsent = false},
                                   [&](std::optional<AdError> e) { error = e; });
    Frames(1);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, "consent server unreachable");
}

}  // namespace
