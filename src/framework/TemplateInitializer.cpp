/*
 * Builds the listed tables one after another in a routine and reports the end through a task.
 * Initialize starts InitializeAll and returns the task, which InitializeAll completes after its
 * loop.
 */
#include "framework/TemplateInitializer.hpp"

#include <exception>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

namespace zk {

engine::Task<void> TemplateInitializeHandler::Initialize() {
    engine::TaskCompletionSource<void> done;
    engine::Task<void> task = done.Task();
    // Not started (the engine says why): the tables build themselves on first use.
    if (StartRoutine(InitializeAll(engine::Ref<TemplateInitializeHandler>(this), done)) == 0) done.TrySetResult();
    return task;
}

engine::Routine TemplateInitializeHandler::InitializeAll(engine::Ref<TemplateInitializeHandler> self,
                                                         engine::TaskCompletionSource<void> done) {
    // Handler and list size are tested again after each wait, as both can change meanwhile. If the
    // handler has gone, the loop ends and the task still completes, so its awaiter goes on.
    for (std::size_t i = 0; self && i < self->m_Initializers.size(); ++i) {
        if (TemplateInitializer* table = self->m_Initializers[i].Get()) {
            try {
                table->Initialize();
            } catch (const std::exception& e) {
                engine::Log::Error("[sprites] the table '" + table->GetGameObject().Path() +
                                   "' could not be built: " + e.what());
            }
        }
        co_await engine::EndOfFrame{};
    }
    done.TrySetResult();
}

}  // namespace zk
