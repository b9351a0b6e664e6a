/*
 * Turns the exception being handled into one log line naming the hook, component type and object
 * path. LogHookException builds the place with DescribeHook, which gets its type name from
 * TypeName, and passes it to LogCurrentException, which fetches the message. Both loggers swallow
 * their own failures, so calling them from a catch block lets no new exception out.
 */
#include "engine/Guard.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

namespace engine {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    constexpr std::string_view kAnonymous = "(anonymous namespace)::";
    // Loops because template arguments can repeat the marker: "engine::(anonymous namespace)::Foo"
    // becomes "engine::Foo".
    for (auto at = name.find(kAnonymous); at != std::string::npos; at = name.find(kAnonymous))
        name.erase(at, kAnonymous.size());
    return name;
}

std::string DescribeHook(const Object* where, std::string_view hook) {
    // dynamic_cast of a null `where` gives null, so it falls through to the bare hook name.
    if (const auto* component = dynamic_cast<const Component*>(where)) {
        return TypeName(typeid(*component)) + "." + std::string(hook) + " on '" +
               component->GetGameObject().Path() + "'";
    }
    if (const auto* object = dynamic_cast<const GameObject*>(where))
        return std::string(hook) + " on '" + object->Path() + "'";
    return std::string(hook);
}

void LogCurrentException(std::string_view area, std::string_view what) noexcept {
    try {
        std::string message;
        try {
            // Rethrows the caller's exception to learn its type; with none being handled, this
            // would call std::terminate.
            throw;
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
            message = "an exception that is not a std::exception";
        }
        Log::Exception(std::string(area) + " exception in " + std::string(what) + ": " + message);
    } catch (...) {
        // Only an allocation failure while building the line lands here; nothing more can be said.
    }
}

void LogHookException(const Object* where, std::string_view hook) noexcept {
    try {
        LogCurrentException("[engine]", DescribeHook(where, hook));
    } catch (...) {
    }
}

}  // namespace engine
