/*
 * Keeps the cursor's lock mode and visibility in one engine system, which the static calls reach
 * through State(). They work with or without a current engine.
 */
#include "engine/input/Cursor.hpp"

#include "engine/Engine.hpp"

namespace engine {

namespace {

struct CursorState final : EngineSystem {
    CursorLockMode lock = CursorLockMode::None;
    bool visible = true;
};

CursorState* State() {
    Engine* engine = Engine::TryCurrent();
    return engine ? &engine->System<CursorState>() : nullptr;
}

}  // namespace

CursorLockMode Cursor::LockState() {
    const CursorState* s = State();
    return s ? s->lock : CursorLockMode::None;
}

void Cursor::SetLockState(CursorLockMode mode) {
    // Without a current engine the value is dropped, and reads go on answering None and visible.
    if (CursorState* s = State()) s->lock = mode;
}

bool Cursor::Visible() {
    const CursorState* s = State();
    return s ? s->visible : true;
}

void Cursor::SetVisible(bool visible) {
    if (CursorState* s = State()) s->visible = visible;
}

}  // namespace engine
