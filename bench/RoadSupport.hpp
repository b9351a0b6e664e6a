#pragma once
// What the benches that play the client's roads share: the guest's clicks to the lobby, the peak memory, and a
// quiet run of the registered benchmarks.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "backend/ZentrikEnvironment.hpp"
#include "engine/Log.hpp"
#include "engine/ui/InputDriver.hpp"
#include "localbackend/LocalServices.hpp"

namespace roadbench {

inline double PeakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The stateful local backend and its room server on loopback in this process, and the client's endpoints on them.
inline std::unique_ptr<localbackend::LocalServices> StartLocalServices() {
    localbackend::LocalServicesOptions options;
    options.backend.mode = localbackend::BackendMode::Stateful;
    options.backend.record = false;
    options.rooms.port = 0;
    auto services = std::make_unique<localbackend::LocalServices>(std::move(options));
    services->Start();
    zk::ZentrikEnvironment::Use({services->Backend().BaseUrl(), services->Backend().WebSocketUrl(), "1", "",
                                 std::to_string(services->Rooms().Port()), "127.0.0.1"});
    return services;
}

inline bool Shown(const char* path) { return engine::InputDriver::FindObject(path) != nullptr; }

// A new player's clicks on the way to the lobby (English, then the guest sign-in), each as soon as its button
// shows; call once a frame.
struct GuestClicks {
    bool languageChosen = false;
    bool guestChosen = false;
    void operator()() {
        if (!languageChosen && Shown("Canvas/Language/Continue"))
            languageChosen = engine::InputDriver::Click("Canvas/Language/English").Ok() &&
                             engine::InputDriver::Click("Canvas/Language/Continue").Ok();
        if (!guestChosen && Shown("Canvas/Modes/Guest"))
            guestChosen = engine::InputDriver::Click("Canvas/Modes/Guest").Ok();
    }
};

// Runs the registered benchmarks with the engine's log kept off the console; false on unknown arguments.
inline bool RunBenchmarks(int argc, char** argv) {
    engine::Log::SetEchoToStderr(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

}  // namespace roadbench
