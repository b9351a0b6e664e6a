#include "engine/Log.hpp"

#include <cxxabi.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace engine {

Event<const std::string&, const std::string&, LogType> Log::OnMessage;

namespace {
std::atomic<bool> g_Echo{false};
std::mutex g_EchoMutex;
std::thread::id g_MainThread = std::this_thread::get_id();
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
    return condition;
}

void Log::SetEchoToStderr(bool echo) { g_Echo = echo; }

void Log::Write(LogType type, std::string_view text) {
    std::string condition(text);
    bool serious = type == LogType::Error || type == LogType::Assert || type == LogType::Exception;
    std::string trace = serious ? CaptureStackTrace(2) : std::string();
    if (g_Echo) {
        std::lock_guard lock(g_EchoMutex);
        std::fprintf(stderr, "%s: %s\n", LogTypeName(type), condition.c_str());
    }
    // Listeners are game code and live on the main thread; other threads only echo.
    if (std::this_thread::get_id() == g_MainThread) OnMessage.Invoke(condition, trace, type);
}

std::string Log::CaptureStackTrace(int skip) {
    constexpr int kMaxFrames = 32;
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    char** symbols = backtrace_symbols(frames, count);
    std::string out;
    for (int i = skip; i < count; ++i) {
        std::string line = symbols ? symbols[i] : "?";
        // "binary(mangled+0x12) [0x...]": demangle the name part when there is one.
        auto open = line.find('(');
        auto plus = line.find('+', open == std::string::npos ? 0 : open);
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            std::string mangled = line.substr(open + 1, plus - open - 1);
            int status = 0;
            char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
            if (status == 0 && demangled) line = demangled;
            std::free(demangled);  // NOLINT(cppcoreguidelines-no-malloc)
        }
        out += line;
        out += '\n';
    }
    std::free(static_cast<void*>(symbols));  // NOLINT(cppcoreguidelines-no-malloc)
    return out;
}

}  // namespace engine
