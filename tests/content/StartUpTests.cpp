// The start-up scene end to end in the test process: the content's "Intro" scene with its launch sequence on
// the SDK stand-ins, a real preferences file, and the local backend receiving the diagnostic events.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/Content.hpp"
#include "content/scenes/IntroScene.hpp"
#include "engine/Application.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/localization/Localization.hpp"
#include "engine/media/VideoPlayer.hpp"
#include "engine/sdk/Sdk.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/InputDriver.hpp"
#include "framework/AddressablesCache.hpp"
#include "framework/IntroService.hpp"
#include "framework/NotificationController.hpp"
#include "framework/ServerErrorRegister.hpp"
#include "heroes/ItemNames.hpp"
#include "lobby/firstrun/InitialService.hpp"
#include "support/BackendFixture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::InputDriver;

class StartUpTest : public testsupport::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // mkdtemp needs the six X at the end and writes the real name over them in place, so the
        // path has to be a mutable string. Each test gets a directory of its own and therefore
        // starts with no stored preferences.
        std::string pattern = (fs::temp_directory_path() / "zk-startup-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        engine::Addressables::Reset();
        content::RegisterAll(Engine());
        Launch();
    }
    void TearDown() override {
        // The pointer is still null when SetUp stopped at its assertion, because TearDown runs
        // even then. Otherwise the analytics workers are waited for before the fixture goes down
        // around them.
        if (analytics) analytics->WaitForWorkers();
        BackendFixture::TearDown();
        // The preferences let go of their file before the directory holding it is removed below.
        engine::Preferences::Use(nullptr);
        engine::Sdk::Reset();
        engine::Addressables::Reset();
        // The offline test changes this global; left unreachable, it would stop the intro in every
        // later test.
        engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing out of TearDown.
        fs::remove_all(dataDir, ec);
    }

    // A launch as the app makes it: the preferences file opened afresh and fresh SDK stand-ins.
    void Launch() {
        if (analytics) analytics->WaitForWorkers();
        // The path is the same at each launch of a test, so what one launch stored the next one
        // reads.
        engine::Preferences::Use(engine::PreferenceStore::OpenFile((dataDir / "prefs.db").string()));
        social = std::make_shared<engine::StandInSocialSdk>();
        analytics = std::make_shared<engine::StandInAnalyticsSdk>();
        attribution = std::make_shared<engine::StandInAttributionSdk>();
        update = std::make_shared<engine::StandInAppUpdateService>();
        engine::Sdk::Install(social);
        engine::Sdk::Install(analytics);
        engine::Sdk::Install(attribution);
        engine::Sdk::Install(update);
    }
    void LoadIntro() {
        Scenes().LoadScene(content::kIntroSceneName);
        Frames(1);
    }
    // With no active scene this gives an empty name, which matches none of the awaited scenes, so
    // a wait simply goes on.
    std::string Active() { return Scenes().GetActiveScene() ? Scenes().GetActiveScene()->Name() : ""; }
    bool UntilScene(const std::string& name, int maxFrames = 600) {
        return UntilIo([&] { return Active() == name; }, maxFrames);
    }
    // Sums over all three SDKs: one event sent to each gives 3, and 0 means that none of them got
    // it.
    int FirstRunEvents() const {
        int n = 0;
        for (const auto& e : social->Events()) n += e.name == "first_initial_app";
        for (const auto& e : analytics->Events()) n += e.name == "first_initial_app";
        for (const auto& e : attribution->Events()) n += e.name == "first_initial_app";
        return n;
    }
    static bool ActiveAt(const std::string& path) { return InputDriver::FindObject(path) != nullptr; }
    std::vector<std::string> DiagnosticIds() const {
        std::vector<std::string> out;
        // Joins name and description with one space, for example "scene_loaded_for_new_user" and
        // "2.4.3 - Scene:Intro." into the line that Received compares whole.
        for (const auto& e : state->DiagnosticEvents()) out.push_back(e.event + " " + e.description);
        return out;
    }
    bool Received(const std::string& eventAndDescription) const {
        for (const std::string& line : DiagnosticIds())
            if (line == eventAndDescription) return true;
        return false;
    }

    fs::path dataDir;
    std::shared_ptr<engine::StandInSocialSdk> social;
    std::shared_ptr<engine::StandInAnalyticsSdk> analytics;
    std::shared_ptr<engine::StandInAttributionSdk> attribution;
    std::shared_ptr<engine::StandInAppUpdateService> update;
};

TEST_F(StartUpTest, TheFirstLaunchSendsTheFirstRunEventOncePlaysTheIntroAndGoesToInitial) {
    LoadIntro();
    EXPECT_EQ(Active(), "Intro");
    // The intro plays for its length: the update check and the hand-over come after it.
    Seconds(content::kIntroClipLength - 0.2f);
    EXPECT_EQ(Active(), "Intro");
    // Stopping 0.2 s short of the clip's length shows that the update query waits for the video
    // rather than running beside it.
    EXPECT_EQ(update->InfoRequests(), 0);
    ASSERT_TRUE(UntilScene("Initial"));
    EXPECT_EQ(update->InfoRequests(), 1);

    // Must hold before the lookups below: a total of 3 could also come from one SDK sent to three
    // times, and the at(0) calls then show that each one got its own.
    ASSERT_EQ(FirstRunEvents(), 3);
    EXPECT_EQ(social->Events().at(0).parameters.at("fb_description"), "First initial app");
    EXPECT_EQ(analytics->Events().at(0).parameters.at(0).value, engine::AnalyticsValue("First initial app"));
    EXPECT_EQ(attribution->Events().at(0).values.at("description"), "First initial app");
    EXPECT_EQ(social->ActivateCalls(), 1);
    EXPECT_EQ(analytics->LogLevel(), engine::AnalyticsLogLevel::Debug);

    // The process-wide components stayed; the intro's event systems are gone, the next scene has its own.
    EXPECT_NE(zk::AddressablesCache::Instance(), nullptr);
    EXPECT_TRUE(zk::Zentrik::ItemNames::instance);
    EXPECT_EQ(Scenes().FindObjectsOfType<zk::ServerErrorRegister>().size(), 1u);
    EXPECT_EQ(Scenes().FindObjectsOfType<zk::NotificationController>().size(), 1u);
    EXPECT_EQ(Scenes().FindObjectsOfType<engine::EventSystem>(true).size(), 1u);
    EXPECT_TRUE(ActiveAt("Canvas/Language/Continue")) << "the first-run scene asks for the language";

    // The local backend heard of the new player's scenes.
    ASSERT_TRUE(UntilIo([&] { return state->DiagnosticEvents().size() >= 2; }));
    // Matched in full but in any order, since Received searches the whole list.
    EXPECT_TRUE(Received("scene_loaded_for_new_user 2.4.3 - Scene:Intro."));
    EXPECT_TRUE(Received("scene_loaded_for_new_user 2.4.3 - Scene:Initial."));

    // The next launch reads the flag back from the file and sends nothing.
    Launch();
    LoadIntro();
    ASSERT_TRUE(UntilScene("Initial"));
    EXPECT_EQ(FirstRunEvents(), 0);
    EXPECT_EQ(social->ActivateCalls(), 1) << "the SDKs still start";
}

TEST_F(StartUpTest, AfterTheFirstRunFlowTheLaunchGoesToAuth) {
    // Written to the file SetUp opened, before the intro loads; this one flag turns the
    // destination from Initial to Auth.
    engine::Preferences::SetInt(zk::kHasInitialPreference, 1);
    LoadIntro();
    ASSERT_TRUE(UntilScene("Auth"));
    EXPECT_TRUE(ActiveAt("Canvas/Modes/Guest")) << "the sign-in scene offers its modes";
}

TEST_F(StartUpTest, OfflineNothingStartsUntilRetryRunsTheWholeSequenceAgain) {
    engine::Preferences::SetString("language", "es");
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    LoadIntro();
    ASSERT_TRUE(Until([] { return ActiveAt("Canvas/NoInternet/Retry"); }));
    // The stored language is already applied although the launch stopped for lack of a network, so
    // that step comes before the reachability check.
    EXPECT_EQ(engine::Localization::SelectedLocale()->code, "es");
    Seconds(3);
    EXPECT_EQ(Active(), "Intro");
    EXPECT_EQ(social->InitializeCalls(), 0);
    EXPECT_EQ(analytics->DependencyChecks(), 0);
    auto* video = Scenes().FindObjectOfType<engine::VideoPlayer>();
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->IsPlaying());

    // Still offline: the retry runs from the top (the language again) and ends on the text again.
    engine::Localization::SelectLocale("en");
    // With "en" selected by hand, finding "es" again afterwards can only mean that the retry
    // repeated the language step.
    ASSERT_TRUE(InputDriver::Click("Canvas/NoInternet/Retry").Ok());
    ASSERT_TRUE(Until([] { return ActiveAt("Canvas/NoInternet/Retry"); }));
    EXPECT_EQ(engine::Localization::SelectedLocale()->code, "es");
    EXPECT_EQ(social->InitializeCalls(), 0);

    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    ASSERT_TRUE(InputDriver::Click("Canvas/NoInternet/Retry").Ok());
    // Checked with no frame in between: the click itself hides the offline panel. The earlier wait
    // for Retry therefore saw it shown a second time.
    EXPECT_FALSE(ActiveAt("Canvas/NoInternet"));
    ASSERT_TRUE(UntilScene("Initial"));
    EXPECT_EQ(FirstRunEvents(), 3);
}

TEST_F(StartUpTest, AFailingSdkStartLeavesTheFirstRunEventForTheNextLaunch) {
    analytics->SetDependencyStatus(engine::DependencyStatus::UnavailableMissing);
    LoadIntro();
    ASSERT_TRUE(UntilScene("Initial"));
    // One SDK failing its start holds the event back from all three, not just from the one that
    // failed.
    EXPECT_EQ(FirstRunEvents(), 0);
    // The key stays unset, so the relaunch below still counts as the first run and sends all 3
    // events.
    EXPECT_FALSE(engine::Preferences::HasKey(zk::kFirstInitialSendedPreference));
    EXPECT_TRUE(Logged("the first-run event waits for a later launch"));

    Launch();
    LoadIntro();
    ASSERT_TRUE(UntilScene("Initial"));
    EXPECT_EQ(FirstRunEvents(), 3);
}

TEST_F(StartUpTest, AnSdkThatNeverAnswersIsGivenUpAfterItsTimeOut) {
    social->SetInitOutcome(engine::StandInSocialSdk::InitOutcome::NoAnswer);
    LoadIntro();
    // One second short of the limit, so the sequence must still be waiting on the social SDK.
    Seconds(static_cast<float>(zk::IntroService::kSdkStartTimeout) - 1.0f);
    EXPECT_EQ(Active(), "Intro");
    EXPECT_EQ(analytics->DependencyChecks(), 0) << "the steps run one after the other";
    ASSERT_TRUE(UntilScene("Initial", 300));
    EXPECT_EQ(FirstRunEvents(), 0);
    EXPECT_TRUE(Logged("the social SDK did not answer within 10 s"));
}

TEST_F(StartUpTest, AnAssetSystemThatFailsIsReportedAndStartUpGoesOn) {
    engine::Addressables::Script().FailInitialization("catalogue unreadable");
    LoadIntro();
    ASSERT_TRUE(UntilScene("Initial"));
    // The report can reach the backend after the scene has changed, so it is waited for
    // separately. This also guarantees that the loop below finds at least one such event to check.
    ASSERT_TRUE(UntilIo([&] {
        for (const auto& e : state->DiagnosticEvents())
            if (e.event == "excetion_initialization_addressable") return true;
        return false;
    }));
    for (const auto& e : state->DiagnosticEvents()) {
        if (e.event == "excetion_initialization_addressable") {
            // A find result of 0 means the description begins with this prefix; the message after
            // it is left open.
            EXPECT_EQ(e.description.find("2.4.3 - Message: "), 0u) << e.description;
        }
    }
}

TEST_F(StartUpTest, AnAvailableUpdateHoldsTheSceneOnTheQuestionAndReUpdateOpensTheStoreAgain) {
    update->SetAvailability(engine::UpdateAvailability::UpdateAvailable);
    LoadIntro();
    // UntilIo: the analytics stand-in answers its start check from a thread of its own.
    ASSERT_TRUE(UntilIo([] { return ActiveAt("Canvas/NeedUpdate/Update"); }));
    // Asserted rather than expected, because the next lines index the first entry.
    ASSERT_EQ(update->UpdatesStarted().size(), 1u);
    EXPECT_TRUE(update->UpdatesStarted()[0].immediate);
    EXPECT_FALSE(update->UpdatesStarted()[0].allowAssetPackDeletion);
    EXPECT_NE(engine::EventSystem::Current(), nullptr) << "the question's buttons take touches";

    // The answer is settled: the question is back at once, and the store's flow opens again.
    ASSERT_TRUE(InputDriver::Click("Canvas/NeedUpdate/Update").Ok());
    // No frame has run since the click, so the question is already back when the click returns,
    // while the second store flow may take some frames more.
    EXPECT_TRUE(ActiveAt("Canvas/NeedUpdate/Update"));
    ASSERT_TRUE(Until([&] { return update->UpdatesStarted().size() == 2u; }));
    EXPECT_EQ(Scenes().FindObjectsOfType<engine::EventSystem>().size(), 1u) << "one event system at a time";
    Seconds(3);
    EXPECT_EQ(Active(), "Intro");
}

TEST_F(StartUpTest, AFailedUpdateQueryCarriesOnAsWithoutAnUpdate) {
    update->SetAvailability(engine::UpdateAvailability::UpdateAvailable);
    // Set together with an available update, so the empty list of started updates shows that the
    // error outweighs the availability.
    update->SetQueryError("store unreachable");
    LoadIntro();
    ASSERT_TRUE(UntilScene("Initial"));
    EXPECT_TRUE(update->UpdatesStarted().empty());
    EXPECT_TRUE(Logged("store unreachable"));
}

TEST_F(StartUpTest, AMissingIntroClipSkipsTheVideo) {
    // Builds the regular intro and then empties the clip of each video player sitting directly on
    // a root object, before the sequence has run.
    LoadScene("Intro", [](engine::Scene& scene) {
        content::BuildIntroScene(scene);
        for (engine::GameObject* root : scene.RootObjects())
            if (auto* video = root->GetComponent<engine::VideoPlayer>()) video->SetClip({});
    });
    // Allows 30 frames in place of the default 600, so the sequence has to move on promptly
    // without a clip.
    ASSERT_TRUE(UntilScene("Initial", 30));
    EXPECT_TRUE(Logged("no intro clip to play"));
}

}  // namespace
