#pragma once
// The kit's log lines: "[kit] 'Character': text", and the guard every call into game-written code (an
// ability's or effect's step, an item's hook, a listener of a kit event) goes through, so that code that
// throws is logged with the object's name and the rest of the character goes on.
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/EventBus.hpp"
#include "engine/kit/KitEvents.hpp"

namespace engine {
class GameObject;
}

namespace engine::kit::detail {

// The unqualified class name of a polymorphic object, for log lines ("Dash", "Use").
std::string TypeName(const std::type_info& type);

void Error(const GameObject* object, std::string_view text);
void Warning(const GameObject* object, std::string_view text);

// Runs fn; an exception is logged as "[kit] 'Object': <what()> threw: <message>" and false is answered.
// `what` is only called when there is something to log. With `quiet` the line is left out (callers report
// each failing step once).
template <typename Fn, typename What>
bool Guarded(const GameObject* object, bool quiet, Fn&& fn, What&& what) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        if (!quiet) Error(object, what() + " threw: " + e.what());
    } catch (...) {
        if (!quiet) Error(object, what() + " threw an exception that is not a std::exception");
    }
    return false;
}

// Runs a call into a game component the kit hands something to (a projectile's originator, a beam's strength);
// a throw is logged as "[kit] 'Owner': <what> threw: ..." and the kit goes on.
template <typename Fn>
void GameCall(const GameObject& owner, const char* what, Fn&& fn) {
    Guarded(&owner, false, std::forward<Fn>(fn), [what] { return std::string(what); });
}

// Raises a kit event (KitEvents.hpp) on the object's bus (RaiseGlobal: on the global bus, naming `who` in the
// log), with exactly the event's types. A listener that throws ends that delivery (the bus's rule); it is
// logged with the object's name and the kit goes on.
template <typename... A>
void Raise(const GameObject& owner, const KitEvent<A...>& event, std::type_identity_t<A>... args) {
    Guarded(
        &owner, false, [&] { EventBus::Execute<A...>(&owner, event.name, args...); },
        [&] { return "a listener of \"" + std::string(event.name) + "\""; });
}
template <typename... A>
void RaiseGlobal(const GameObject* who, const KitEvent<A...>& event, std::type_identity_t<A>... args) {
    Guarded(
        who, false, [&] { EventBus::Execute<A...>(event.name, args...); },
        [&] { return "a listener of \"" + std::string(event.name) + "\""; });
}

}  // namespace engine::kit::detail
