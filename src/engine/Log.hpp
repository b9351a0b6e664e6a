#pragma once
// The engine log: one line per message with its type, text and (for errors) a stack trace.
// Components subscribe to Log::OnMessage; the app also writes every line to standard error.
#include <string>
#include <string_view>

#include "engine/Event.hpp"

namespace engine {

enum class LogType { Error, Assert, Warning, Log, Exception };

const char* LogTypeName(LogType type);

class Log {
public:
    // condition (the text), stack trace, type; raised on the thread that logged (the main thread for game code).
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
};

}  // namespace engine
