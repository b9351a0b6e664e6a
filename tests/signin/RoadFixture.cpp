#include "signin/RoadFixture.hpp"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "backend/AutomaticSignIn.hpp"
#include "backend/PreferenceKeys.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "content/Content.hpp"
#include "content/scenes/IntroScene.hpp"
#include "engine/Application.hpp"
#include "engine/GameObject.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/Time.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/net/HttpSettings.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "engine/sdk/Sdk.hpp"
#include "engine/ui/InputDriver.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/LanguageController.hpp"
#include "framework/NotificationBridge.hpp"
#include "framework/Params.hpp"
#include "lobby/firstrun/InitialService.hpp"

namespace testsupport {

namespace fs = std::filesystem;

namespace {
constexpr const char* kLoopback = "127.0.0.1";
}

void RoadFixture::SetUp() {
    EngineFixture::SetUp();
    engine::HttpSettings::Reset();
    // Class-wide: as a new process starts.
    zk::LanguageController::CanBack = true;
    zk::AutomaticSignIn::Release();
    localbackend::LocalServicesOptions options;
    options.backend.mode = localbackend::BackendMode::Stateful;
    // Port 0 lets the system pick a free port, so the real number is known after Start and is read
    // back from the services for the client's settings.
    options.rooms.port = 0;
    services = std::make_unique<localbackend::LocalServices>(std::move(options));
    services->Start();
    state = services->State();
    zk::ZentrikEnvironment::Use(
        {Backend().BaseUrl(), Backend().WebSocketUrl(), "1", "", std::to_string(services->Rooms().Port()), kLoopback});

    // mkdtemp writes the name it made over the six X characters, so it needs this writable string,
    // which afterwards holds the real path.
    std::string pattern = (fs::temp_directory_path() / "zk-road-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dataDir = pattern;
    engine::Preferences::Use(engine::PreferenceStore::OpenFile((dataDir / "prefs.db").string()));
    social = std::make_shared<engine::StandInSocialSdk>();
    analytics = std::make_shared<engine::StandInAnalyticsSdk>();
    attribution = std::make_shared<engine::StandInAttributionSdk>();
    engine::Sdk::Install(social);
    engine::Sdk::Install(analytics);
    engine::Sdk::Install(attribution);
    engine::Addressables::Reset();
    content::RegisterAll(Engine());
}

void RoadFixture::TearDown() {
    // A failed road is read from its log.
    if (HasFailure())
        for (const LogLine& line : LogLines()) std::fprintf(stderr, "log: %s\n", line.text.c_str());
    if (analytics) analytics->WaitForWorkers();
    // The client is process-wide: its disconnection is heard here, not in the next case.
    engine::rooms::RoomClient& rooms = engine::rooms::RoomClient::Default();
    rooms.Disconnect();
    // This limit is in real time, since the virtual clock stands still here. A room server that
    // does not answer costs five seconds, not a hung run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (rooms.State() != engine::rooms::ClientState::Disconnected && std::chrono::steady_clock::now() < deadline) {
        // No frames are stepped in this loop, so the client has to be serviced by hand.
        rooms.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EngineFixture::TearDown();
    services->Stop();
    engine::HttpSettings::Reset();
    // The store's file lies in the temporary directory, so the store is replaced before that
    // directory is removed.
    engine::Preferences::Use(nullptr);
    engine::Sdk::Reset();
    engine::Addressables::Reset();
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    // With an error code remove_all reports a failure instead of throwing, so a leftover directory
    // does not fail the case.
    std::error_code ec;
    fs::remove_all(dataDir, ec);
}

std::string RoadFixture::Active() {
    engine::Scene* scene = Scenes().GetActiveScene();
    return scene ? scene->Name() : "";
}

// Tests the condition before each frame and once more after the last, so a condition that already
// holds costs no frame, and a limit of 2 means up to three tests. The condition may also record
// things as it is called. The real pause matters because virtual frames would otherwise run out
// before the sockets have answered.
bool RoadFixture::UntilIo(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        Engine().Step(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

bool RoadFixture::UntilScene(const std::string& name, int maxFrames) {
    return UntilIo([&] { return Active() == name; }, maxFrames);
}

// The cast drops any part of a frame, and the two extra frames make up for that and for rounding,
// so the clock and not the limit ends the wait.
void RoadFixture::IoSeconds(float seconds) {
    const double end = engine::Time::UnscaledTime() + seconds;
    UntilIo([end] { return engine::Time::UnscaledTime() >= end; }, static_cast<int>(seconds / kFrame) + 2);
}

bool RoadFixture::Shown(const std::string& path) { return engine::InputDriver::FindObject(path) != nullptr; }
bool RoadFixture::Click(const std::string& path) { return engine::InputDriver::Click(path).Ok(); }
bool RoadFixture::Type(const std::string& path, const std::string& text) {
    return engine::InputDriver::Type(path, text).Ok();
}

// A missing object or Text gives a marker with the path in it, which is not empty, so a failed
// comparison names what was absent.
std::string RoadFixture::TextAt(const std::string& path) {
    engine::GameObject* object = engine::InputDriver::FindObject(path);
    engine::Text* text = object ? object->GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : std::string("<no text at " + path + ">");
}

void RoadFixture::StartUp() {
    Scenes().LoadScene(content::kIntroSceneName);
    // The notification presenter starts afresh with the start-up scene; the test listens beside it.
    Frames(2);
    auto& bridge = zk::NotificationBridge::Instance();
    // Plain and localised notices reach separate listeners. Each adds one entry to both lists, so
    // the same index in the two lists belongs to the same notification.
    bridge.Listen(zk::NotificationBridge::Listener([this](const std::string& title, const std::string& message,
                                                          std::optional<bool>, const zk::NotificationActionPtr&) {
        notices.push_back(title);
        noticeMessages.push_back(message);
    }));
    bridge.Listen(zk::NotificationBridge::LocalizedListener(
        [this](const zk::LocalizationParamsPtr& title, const zk::LocalizationParamsPtr& message, std::optional<bool>,
               const zk::NotificationActionPtr&) {
            // A missing title or message is recorded as an empty string, which keeps the two lists
            // the same length.
            notices.push_back(title ? title->I18Label() : std::string());
            noticeMessages.push_back(message ? message->I18Label() : std::string());
        }));
}

// A failed ASSERT returns from this helper alone; the calling test goes on and fails at its own
// next check.
void RoadFixture::ThroughFirstRun() {
    StartUp();
    ASSERT_TRUE(UntilScene("Initial"));
    ASSERT_TRUE(Click("Canvas/Language/English"));
    ASSERT_TRUE(Click("Canvas/Language/Continue"));
    ASSERT_TRUE(UntilScene("Auth"));
}

std::string RoadFixture::StoreReturningGuest() {
    // The account is made directly in the backend's state, without a request, so it does not
    // disturb the counts of RequestsTo.
    localbackend::SignInResult guest = state->SignUpGuest();
    // An ASSERT needs a function that returns void, and this one returns the user id.
    EXPECT_TRUE(guest);
    engine::Preferences::SetInt(zk::kHasInitialPreference, 1);
    engine::Preferences::SetString("language", "en");
    engine::Preferences::SetString(zk::PreferenceKeys::Server, kLoopback);
    engine::Preferences::SetString(zk::PreferenceKeys::Region, "local");
    engine::Preferences::SetString(zk::PreferenceKeys::Session, guest.tokens.session);
    engine::Preferences::SetString(zk::PreferenceKeys::RefreshToken, guest.tokens.refreshToken);
    engine::Preferences::SetInt(zk::PreferenceKeys::Remember, 1);
    return guest.tokens.userId;
}

std::vector<std::string> RoadFixture::Diagnostics() const {
    std::vector<std::string> out;
    for (const auto& e : state->DiagnosticEvents()) out.push_back(e.event + " " + e.description);
    return out;
}

int RoadFixture::DiagnosticCount(const std::string& event) const {
    int n = 0;
    for (const auto& e : state->DiagnosticEvents()) n += e.event == event;
    return n;
}

int RoadFixture::RequestsTo(const std::string& path) const {
    int n = 0;
    // The whole path must match, whatever the method: "/auth/signup/guest" does not count towards
    // "/auth/signup/".
    for (const auto& request : services->Backend().Requests()) n += request.path == path;
    return n;
}

}  // namespace testsupport
