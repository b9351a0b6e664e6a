// The SDK stand-ins: the registry, and the scripted outcomes of the social, analytics, attribution,
// update, games-services and share stand-ins. Answers come on the main thread in a later frame.
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Task.hpp"
#include "engine/sdk/Notice.hpp"
#include "engine/sdk/Sdk.hpp"
#include "support/EngineFixture.hpp"

namespace {

using namespace engine;

class DeviceSdkTest : public testsupport::EngineFixture {
protected:
    // The engine comes up before the registry is reset, and TearDown goes the other way round, so
    // both resets happen while the fixture's engine is running.
    void SetUp() override {
        EngineFixture::SetUp();
        Sdk::Reset();
    }
    void TearDown() override {
        Sdk::Reset();
        EngineFixture::TearDown();
    }
};

TEST_F(DeviceSdkTest, TheRegistryHandsOutStandInsUntilOthersAreInstalled) {
    // The accessors return interface references, so a dynamic_cast of the address tells which
    // concrete type is installed; it gives null for any other type.
    EXPECT_NE(dynamic_cast<StandInSocialSdk*>(&Sdk::Social()), nullptr);
    EXPECT_NE(dynamic_cast<StandInAnalyticsSdk*>(&Sdk::Analytics()), nullptr);
    EXPECT_NE(dynamic_cast<StandInAttributionSdk*>(&Sdk::Attribution()), nullptr);
    EXPECT_NE(dynamic_cast<StandInAdsSdk*>(&Sdk::Ads()), nullptr);
    EXPECT_NE(dynamic_cast<StandInAppUpdateService*>(&Sdk::AppUpdate()), nullptr);
    EXPECT_NE(dynamic_cast<StandInGamesSignIn*>(&Sdk::GamesServices()), nullptr);
    EXPECT_NE(dynamic_cast<StandInShareSheet*>(&Sdk::Share()), nullptr);

    auto social = std::make_shared<StandInSocialSdk>();
    Sdk::Install(social);
    EXPECT_EQ(&Sdk::Social(), social.get());
    // Installing an empty pointer takes the earlier object out, and the accessor then hands out a
    // different one.
    Sdk::Install(std::shared_ptr<SocialSdk>());
    EXPECT_NE(&Sdk::Social(), social.get());

    Sdk::Install(social);
    Sdk::Reset();
    EXPECT_NE(&Sdk::Social(), social.get());
    // The count of 1 is the local pointer alone. A registry that kept a copy after Reset would
    // make it 2.
    EXPECT_EQ(social.use_count(), 1);  // the registry let go of it
}

TEST_F(DeviceSdkTest, SocialInitialisationAnswersNextFrameAsScripted) {
    struct Case {
        StandInSocialSdk::InitOutcome outcome;
        bool answers;
        bool initialized;
    };
    // NotInitialized and NoAnswer both leave IsInitialized false; what separates them is whether
    // the callback runs. Game code has to cope with either.
    const Case cases[] = {
        {StandInSocialSdk::InitOutcome::Initialized, true, true},
        {StandInSocialSdk::InitOutcome::NotInitialized, true, false},
        {StandInSocialSdk::InitOutcome::NoAnswer, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        StandInSocialSdk social;
        social.SetInitOutcome(c.outcome);
        int answers = 0;
        social.Initialize([&] { ++answers; }, {});
        EXPECT_EQ(answers, 0);  // never inside the call
        EXPECT_FALSE(social.IsInitialized());
        // More frames than an answer needs, so that a second answer, or one where none is
        // scripted, would show in the count.
        Frames(3);
        EXPECT_EQ(answers, c.answers ? 1 : 0);
        EXPECT_EQ(social.IsInitialized(), c.initialized);
        EXPECT_EQ(social.InitializeCalls(), 1);
    }
}

TEST_F(DeviceSdkTest, SocialRecordsActivationAndEventsAndCanFailEveryEvent) {
    StandInSocialSdk social;
    // Sets the state directly, without an Initialize call or a frame.
    social.SetInitialized(true);
    EXPECT_TRUE(social.IsInitialized());
    social.ActivateApp();
    social.LogAppEvent("roulette_opened", std::nullopt, {{"fb_description", "Roulette has opened"}});
    social.LogAppEvent("jugador", 3.0f, {{"fb_description", "Play 3 matches"}});
    EXPECT_EQ(social.ActivateCalls(), 1);
    ASSERT_EQ(social.Events().size(), 2u);
    EXPECT_EQ(social.Events()[0].name, "roulette_opened");
    // An event without a value keeps an empty optional, which stays distinct from a value of 0.
    EXPECT_FALSE(social.Events()[0].valueToSum.has_value());
    EXPECT_EQ(social.Events()[1].valueToSum, 3.0f);
    EXPECT_EQ(social.Events()[1].parameters.at("fb_description"), "Play 3 matches");

    social.SetThrowOnEvents(true);
    EXPECT_THROW(social.LogAppEvent("x", std::nullopt, {}), std::runtime_error);
    // The event that threw was not recorded, so the count is still 2.
    EXPECT_EQ(social.Events().size(), 2u);
}

// The start step as game code writes it: the answer completes a source on whatever thread it comes.
// With a gate, the answer waits for it (so that the awaiting code is surely suspended by then).
Task<DependencyStatus> CheckDependencies(AnalyticsSdk& analytics, std::thread::id* answeredOn,
                                         std::latch* gate = nullptr) {
    // The lambda takes a copy of this source, and the copy completes the task returned from the
    // local one: copies share a single task. That is what lets the answer come after this function
    // has returned.
    TaskCompletionSource<DependencyStatus> answer;
    analytics.CheckAndFixDependencies([answer, answeredOn, gate](DependencyStatus status) mutable {
        // Holds back the thread that gives the answer. This is meant for worker answers: on the
        // main thread it would block the very thread that opens the gate.
        if (gate) gate->wait();
        *answeredOn = std::this_thread::get_id();
        // The thread id is written before the result is set, so code that sees the task completed
        // can read it.
        answer.SetResult(status);
    });
    // Returned while the answer may still be pending; the caller awaits it or polls IsCompleted.
    return answer.Task();
}

Task<bool> StartAnalytics(AnalyticsSdk& analytics, std::thread::id* answeredOn, std::thread::id* resumedOn,
                          std::latch* gate) {
    // Suspends here until the answer is in. The line after it notes the thread the coroutine
    // resumed on, which may differ from the thread that answered. The reference and the pointers
    // are used after the suspension, so what they refer to must outlive the coroutine.
    DependencyStatus status = co_await CheckDependencies(analytics, answeredOn, gate);
    *resumedOn = std::this_thread::get_id();
    co_return status == DependencyStatus::Available;
}

TEST_F(DeviceSdkTest, AnalyticsStartAnswerFromAWorkerThreadResumesTheStartOnTheMainThread) {
    StandInAnalyticsSdk analytics;
    std::thread::id answeredOn, resumedOn;
    // Without the gate the worker could answer before the coroutine reaches its await. It would
    // then go on without suspending, and the resume path under test would not run.
    std::latch gate(1);
    Task<bool> started = StartAnalytics(analytics, &answeredOn, &resumedOn, &gate);
    EXPECT_FALSE(started.IsCompleted());  // suspended at its await
    // Has to come before WaitForWorkers: the worker waits at the gate, so waiting for it first
    // would block both threads for good.
    gate.count_down();
    analytics.WaitForWorkers();  // the answer has been given, on its own thread
    EXPECT_NE(answeredOn, std::this_thread::get_id());
    // A default id stands for no thread, so this proves that the callback has written its id; the
    // check above would also pass if it had not.
    EXPECT_NE(answeredOn, std::thread::id());
    EXPECT_FALSE(started.IsCompleted());  // the awaiting code waits for the frame loop
    // Until steps frames while it waits for the condition, which gives the frame loop the chance
    // to resume the coroutine.
    ASSERT_TRUE(Until([&] { return started.IsCompleted(); }));
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    EXPECT_TRUE(started.Result());
    EXPECT_EQ(analytics.DependencyChecks(), 1);
}

TEST_F(DeviceSdkTest, AnalyticsStartAnswersTheScriptedStatusOnEitherThreadOrNever) {
    const DependencyStatus statuses[] = {DependencyStatus::Available, DependencyStatus::UnavailableMissing,
                                         DependencyStatus::UnavailableUpdating, DependencyStatus::UnavailableOther};
    for (bool onWorker : {true, false}) {
        for (DependencyStatus status : statuses) {
            SCOPED_TRACE(std::string(DependencyStatusName(status)) +
                         (onWorker ? " on a worker" : " on the main thread"));
            StandInAnalyticsSdk analytics;
            analytics.SetDependencyStatus(status);
            analytics.SetAnswerOnWorkerThread(onWorker);
            std::thread::id answeredOn;
            Task<DependencyStatus> check = CheckDependencies(analytics, &answeredOn);
            // Makes sure that a worker's answer has been given before the frames below are
            // stepped.
            analytics.WaitForWorkers();
            ASSERT_TRUE(Until([&] { return check.IsCompleted(); }));
            EXPECT_EQ(check.Result(), status);
            // On a worker the ids differ and the left side is false, as !onWorker is; on the main
            // thread both sides are true.
            EXPECT_EQ(answeredOn == std::this_thread::get_id(), !onWorker);
        }
    }
    StandInAnalyticsSdk silent;
    // An empty status scripts silence: the check is made but its callback never runs, as with a
    // service that hangs.
    silent.SetDependencyStatus(std::nullopt);
    std::thread::id answeredOn;
    Task<DependencyStatus> never = CheckDependencies(silent, &answeredOn);
    Frames(10);
    EXPECT_FALSE(never.IsCompleted());
    EXPECT_EQ(std::string(DependencyStatusName(DependencyStatus::UnavailableMissing)), "UnavailableMissing");
}

TEST_F(DeviceSdkTest, AnalyticsRecordsEventsAndTheLogLevelAndCanFailEveryEvent) {
    StandInAnalyticsSdk analytics;
    EXPECT_FALSE(analytics.LogLevel().has_value());
    analytics.SetLogLevel(AnalyticsLogLevel::Debug);
    EXPECT_EQ(analytics.LogLevel(), AnalyticsLogLevel::Debug);
    analytics.LogEvent("jugador", {{"description", std::string("Play 3 matches")}, {"value", 3.0}});
    ASSERT_EQ(analytics.Events().size(), 1u);
    EXPECT_EQ(analytics.Events()[0].name, "jugador");
    // Comparing vectors also checks order, so parameters must be kept as they were passed, with
    // text and numbers in their own types.
    EXPECT_EQ(analytics.Events()[0].parameters,
              (std::vector<AnalyticsParameter>{{"description", std::string("Play 3 matches")}, {"value", 3.0}}));
    analytics.SetThrowOnEvents(true);
    EXPECT_THROW(analytics.LogEvent("x", {}), std::runtime_error);
    EXPECT_EQ(analytics.Events().size(), 1u);
}

TEST_F(DeviceSdkTest, ThePushTokenComesNextFrameOrFailsAsScripted) {
    StandInAnalyticsSdk analytics;
    Task<std::string> token = analytics.GetTokenAsync();
    EXPECT_FALSE(token.IsCompleted());
    Frames(1);
    ASSERT_TRUE(token.IsCompleted());
    EXPECT_EQ(token.Result(), "standin-push-token");

    analytics.SetToken("device-token-7");
    Task<std::string> scripted = analytics.GetTokenAsync();
    // Scripted after the second request and before the third. The second still yields its token,
    // so the outcome is fixed when the token is asked for and not when the frame delivers it.
    analytics.FailToken("no messaging service");
    Task<std::string> failed = analytics.GetTokenAsync();
    Frames(1);
    EXPECT_EQ(scripted.Result(), "device-token-7");
    ASSERT_TRUE(failed.IsFaulted());
    // Result throws the stored error on a faulted task, so callers test IsFaulted first or expect
    // the exception.
    EXPECT_THROW(failed.Result(), std::runtime_error);
    // The failed request counts as well: default, scripted and failed make three.
    EXPECT_EQ(analytics.TokenRequests(), 3);
}

TEST_F(DeviceSdkTest, AttributionRecordsStartAndEventsAndCanFailEveryEvent) {
    StandInAttributionSdk attribution;
    EXPECT_FALSE(attribution.IsStarted());
    attribution.TrackEvent("early", {});
    attribution.Start();
    attribution.TrackEvent("first_initial_app", {{"description", "First initial app"}});
    EXPECT_TRUE(attribution.IsStarted());
    EXPECT_EQ(attribution.StartCalls(), 1);
    ASSERT_EQ(attribution.Events().size(), 2u);
    EXPECT_EQ(attribution.Events()[1].values.at("description"), "First initial app");
    attribution.SetThrowOnEvents(true);
    EXPECT_THROW(attribution.TrackEvent("x", {}), std::runtime_error);
    EXPECT_EQ(attribution.Events().size(), 2u);
}

TEST_F(DeviceSdkTest, TheUpdateCheckAnswersNoneAvailableOrAFailureAsScripted) {
    struct Case {
        UpdateAvailability availability;
        std::optional<std::string> queryError;
    };
    // The last row scripts an available update together with a query error; the error wins and the
    // task faults.
    const Case cases[] = {
        {UpdateAvailability::UpdateNotAvailable, std::nullopt},
        {UpdateAvailability::UpdateAvailable, std::nullopt},
        {UpdateAvailability::Unknown, std::nullopt},
        {UpdateAvailability::UpdateAvailable, std::string("store unreachable")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.availability));
        StandInAppUpdateService update;
        update.SetAvailability(c.availability);
        update.SetQueryError(c.queryError);
        Task<AppUpdateInfo> info = update.GetAppUpdateInfo();
        EXPECT_FALSE(info.IsCompleted());
        Frames(1);
        ASSERT_TRUE(info.IsCompleted());
        // IsCompleted is true for a failure as well, so success has to be asked for separately.
        EXPECT_EQ(info.IsCompletedSuccessfully(), !c.queryError);
        if (!c.queryError) {
            EXPECT_EQ(info.Result().availability, c.availability);
        } else {
            EXPECT_THROW(info.Result(), std::runtime_error);
        }
        EXPECT_EQ(update.InfoRequests(), 1);
    }
    StandInAppUpdateService fresh;
    Task<AppUpdateInfo> byDefault = fresh.GetAppUpdateInfo();
    Frames(1);
    EXPECT_EQ(byDefault.Result().availability, UpdateAvailability::UpdateNotAvailable);
}

TEST_F(DeviceSdkTest, TheImmediateUpdateFlowIsRecordedAndCompletesOrFails) {
    StandInAppUpdateService update;
    update.SetAvailability(UpdateAvailability::UpdateAvailable);
    Task<AppUpdateInfo> info = update.GetAppUpdateInfo();
    Frames(1);
    // StartUpdate takes the info from an earlier query, which is why a frame is stepped first:
    // Result needs a completed task.
    Task<void> flow =
        update.StartUpdate(info.Result(), AppUpdateOptions{.immediate = true, .allowAssetPackDeletion = false});
    Frames(1);
    EXPECT_TRUE(flow.IsCompletedSuccessfully());
    ASSERT_EQ(update.UpdatesStarted().size(), 1u);
    EXPECT_TRUE(update.UpdatesStarted()[0].immediate);
    EXPECT_FALSE(update.UpdatesStarted()[0].allowAssetPackDeletion);
    EXPECT_TRUE(Logged("[sdk] app update: the immediate update flow would run now"));

    // A flow that fails was still started, so it is recorded and UpdatesStarted grows from 1 to 2.
    update.SetUpdateFlowError("cancelled by the player");
    Task<void> cancelled = update.StartUpdate(info.Result(), {});
    // The service is a temporary, gone at the end of this statement, yet its task still completes
    // in the next frame. It faults because no update is available, and it does not add to the
    // other service's record.
    Task<void> nothingToUpdate = StandInAppUpdateService().StartUpdate(AppUpdateInfo{}, {});
    Frames(1);
    EXPECT_TRUE(cancelled.IsFaulted());
    EXPECT_TRUE(nothingToUpdate.IsFaulted());
    EXPECT_EQ(update.UpdatesStarted().size(), 2u);
    EXPECT_NE(cancelled.Exception(), nullptr);
    EXPECT_NE(nothingToUpdate.Exception(), nullptr);
}

TEST_F(DeviceSdkTest, GamesSignInAnswersTheScriptedOutcomeNextFrame) {
    const SignInStatus outcomes[] = {SignInStatus::Success, SignInStatus::InternalError, SignInStatus::Canceled};
    for (SignInStatus outcome : outcomes) {
        SCOPED_TRACE(static_cast<int>(outcome));
        StandInGamesSignIn games;
        games.SetDebugLogging(true);
        games.Activate();
        games.SetSignInOutcome(outcome);
        std::optional<SignInStatus> answered;
        games.Authenticate([&](SignInStatus status) { answered = status; });
        EXPECT_FALSE(answered.has_value());
        Frames(1);
        EXPECT_EQ(answered, outcome);
        // Of the three outcomes Success alone signs the player in; the other two leave the display
        // name empty.
        EXPECT_EQ(games.IsAuthenticated(), outcome == SignInStatus::Success);
        EXPECT_EQ(games.DisplayName(), outcome == SignInStatus::Success ? "Player" : "");
        EXPECT_TRUE(games.DebugLogging());
        EXPECT_EQ(games.ActivateCalls(), 1);
        EXPECT_EQ(games.AuthenticateCalls(), 1);
    }
}

TEST_F(DeviceSdkTest, TheServerSideAuthCodeIsAStandInTextOnlyOnceSignedInUnlessScripted) {
    StandInGamesSignIn games;
    std::vector<std::optional<std::string>> codes;
    auto keep = [&](std::optional<std::string> code) { codes.push_back(std::move(code)); };
    // Gets an empty answer but still takes number 1, which is why the first code handed out below
    // ends in 2.
    games.RequestServerSideAccess(true, keep);  // not signed in yet: no code
    // An empty callback is accepted; the sign-in takes effect with the frame below.
    games.Authenticate({});
    EXPECT_TRUE(codes.empty());
    Frames(1);
    EXPECT_EQ(codes.size(), 1u);
    games.RequestServerSideAccess(true, keep);
    games.RequestServerSideAccess(false, keep);
    // Affects requests made from here on. The two before it are still pending, yet they get their
    // codes, because the answer is settled at the time of the request.
    games.SetAuthCode(std::nullopt);  // the platform gave none
    games.RequestServerSideAccess(true, keep);
    games.SetAuthCode("scripted-code");
    games.SetDisplayName("");
    games.RequestServerSideAccess(true, keep);
    EXPECT_EQ(codes.size(), 1u);
    Frames(1);
    // In order of request: 1 came before the sign-in and is empty, 2 and 3 get numbered texts, 4
    // was scripted to have none and 5 gets the scripted code.
    EXPECT_EQ(codes, (std::vector<std::optional<std::string>>{std::nullopt, "standin-auth-code-2",
                                                              "standin-auth-code-3", std::nullopt, "scripted-code"}));
    // The flag of every request is kept, including those answered without a code.
    EXPECT_EQ(games.ServerSideAccessRequests(), (std::vector<bool>{true, true, false, true, true}));
    EXPECT_EQ(games.DisplayName(), "");  // unknown
}

TEST_F(DeviceSdkTest, TheShareSheetKeepsRequestsWithAnExistingFileOrNoFile) {
    // The process id in the name keeps test runs going on at the same time from using one file.
    const auto path = std::filesystem::temp_directory_path() / ("zk-share-" + std::to_string(::getpid()) + ".png");
    { std::ofstream(path) << "png"; }
    StandInShareSheet share;
    share.Share({"I am the MVP!", "look", path.string()});
    share.Share({"Subject only", "", ""});
    // Refused with an error line and not kept, so Shared holds two entries. The empty path above
    // is different: it means a share without a file.
    share.Share({"Missing", "", "/nonexistent/screenshot.png"});
    // Removed before the checks, because a failed ASSERT_EQ leaves the test early and would leave
    // the file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(share.Shared().size(), 2u);
    EXPECT_EQ(share.Shared()[0].subject, "I am the MVP!");
    EXPECT_EQ(share.Shared()[0].text, "look");
    EXPECT_EQ(share.Shared()[0].filePath, path.string());
    EXPECT_EQ(share.Shared()[1].filePath, "");
    EXPECT_EQ(Errors(), (std::vector<std::string>{"[sdk] share sheet: no file at '/nonexistent/screenshot.png'"}));
}

// Uses plain TEST without the fixture, so that no engine is running when the notice is posted.
TEST(DeviceSdkWithoutEngine, ANoticeIsDroppedWithAnErrorLine) {
    std::vector<std::string> lines;
    auto token =
        Log::OnMessage.Add([&](const std::string& text, const std::string&, LogType) { lines.push_back(text); });
    bool ran = false;
    PostSdkNotice([&] { ran = true; });
    // The listener refers to the local vector, so it has to be taken off the static log event
    // before the test ends.
    Log::OnMessage.Remove(token);
    // The notice is neither run on the spot nor kept for an engine started later.
    EXPECT_FALSE(ran);
    EXPECT_EQ(lines, (std::vector<std::string>{"[sdk] no engine is running: an SDK notice was dropped"}));
}

}  // namespace
