/*
 * Holds process-wide application facts: the version, the data folder, the network state and
 * whether the program is quitting. They live in one static object made on first use; a mutex
 * guards the strings, while the network state and quit flag are atomics read without it. The data
 * folder is worked out on request and created when first needed.
 */
#include "engine/Application.hpp"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    std::string version = "2.4.3";
    // This and the two other strings are only touched under the mutex.
    std::string dataPath;  // empty: the default
    std::string createdPath;  // the folder last made sure of
    std::atomic<NetworkReachability> reachability{NetworkReachability::ReachableViaLocalAreaNetwork};
    std::atomic<bool> quitting{false};
};

State& GetState() {
    static State state;
    return state;
}

std::string DefaultDataPath() {
    // XDG: a relative XDG_DATA_HOME is invalid and ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An unset or empty value fails this test too. With XDG_DATA_HOME=/data the result is
    // /data/zentrik; with only HOME=/home/user it is /home/user/.local/share/zentrik.
    if (xdg && xdg[0] == '/') return (std::filesystem::path(xdg) / "zentrik").string();
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        // Without a usable HOME, the user's entry in the password database supplies the folder.
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (home && home[0] != '\0') return (std::filesystem::path(home) / ".local" / "share" / "zentrik").string();
    std::error_code ec;
    auto temp = std::filesystem::temp_directory_path(ec);
    return ((ec ? std::filesystem::path("/tmp") : temp) / "zentrik").string();
}

}  // namespace

std::string Application::Version() {
    std::lock_guard lock(GetState().mutex);
    return GetState().version;
}

void Application::SetVersion(std::string version) {
    std::lock_guard lock(GetState().mutex);
    GetState().version = std::move(version);
}

std::string Application::PersistentDataPath() {
    State& state = GetState();
    std::string path;
    std::error_code ec;
    {
        std::lock_guard lock(state.mutex);
        path = state.dataPath.empty() ? DefaultDataPath() : state.dataPath;
        // Skips the disk when this path was already made. A changed path, or one whose creation
        // failed, is tried again on the next call; the path is returned even after a failure.
        if (path == state.createdPath) return path;
        std::filesystem::create_directories(path, ec);
        if (!ec) state.createdPath = path;
    }
    // Logged outside the lock: a log listener may ask for the path again.
    if (ec) Log::Error("[application] could not create the data folder '" + path + "': " + ec.message());
    return path;
}

void Application::SetPersistentDataPath(std::string path) {
    std::lock_guard lock(GetState().mutex);
    GetState().dataPath = std::move(path);
}

NetworkReachability Application::InternetReachability() { return GetState().reachability.load(); }

void Application::SetInternetReachability(NetworkReachability reachability) {
    GetState().reachability.store(reachability);
}

void Application::Quit() {
    // Set before the engine is asked, so the request is remembered even when no engine is running.
    GetState().quitting = true;
    if (Engine* engine = Engine::TryCurrent()) engine->Quit();
}

// True after a quit through Application or one requested from the engine directly.
bool Application::IsQuitting() {
    if (GetState().quitting) return true;
    Engine* engine = Engine::TryCurrent();
    return engine && engine->QuitRequested();
}

}  // namespace engine
