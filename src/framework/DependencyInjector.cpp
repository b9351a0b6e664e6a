/*
 * Looks through the loaded scenes for an injector in use, passing over disabled ones and those
 * being destroyed; without a current engine it yields nullptr.
 */
#include "framework/DependencyInjector.hpp"

#include "engine/Engine.hpp"

namespace zk {

DependencyInjector* DependencyInjector::FindFirstActive() {
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) return nullptr;
    for (DependencyInjector* injector : engine->Scenes().FindObjectsOfType<DependencyInjector>())
        if (injector->IsActiveAndEnabled() && !injector->IsDestroying()) return injector;
    return nullptr;
}

}  // namespace zk
