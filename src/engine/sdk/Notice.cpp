/*
 * Looks up the current engine at each post, so a notice posted before one exists is lost rather
 * than queued.
 */
#include "engine/sdk/Notice.hpp"

#include "engine/Engine.hpp"
#include "engine/Log.hpp"

namespace engine {

void PostSdkNotice(std::function<void()> notice) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error("[sdk] no engine is running: an SDK notice was dropped");
        return;
    }
    engine->Post(std::move(notice));
}

}  // namespace engine
