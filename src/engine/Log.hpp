#pragma once
// The engine log: one line per message with its type, text and (for errors) a stack trace.
// Components subscribe to Log::OnMessage; the app also writes every line to standard error.
// Listeners run on the main thread only. A line written on another thread is queued and handed to them on
// the main thread, before the next line the main thread writes and at the latest in the next frame's
// continuation phase, so every line reaches them once and in the order written.
#include <string>
#include <string_view>

#include "engine/Event.hpp"

namespace engine {

enum class LogType { Error, Assert, Warning, Log, Exception };

const char* LogTypeName(LogType type);

class Log {
public:
    // condition (the text), stack trace, type; raised on the main thread.
    static Event<const std::string&, const std::string&, LogType> OnMessage;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Exception(std::string_view text);
    // Logs an Assert line when the condition is false; returns the condition.
    static bool Assert(bool condition, std::string_view text);

    static void Write(LogType type, std::string_view text);

    // Whether lines are echoed to standard error (the app turns it on; tests leave it off by default).
    static void SetEchoToStderr(bool echo);

    static std::string CaptureStackTrace(int skip = 1);

    // Main thread: hands the lines queued by other threads to the listeners (the frame loop calls it).
    static void DeliverQueued();
    // Lines other threads may queue before the main thread takes them; beyond it they are counted and
    // reported as one line.
    static constexpr std::size_t kMaxQueuedLines = 10'000;
};

}  // namespace engine
