// zentrik: the client. Starts the engine on the real clock, loads the first scene and presents the UI
// as text (see docs/app.md).
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/LineReader.hpp"
#include "app/Options.hpp"
#include "content/Content.hpp"
#include "engine/Application.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/PreferenceStore.hpp"
#include "engine/Preferences.hpp"
#include "engine/ui/TextPresenter.hpp"

namespace {

constexpr int kExitBadArguments = 2;
constexpr int kExitFatal = 70;  // EX_SOFTWARE
constexpr const char* kPreferencesFile = "prefs.db";

volatile std::sig_atomic_t g_Signal = 0;

extern "C" void OnSignal(int signal) { g_Signal = signal; }

int Run(const app::Options& options) {
    engine::Log::SetEchoToStderr(true);
    if (!options.dataDir.empty()) engine::Application::SetPersistentDataPath(options.dataDir);
    if (options.versionText) engine::Application::SetVersion(*options.versionText);
    if (options.offline) engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);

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
