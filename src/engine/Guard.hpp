#pragma once
// The engine's one exception boundary. Every hook, routine step, wait condition, invoke, timer, post,
// named message and engine-system step runs through Guarded: an exception is written to the engine log as
// an exception line naming the hook and where it ran ("[engine] exception in Health.Update on
// 'Player/Body': ..."), that call is skipped, and the frame goes on.
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

class Object;

// "Type" of an object or system, demangled, without "(anonymous namespace)::".
std::string TypeName(const std::type_info& type);
// "Type.hook on 'Root/Child'" for a component, "hook on 'Root/Child'" for a game object, "hook" for nothing.
std::string DescribeHook(const Object* where, std::string_view hook);
// Logs the exception being handled as "[area] exception in <what>: <message>". Call only inside a catch.
void LogCurrentException(std::string_view area, std::string_view what) noexcept;
void LogHookException(const Object* where, std::string_view hook) noexcept;

// Runs fn; an exception is logged against (where, hook) and swallowed. True when fn returned normally.
template <typename F>
bool Guarded(const Object* where, std::string_view hook, F&& fn) noexcept {
    try {
        fn();
        return true;
    } catch (...) {
        LogHookException(where, hook);
        return false;
    }
}

}  // namespace engine
