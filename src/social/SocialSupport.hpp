#pragma once
// What the social screens' services share: finding a use case in their injector (or, for a notice that outlives
// its scene, in the loaded scenes when its button is pressed), and awaiting a step whose failure is only logged.
#include <exception>
#include <optional>
#include <string>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/DependencyInjector.hpp"

namespace zk::social {

// The injector's use case of that class; an error line naming `who` when there is none. `area` tags the line.
template <typename UseCase>
UseCase* UseCaseOf(const engine::Ref<DependencyInjector>& injector, const char* area, const char* who) {
    DependencyInjector* found = injector.Get();
    UseCase* useCase = found ? found->Get<UseCase>() : nullptr;
    if (!useCase) engine::Log::Error(std::string(area) + " " + who + " finds no use case it needs in its injector");
    return useCase;
}

// The first use case of that class among the injectors of the loaded scenes, now.
template <typename UseCase>
UseCase* FindInLoadedScenes() {
    for (DependencyInjector* injector : engine::Scenes().FindObjectsOfType<DependencyInjector>(true))
        if (UseCase* found = injector->Get<UseCase>()) return found;
    return nullptr;
}

// Awaits the step: its failure's message (logged under `area`, naming `what`), or none.
inline engine::Task<std::optional<std::string>> FailureOf(engine::Task<void> pending, std::string area,
                                                          std::string what) {
    std::optional<std::string> failure;
    try {
        co_await pending;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) engine::Log::Warning(area + " " + what + " failed: " + *failure);
    co_return failure;
}

}  // namespace zk::social
