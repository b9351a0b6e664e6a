// Product analytics on the SDK stand-ins: what each dispatcher hands its service, the framework's own event
// sources, the SDK start steps, and the push-messaging token posted to the local backend.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/APIRequest.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/sdk/Sdk.hpp"
#include "framework/AnalyticsEvents.hpp"
#include "framework/AnalyticsSdkService.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/EventDispatchers.hpp"
#include "framework/MessagingTokenService.hpp"
#include "framework/SocialSdkService.hpp"
#include "profile/ProfileRepository.hpp"
#include "support/BackendFixture.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::AnalyticsParameter;

// The three stand-ins, installed fresh for each test.
class AnalyticsTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        social = std::make_shared<engine::StandInSocialSdk>();
        analytics = std::make_shared<engine::StandInAnalyticsSdk>();
        attribution = std::make_shared<engine::StandInAttributionSdk>();
        engine::Sdk::Install(social);
        engine::Sdk::Install(analytics);
        engine::Sdk::Install(attribution);
    }
    void TearDown() override {
        analytics->WaitForWorkers();
        EngineFixture::TearDown();
        engine::Sdk::Reset();
    }
    // Event names a service received, in order.
    template <typename Events>
    static std::vector<std::string> Names(const Events& events) {
        // A template because the three services record events of different types; all it needs
        // from them is a name member and a size.
        std::vector<std::string> out;
        out.reserve(events.size());
        for (const auto& e : events) out.push_back(e.name);
        return out;
    }
    std::vector<std::string> SocialNames() const { return Names(social->Events()); }
    std::vector<std::string> AnalyticsNames() const { return Names(analytics->Events()); }
    std::vector<std::string> AttributionNames() const { return Names(attribution->Events()); }

    std::shared_ptr<engine::StandInSocialSdk> social;
    std::shared_ptr<engine::StandInAnalyticsSdk> analytics;
    std::shared_ptr<engine::StandInAttributionSdk> attribution;
};

// Each dispatcher is called once without a number and once with one, so the checks can show how
// each service represents the missing and the present value.
TEST_F(AnalyticsTest, EachDispatcherMapsTheEventOntoItsService) {
    zk::SocialEventDispatcher::Dispatch("a", "text");
    zk::SocialEventDispatcher::Dispatch("b", "text", 2.5f);
    zk::AnalyticsEventDispatcher::Dispatch("a", "text");
    zk::AnalyticsEventDispatcher::Dispatch("b", "text", 2.5f);
    zk::AttributionEventDispatcher::Dispatch("a", "text");
    zk::AttributionEventDispatcher::Dispatch("b", "text", 3.0f);

    ASSERT_EQ(social->Events().size(), 2u);
    // The form without a number leaves the sum unset instead of sending 0.
    EXPECT_EQ(social->Events()[0].valueToSum, std::nullopt);
    // Comparing the whole map also proves that no further parameter was added.
    EXPECT_EQ(social->Events()[0].parameters, (std::map<std::string, std::string>{{"fb_description", "text"}}));
    EXPECT_EQ(social->Events()[1].valueToSum, 2.5f);

    ASSERT_EQ(analytics->Events().size(), 2u);
    EXPECT_EQ(analytics->Events()[0].parameters, (std::vector<AnalyticsParameter>{{"description", "text"}}));
    // Here the number stays numeric and follows the description, since the parameters are an
    // ordered list. 2.5 converts from float to double exactly, so a plain comparison holds.
    EXPECT_EQ(analytics->Events()[1].parameters,
              (std::vector<AnalyticsParameter>{{"description", "text"}, {"value", 2.5}}));

    ASSERT_EQ(attribution->Events().size(), 2u);
    EXPECT_EQ(attribution->Events()[0].values, (std::map<std::string, std::string>{{"description", "text"}}));
    // This service takes text values only, so 3.0f is expected as "3", without trailing zeros.
    EXPECT_EQ(attribution->Events()[1].values,
              (std::map<std::string, std::string>{{"description", "text"}, {"value", "3"}}));
}

TEST_F(AnalyticsTest, AServiceThatThrowsAffectsNoCaller) {
    social->SetThrowOnEvents(true);
    analytics->SetThrowOnEvents(true);
    attribution->SetThrowOnEvents(true);
    EXPECT_NO_THROW({
        zk::SocialEventDispatcher::Dispatch("a", "b", 1);
        zk::AnalyticsEventDispatcher::Dispatch("a", "b");
        zk::AttributionEventDispatcher::Dispatch("a", "b", 1);
    });
    // Callers learn nothing of the loss: the exception is caught in the dispatcher and no error
    // line is written.
    EXPECT_TRUE(Errors().empty()) << "swallowed without a word";
    // AppAnalytic has no such guard.
    EXPECT_THROW(zk::AppAnalytic::Register("e", "p", 1.5f), std::runtime_error);
}

TEST_F(AnalyticsTest, MatchEventsGoOutWhenTheCountBeforeThisMatchMeetsAThreshold) {
    struct Case {
        std::optional<int> stored;
        const char* event;  // nullptr: none
    };
    // The stored counts 3, 10 and 50 each send their event. 2 and 51 send none, which shows that
    // the count must equal a threshold and not merely have reached it.
    for (Case c : {Case{std::nullopt, nullptr}, Case{2, nullptr}, Case{3, "jugador"}, Case{10, "super_jugador"},
                   Case{50, "mega_jugador"}, Case{51, nullptr}}) {
        SCOPED_TRACE(c.stored.value_or(-1));
        // Removes the count left by the previous case, so that the first case and any other
        // without a stored value really start from nothing.
        engine::Preferences::DeleteKey(zk::kMatchPlaysPreference);
        if (c.stored) engine::Preferences::SetInt(zk::kMatchPlaysPreference, *c.stored);
        const std::size_t before = social->Events().size();
        // Adding the component is the whole trigger; no further call is made on it.
        EmptyScene().CreateGameObject("PostGame").AddComponent<zk::AnalyticsLogMatchEvent>();
        // The count goes up by one whether or not an event is sent: 3 becomes 4, and a missing
        // count is read as 0 and becomes 1.
        EXPECT_EQ(engine::Preferences::GetInt(zk::kMatchPlaysPreference), c.stored.value_or(0) + 1);
        if (!c.event) {
            EXPECT_EQ(social->Events().size(), before);
            continue;
        }
        ASSERT_EQ(social->Events().size(), before + 1);
        const auto& sent = social->Events().back();
        EXPECT_EQ(sent.name, c.event);
        // The event carries the count from before this match. With 3 stored the text is "Play 3
        // matches", although the preference already holds 4.
        EXPECT_EQ(sent.parameters.at("fb_description"), "Play " + std::to_string(*c.stored) + " matches");
        EXPECT_EQ(sent.valueToSum, static_cast<float>(*c.stored));
        EXPECT_EQ(analytics->Events().back().name, c.event);
        EXPECT_EQ(attribution->Events().back().values.at("value"), std::to_string(*c.stored));
    }
}

TEST_F(AnalyticsTest, OnboardingCompletedIsSentOnceForStep99Only) {
    engine::GameObject& lobby = EmptyScene().CreateGameObject("Lobby");
    lobby.AddComponent<zk::AnalyticsLogCompletedTutorialEvent>();
    engine::EventBus::Execute(zk::kOnBoardingStepUpdatedEvent, 98);
    EXPECT_TRUE(social->Events().empty());
    // A step other than 99 must not leave the completion mark, or the real completion would later
    // be taken for a repeat.
    EXPECT_FALSE(engine::Preferences::HasKey(zk::kCompletedTutorialPreference));

    engine::EventBus::Execute(zk::kOnBoardingStepUpdatedEvent, 99);
    // The second 99 is the repeat: the lists below still hold one event per service.
    engine::EventBus::Execute(zk::kOnBoardingStepUpdatedEvent, 99);
    // The social SDK gets a different event name from the other two services for the same moment.
    EXPECT_EQ(SocialNames(), std::vector<std::string>{"fb_mobile_tutorial_completion"});
    EXPECT_EQ(AnalyticsNames(), std::vector<std::string>{"tutorial_completion"});
    EXPECT_EQ(AttributionNames(), std::vector<std::string>{"tutorial_completion"});
    EXPECT_EQ(social->Events()[0].parameters.at("fb_description"), "Player completes onboarding");

    // Gone with its object: the bus no longer reaches it.
    engine::Preferences::DeleteKey(zk::kCompletedTutorialPreference);
    engine::Destroy(&lobby);
    // A frame is stepped so that the destruction has taken effect before the bus is used again.
    Frames(1);
    engine::EventBus::Execute(zk::kOnBoardingStepUpdatedEvent, 99);
    EXPECT_EQ(social->Events().size(), 1u);
}

TEST_F(AnalyticsTest, TheRouletteEventGoesToTheSocialSdkOnly) {
    EmptyScene().CreateGameObject("Roulette").AddComponent<zk::SocialEventsMainService>().RouletteOpened();
    EXPECT_EQ(SocialNames(), std::vector<std::string>{"roulette_opened"});
    EXPECT_EQ(social->Events()[0].parameters.at("fb_description"), "Roulette has opened");
    // Unlike the match and onboarding events, this one must not reach the other two services.
    EXPECT_TRUE(analytics->Events().empty());
    EXPECT_TRUE(attribution->Events().empty());
}

TEST_F(AnalyticsTest, TheSocialStartStepAnswersAtOnceWhenInitialisedAndOtherwiseAfterTheSdk) {
    auto& step = EmptyScene().CreateGameObject("Sdk").AddComponent<zk::SocialSdkService>();
    social->SetInitialized(true);
    engine::Task<bool> ready = step.Execute();
    // No frame has been stepped: with the SDK already up, the task is complete when Execute
    // returns, and only the activation is done.
    ASSERT_TRUE(ready.IsCompleted());
    EXPECT_TRUE(ready.Result());
    EXPECT_EQ(social->ActivateCalls(), 1);
    EXPECT_EQ(social->InitializeCalls(), 0);

    social->SetInitialized(false);
    engine::Task<bool> first = step.Execute();
    engine::Task<bool> second = step.Execute();  // while it runs: the same task, no second start
    // Both calls have been made by now, yet the SDK was asked to start once. Starting it per call
    // would give 2 here.
    EXPECT_EQ(social->InitializeCalls(), 1);
    ASSERT_TRUE(Until([&] { return first.IsCompleted() && second.IsCompleted(); }));
    EXPECT_TRUE(first.Result());
    EXPECT_TRUE(second.Result());
    // One activation comes from the first part and one from the shared start, 1 + 1 = 2. The
    // overlapping call adds none of its own.
    EXPECT_EQ(social->ActivateCalls(), 2);
}

TEST_F(AnalyticsTest, ASocialSdkThatDoesNotInitialiseSettlesTheStepWithFalse) {
    social->SetInitOutcome(engine::StandInSocialSdk::InitOutcome::NotInitialized);
    auto& step = EmptyScene().CreateGameObject("Sdk").AddComponent<zk::SocialSdkService>();
    engine::Task<bool> started = step.Execute();
    ASSERT_TRUE(Until([&] { return started.IsCompleted(); }));
    // The step ends normally with false and does not fault, so a caller has to look at the result.
    EXPECT_FALSE(started.Result());
    // Activation depends on a successful start and is left out here.
    EXPECT_EQ(social->ActivateCalls(), 0);
    EXPECT_TRUE(Logged("the social SDK did not initialise"));
}

TEST_F(AnalyticsTest, TheAnalyticsStartStepAnswersFromAWorkerThreadOnTheMainThread) {
    engine::Task<bool> started = zk::AnalyticsSdkService::Run();
    // Waiting for the worker is not enough to complete the task: its answer is handed to the main
    // thread, which has to be stepped by the Until below.
    analytics->WaitForWorkers();
    ASSERT_TRUE(Until([&] { return started.IsCompleted(); }));
    EXPECT_TRUE(started.Result());
    EXPECT_EQ(analytics->LogLevel(), engine::AnalyticsLogLevel::Debug);

    analytics->SetDependencyStatus(engine::DependencyStatus::UnavailableMissing);
    engine::Task<bool> failed = zk::AnalyticsSdkService::Run();
    analytics->WaitForWorkers();
    ASSERT_TRUE(Until([&] { return failed.IsCompleted(); }));
    // Caught by hand rather than with EXPECT_THROW, because the status inside the exception is
    // checked as well.
    try {
        (void)failed.Result();
        // Reached only if Result returns normally, which would mean that the missing dependency
        // went unnoticed.
        ADD_FAILURE() << "the step did not fail";
    } catch (const zk::AnalyticsUnavailable& e) {
        EXPECT_EQ(e.Status(), engine::DependencyStatus::UnavailableMissing);
        EXPECT_NE(std::string(e.what()).find("UnavailableMissing"), std::string::npos);
    }
}

// ---- the push-messaging token, against the local backend

class MessagingTokenTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        analytics = std::make_shared<engine::StandInAnalyticsSdk>();
        engine::Sdk::Install(analytics);
        // The backend files tokens by user, so the guest's id is kept for looking them up later.
        user = SignInGuest();
    }
    void TearDown() override {
        BackendFixture::TearDown();
        engine::Sdk::Reset();
    }
    // A lobby-like scene: the REST client, the repository, the saver in the injector, then the service.
    void StartService(bool withSaver = true) {
        // The lambda copies withSaver, so it does not depend on this call's parameter still being
        // there when the scene is built.
        LoadScene("Main", [withSaver](engine::Scene& scene) {
            engine::GameObject& services = scene.CreateGameObject("Services");
            auto& api = services.AddComponent<zk::APIRequest>();
            auto& repository = services.AddComponent<zk::APIProfileRepository>();
            repository._request = &api;
            auto& saver = services.AddComponent<zk::MessageTokenSaver>();
            saver.m_ProfileRepository = &repository;
            auto& injector = services.AddComponent<zk::DependencyInjector>();
            // Left out, the injector has no saver to hand over, and the service fails at its
            // lookup after it has obtained the token.
            if (withSaver) injector.m_Injections = {&saver};
            // Added last, when the repository, the saver and the injector's list are already
            // wired, so the service finds everything in place when it starts.
            services.AddComponent<zk::MessagingTokenService>().m_DependencyInjector = &injector;
        });
    }

    std::shared_ptr<engine::StandInAnalyticsSdk> analytics;
    std::string user;
};

TEST_F(MessagingTokenTest, TheTokenReachesTheBackendWithTheStoredLanguage) {
    // The language and the token are both set before the scene loads, because the service starts
    // its work from the scene without being called by the test.
    engine::Preferences::SetString("language", "es");
    analytics->SetToken("push-42");
    StartService();
    ASSERT_TRUE(UntilIo([&] { return state->MessagingTokenOf(user).has_value(); }));
    EXPECT_EQ(state->MessagingTokenOf(user)->token, "push-42");
    EXPECT_EQ(state->MessagingTokenOf(user)->language, "es");
    // One start of the service asks the SDK for the token once.
    EXPECT_EQ(analytics->TokenRequests(), 1);
}

TEST_F(MessagingTokenTest, AFailingStepEndsAsAnExceptionLineAndSendsNothing) {
    struct Case {
        const char* name;
        bool tokenFails;
        bool withSaver;
        const char* logged;
    };
    // The cases stop the chain at two points: the first gets no token, the second has a token but
    // nobody to save it.
    for (Case c : {Case{"no token", true, true, "no token to be had"},
                   Case{"no saver", false, false, "has no service of class"}}) {
        SCOPED_TRACE(c.name);
        if (c.tokenFails)
            analytics->FailToken("no token to be had");
        else
            analytics->SetToken("push-1");
        StartService(c.withSaver);
        ASSERT_TRUE(UntilIo([&] { return Logged(c.logged); }));
        bool exceptionLine = false;
        // Logged looks for the text only. This loop also asks for the exception type on the same
        // line, so an ordinary message with the same words would not pass.
        for (const testsupport::LogLine& line : LogLines())
            exceptionLine |= line.type == engine::LogType::Exception && line.text.find(c.logged) != std::string::npos;
        EXPECT_TRUE(exceptionLine);
        // Checked after the failure has been logged, so the chain has already ended and no token
        // was posted before it broke.
        EXPECT_FALSE(state->MessagingTokenOf(user).has_value());
    }
}

}  // namespace
