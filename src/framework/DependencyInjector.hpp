#pragma once
// One per scene that needs it: the designer-set list of the scene's Service components (mostly one-operation
// use cases and repositories). Which concrete classes a scene uses is decided by what the scene builder puts
// in the list, not by code.
//
//   auto* signIn = m_Injector->Get<SignInUseCase>();        // nullptr when the list has none
//   auto& signIn = m_Injector->Require<SignInUseCase>();    // throws MissingDependency instead
//
// Get<T> matches the exact run-time class: an entry of a class derived from T is not a T here.
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "framework/Controller.hpp"
#include "framework/Core.hpp"

namespace zk {

// Require<T> found no entry of class T.
class MissingDependency : public std::logic_error {
public:
    explicit MissingDependency(const std::string& className)
        : std::logic_error("[injector] the scene's injector has no service of class " + className) {}
};

// A scene component, not a Core.
class DependencyInjector : public engine::Behaviour {
public:
    // Designer-set, in order; code never adds to it or removes from it. An entry whose service has been
    // destroyed reads as empty and is passed over.
    std::vector<engine::Ref<Service>> m_Injections;

    // The first entry, in list order, whose run-time class is exactly T; nullptr when none is.
    template <typename T>
    [[nodiscard]] T* Get() const {
        static_assert(std::is_base_of_v<Service, T>, "the injector hands out Service components");
        for (const engine::Ref<Service>& entry : m_Injections) {
            Service* service = entry.Get();
            if (service && !service->IsDestroying() && typeid(*service) == typeid(T)) return static_cast<T*>(service);
        }
        return nullptr;
    }

    // Get<T>, but a missing entry throws MissingDependency (a wiring fault of the scene) instead of
    // handing back nullptr.
    template <typename T>
    [[nodiscard]] T& Require() const {
        if (T* found = Get<T>()) return *found;
        throw MissingDependency(detail::TypeName(typeid(T)));
    }

    // The first active and enabled injector of the loaded scenes (in load order, then the persistent
    // scene), for components that outlive scenes; nullptr when there is none.
    [[nodiscard]] static DependencyInjector* FindFirstActive();
};

}  // namespace zk
