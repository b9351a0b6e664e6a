// The local backend from the command line, with its room server beside it: serves until SIGINT or SIGTERM.
//   localbackend [--port N] [--https] [--https-port N] [--ca-file PATH] [--mode stateful|scripted] [--threads N]
//                [--room-port N] [--room-tls-port N] [--data DIR]
// Prints "port N" (and "https-port N"), then "room-port N" (and "room-tls-port N") on standard output once it
// listens, then "ready".
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "engine/Log.hpp"
#include "localbackend/LocalServices.hpp"

namespace {

// The signal handler only writes a byte to this pipe; main waits on the other end (any thread may take the
// signal, so a handler is safer than blocking it everywhere).
int g_StopPipe[2] = {-1, -1};

// Only the arrival of the byte counts, not its value. write() is one of the few calls allowed
// inside a signal handler, and its result has no use here.
void OnStopSignal(int) {
    char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(g_StopPipe[1], &byte, 1);
}

// Returns 2 so that a caller in main can end with "return Usage(...)"; a failure while serving
// returns 1 instead.
int Usage(const char* why) {
    std::fprintf(stderr,
                 "localbackend: %s\n"
                 "usage: localbackend [--port N] [--https] [--https-port N] [--ca-file PATH]\n"
                 "                    [--mode stateful|scripted] [--threads N] [--room-port N]\n"
                 "                    [--room-tls-port N] [--data DIR]\n"
                 "  --room-port N  the room server's port (default 5055; 0: the system picks one). It lets in\n"
                 "                 live sessions of the stateful mode; in the scripted mode it refuses every one.\n"
                 "  --room-tls-port N  also an encrypted room listener (wss://) with the generated certificate\n"
                 "                 (0: the system picks one); --ca-file writes its authority.\n"
                 "  --data DIR     the stateful mode's data folder: its accounts survive a restart (default: in\n"
                 "                 memory, gone with the process).\n",
                 why);
    return 2;
}

// Takes decimal text only when strtol stops at its end and the number fits a port: "80a" stops at
// the 'a' and is refused, and so is 70000. On failure port keeps its old value. 0 passes, because
// it asks the system to pick.
bool ParsePort(const char* text, std::uint16_t& port) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetEchoToStderr(true);
    localbackend::LocalServicesOptions services;
    localbackend::BackendOptions& options = services.backend;
    // The defaults go in before the arguments are read, so --mode and --room-port can replace
    // them. options and roomOptions are references into services, so what is written through them
    // travels with it.
    options.mode = localbackend::BackendMode::Stateful;
    options.record = false;
    localbackend::rooms::RoomServerOptions& roomOptions = services.rooms;
    roomOptions.port = 5055;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that needs a value but stands last fails its test and falls through to the
        // final else: a closing "--port" is reported as an unknown argument. The ++i in each
        // branch steps over the value so that it is not read as an option.
        bool hasValue = i + 1 < argc;
        if (arg == "--https") {
            services.https = true;
        } else if (arg == "--port" && hasValue) {
            if (!ParsePort(argv[++i], options.port)) return Usage("bad --port");
        } else if (arg == "--https-port" && hasValue) {
            // Naming a port is enough to turn HTTPS on; --https need not be given as well.
            services.https = true;
            if (!ParsePort(argv[++i], options.httpsPort)) return Usage("bad --https-port");
        } else if (arg == "--ca-file" && hasValue) {
            services.caFile = argv[++i];
        } else if (arg == "--mode" && hasValue) {
            std::string mode = argv[++i];
            if (mode == "stateful")
                options.mode = localbackend::BackendMode::Stateful;
            else if (mode == "scripted")
                options.mode = localbackend::BackendMode::Scripted;
            else
                return Usage("bad --mode");
        } else if (arg == "--room-port" && hasValue) {
            if (!ParsePort(argv[++i], roomOptions.port)) return Usage("bad --room-port");
        } else if (arg == "--room-tls-port" && hasValue) {
            std::uint16_t port = 0;
            if (!ParsePort(argv[++i], port)) return Usage("bad --room-tls-port");
            services.roomTlsPort = port;
        } else if (arg == "--data" && hasValue) {
            options.dataFolder = argv[++i];
        } else if (arg == "--threads" && hasValue) {
            options.threads = std::atoi(argv[++i]);
            // atoi gives 0 for text that is no number, so this check refuses "abc" along with 0
            // and negative counts.
            if (options.threads < 1) return Usage("bad --threads");
        } else {
            return Usage(("unknown argument " + arg).c_str());
        }
    }
    // Copied after the loop so that --threads counts wherever it stood. The number is not shared
    // out: --threads 4 sets 4 in both option sets.
    roomOptions.threads = options.threads;

    // The pipe has to exist before the handlers are installed, or a signal would write to
    // descriptor -1 and be lost. Both come before the start, so a signal during startup leaves its
    // byte waiting for the read below.
    if (::pipe(g_StopPipe) != 0) return Usage("cannot create a pipe");
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    try {
        // services is moved from here, so options and roomOptions must not be read after this
        // line.
        localbackend::LocalServices running(std::move(services));
        running.Start();
        localbackend::LocalBackend& backend = running.Backend();
        // The ports are asked of the running servers, not taken from the options, since a
        // requested 0 has become a real port by now.
        std::printf("port %u\n", static_cast<unsigned>(backend.Port()));
        if (backend.HttpsPort() != 0) std::printf("https-port %u\n", static_cast<unsigned>(backend.HttpsPort()));
        std::printf("room-port %u\n", static_cast<unsigned>(running.Rooms().Port()));
        if (running.Rooms().TlsPort() != 0)
            std::printf("room-tls-port %u\n", static_cast<unsigned>(running.Rooms().TlsPort()));
        std::printf("ready\n");
        // Standard output to a pipe is buffered in full, so without the flush a parent process
        // waiting for "ready" would not see it while the server runs.
        std::fflush(stdout);
        char byte = 0;
        // A signal handled on this thread can interrupt read with EINTR. The handler's byte is in
        // the pipe by then, so the next round returns it and ends the wait.
        while (::read(g_StopPipe[0], &byte, 1) < 0 && errno == EINTR) {
        }
        running.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "localbackend: %s\n", e.what());
        return 1;
    }
    return 0;
}
