/*
 * Sends log lines to listeners on the main thread, whichever thread wrote them. Write optionally
 * echoes a line to stderr at once, then either delivers it or, on another thread, puts it in a
 * bounded queue. DeliverQueued empties that queue, and Write calls it before delivering a
 * main-thread line. The queue and the echo have separate mutexes, and neither is held while
 * listeners run.
 */
#include "engine/Log.hpp"

#include <cxxabi.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

Event<const std::string&, const std::string&, LogType> Log::OnMessage;

namespace {
std::atomic<bool> g_Echo{false};
std::mutex g_EchoMutex;
// Taken during static initialisation, so the thread that initialises the program counts as the
// main one.
std::thread::id g_MainThread = std::this_thread::get_id();

struct QueuedLine {
    std::string condition;
    std::string trace;
    LogType type;
};

// Lines written off the main thread, waiting for it.
struct LineQueue {
    std::mutex mutex;
    std::vector<QueuedLine> lines;
    std::size_t dropped = 0;
};

LineQueue& Queue() {
    static LineQueue& queue = *new LineQueue();  // never destroyed: threads may log during exit
    return queue;
}

void Deliver(const std::string& condition, const std::string& trace, LogType type) {
    try {
        Log::OnMessage.Invoke(condition, trace, type);
    } catch (...) {
        // A listener that throws cannot be told through the log it is listening to.
        std::lock_guard lock(g_EchoMutex);
        // Goes straight to stderr even with echo off, since Write would call the same listeners
        // again.
        std::fprintf(stderr, "Exception: [log] a log listener threw while handling: %s\n", condition.c_str());
    }
}
}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

void Log::Info(std::string_view text) { Write(LogType::Log, text); }
void Log::Warning(std::string_view text) { Write(LogType::Warning, text); }
void Log::Error(std::string_view text) { Write(LogType::Error, text); }
void Log::Exception(std::string_view text) { Write(LogType::Exception, text); }

bool Log::Assert(bool condition, std::string_view text) {
    if (!condition) Write(LogType::Assert, text);
    // Hands the condition back so that a caller can log and branch in one expression.
    return condition;
}

void Log::SetEchoToStderr(bool echo) { g_Echo = echo; }

void Log::Write(LogType type, std::string_view text) {
    // Owned copy: a queued line outlives the caller's view.
    std::string condition(text);
    bool serious = type == LogType::Error || type == LogType::Assert || type == LogType::Exception;
    // Only serious lines pay for a stack walk. Skipping 2 frames drops CaptureStackTrace and
    // Write, barring inlining.
    std::string trace = serious ? CaptureStackTrace(2) : std::string();
    if (g_Echo) {
        std::lock_guard lock(g_EchoMutex);
        std::fprintf(stderr, "%s: %s\n", LogTypeName(type), condition.c_str());
    }
    // Listeners are game code and live on the main thread: other threads queue the line for it.
    if (std::this_thread::get_id() != g_MainThread) {
        LineQueue& queue = Queue();
        std::lock_guard lock(queue.mutex);
        // The cap bounds memory when the main thread stalls; the newest lines are the ones lost,
        // and only their number is kept.
        if (queue.lines.size() < kMaxQueuedLines) queue.lines.push_back({std::move(condition), std::move(trace), type});
        else ++queue.dropped;
        return;
    }
    DeliverQueued();  // earlier lines of other threads first
    Deliver(condition, trace, type);
}

void Log::DeliverQueued() {
    if (std::this_thread::get_id() != g_MainThread) return;
    LineQueue& queue = Queue();
    // One batch: lines queued while it is delivered wait for the next call.
    std::vector<QueuedLine> lines;
    std::size_t dropped = 0;
    {
        std::lock_guard lock(queue.mutex);
        if (queue.lines.empty() && queue.dropped == 0) return;
        // Swapping under the lock and delivering after it lets a listener log without deadlocking;
        // its nested DeliverQueued finds the lines already taken.
        lines.swap(queue.lines);
        // Resetting the count here means each dropped line is reported once.
        dropped = std::exchange(queue.dropped, 0);
    }
    for (const auto& line : lines) Deliver(line.condition, line.trace, line.type);
    if (dropped > 0) {
        // Calls Deliver directly, so this notice is not echoed and carries no stack trace.
        Deliver("[log] " + std::to_string(dropped) + " lines written on other threads were dropped: more than " +
                    std::to_string(kMaxQueuedLines) + " were waiting for the main thread",
                {}, LogType::Error);
    }
}

std::string Log::CaptureStackTrace(int skip) {
    constexpr int kMaxFrames = 32;
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    char** symbols = backtrace_symbols(frames, count);
    std::string out;
    for (int i = skip; i < count; ++i) {
        // backtrace_symbols returns null when it cannot allocate; each frame then reads "?".
        std::string line = symbols ? symbols[i] : "?";
        // "binary(mangled+0x12) [0x...]": demangle the name part when there is one.
        auto open = line.find('(');
        auto plus = line.find('+', open == std::string::npos ? 0 : open);
        // In "app(_Z3foov+0x12)", open is 3 and plus is 11, so the 7 characters "_Z3foov" are cut
        // out and the line becomes "foo()". A frame without a name, "app(+0x12)", has plus == open
        // + 1 and stays as it is.
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            std::string mangled = line.substr(open + 1, plus - open - 1);
            int status = 0;
            char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
            // Names that are not mangled C++, such as C functions, fail here and keep the raw line
            // with its offset.
            if (status == 0 && demangled) line = demangled;
            std::free(demangled);  // NOLINT(cppcoreguidelines-no-malloc)
        }
        out += line;
        out += '\n';
    }
    // The array and its strings are one malloc'd block, so a single free releases them all.
    std::free(static_cast<void*>(symbols));  // NOLINT(cppcoreguidelines-no-malloc)
    return out;
}

}  // namespace engine
