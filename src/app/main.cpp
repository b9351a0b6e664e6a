// zentrik: the client. Starts the local backend in this process (unless --backend names another one), the
// engine on the real clock, loads the first scene and presents the UI as text (see docs/app.md).
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/LineReader.hpp"
#include "app/Options.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "content/Content.hpp"
#include "engine/Application.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/ui/TextPresenter.hpp"
#include "localbackend/LocalServices.hpp"

namespace {

constexpr int kExitBadArguments = 2;
constexpr int kExitFatal = 70;  // EX_SOFTWARE
constexpr const char* kPreferencesFile = "prefs.db";
constexpr const char* kBackendFolder = "localbackend";
constexpr const char* kLoopback = "127.0.0.1";

volatile std::sig_atomic_t g_Signal = 0;

extern "C" void OnSignal(int signal) { g_Signal = signal; }

// The local backend keeps its accounts in a folder beside the client's preferences, so that the next run's
// stored refresh token is still known to it.
void KeepAccountsIn(localbackend::BackendOptions& options, const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) engine::Log::Warning("[app] cannot make the backend's folder " + folder + ": " + ec.message());
    options.dataFolder = folder;
}

// The local backend of the default run: stateful, on loopback ports the system picks, with its room server.
std::unique_ptr<localbackend::LocalServices> StartLocalBackend() {
    localbackend::LocalServicesOptions options;
    options.backend.mode = localbackend::BackendMode::Stateful;
    options.backend.record = false;
    KeepAccountsIn(options.backend, engine::Application::PersistentDataPath() + "/" + kBackendFolder);
    options.rooms.port = 0;
    auto services = std::make_unique<localbackend::LocalServices>(std::move(options));
    services->Start();
    return services;
}

// The endpoint settings: the settings file and the environment, then the command line or the local backend.
void UseEndpoints(const app::Options& options, localbackend::LocalServices* local) {
    zk::EndpointSettings settings = zk::ZentrikEnvironment::Load();
    if (local) {
        localbackend::LocalServices& services = *local;
        settings.api = services.Backend().BaseUrl();
        settings.ws = services.Backend().WebSocketUrl();
        settings.registerEventUrl.clear();
        settings.roomServicePort = std::to_string(services.Rooms().Port());
        // The local backend's one region is on loopback; so is the fallback.
        settings.roomServiceFallback = kLoopback;
        engine::Log::Info("[app] the local backend runs in this process: REST " + settings.api + ", room port " +
                          settings.roomServicePort);
    } else {
        settings.api = options.backend;
        settings.registerEventUrl.clear();
        if (!options.ws.empty()) settings.ws = options.ws;
        if (options.roomPort) settings.roomServicePort = std::to_string(*options.roomPort);
    }
    zk::ZentrikEnvironment::Use(settings);
}

int Run(const app::Options& options) {
    engine::Log::SetEchoToStderr(true);
    if (!options.dataDir.empty()) engine::Application::SetPersistentDataPath(options.dataDir);
    if (options.versionText) engine::Application::SetVersion(*options.versionText);
    if (options.offline) engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);

    std::unique_ptr<localbackend::LocalServices> local;
    if (options.backend.empty()) local = StartLocalBackend();
    UseEndpoints(options, local.get());

    int exitCode = 0;
    {
        engine::Engine engine(engine::EngineSettings{.virtualClock = false});
        engine::Preferences::Use(
            engine::PreferenceStore::OpenFile(engine::Application::PersistentDataPath() + "/" + kPreferencesFile));
        content::RegisterAll(engine);
        engine.Scenes().LoadScene(content::FirstScene());

        engine::TextPresenter presenter(std::cout, std::cerr);
        app::LineReader reader(
            engine, [&presenter](std::string line) { presenter.AddLine(std::move(line)); },
            [&presenter] { presenter.EndInput(); });

        engine.Run(options.fps, [&] {
            presenter.OnFrame();
            if (g_Signal != 0) engine.Quit();
        });
        exitCode = g_Signal != 0 ? 128 + g_Signal : presenter.ExitCode();
    }
    // After the engine, so that components still see their preferences while the scenes unload.
    engine::Preferences::Use(nullptr);
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) try {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParsedOptions parsed = app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "zentrik: " << parsed.error << " (--help lists the options)\n";
        return kExitBadArguments;
    }
    if (parsed.options.help) {
        std::cout << app::HelpText();
        return 0;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return Run(parsed.options);
} catch (const std::exception& e) {
    // The engine logs and contains what its hooks throw; this is what escaped start-up or shutdown.
    std::cerr << "zentrik: fatal: " << e.what() << "\n";
    return kExitFatal;
} catch (...) {
    std::cerr << "zentrik: fatal: an exception that is not a std::exception\n";
    return kExitFatal;
}
