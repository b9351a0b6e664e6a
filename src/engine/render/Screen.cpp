/*
 * Stores the screen's size and density in an engine system, so the values belong to the running
 * engine. The getters fall back to the defaults when State() finds no engine, while the setters
 * refuse with an error line.
 */
#include "engine/render/Screen.hpp"

#include <cmath>
#include <string>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"

namespace engine {

namespace {

struct ScreenState final : EngineSystem {
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    float dpi = Screen::kDefaultDpi;
};

ScreenState* State() {
    Engine* engine = Engine::TryCurrent();
    return engine ? &engine->System<ScreenState>() : nullptr;
}

}  // namespace

int Screen::Width() {
    const ScreenState* s = State();
    return s ? s->width : kDefaultWidth;
}

int Screen::Height() {
    const ScreenState* s = State();
    return s ? s->height : kDefaultHeight;
}

float Screen::Dpi() {
    const ScreenState* s = State();
    return s ? s->dpi : kDefaultDpi;
}

void Screen::SetResolution(int width, int height) {
    ScreenState* s = State();
    // The upper limit equals Picture::kMaxSize, so a picture of the whole screen can be made at
    // any size accepted here. Both sides are checked before either is stored, so a refused call
    // never leaves half a change.
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize || !s) {
        Log::Error("[render] screen size " + std::to_string(width) + "x" + std::to_string(height) +
                   (s ? " ignored: each side must lie in 1.." + std::to_string(kMaxSize) : " ignored: no engine runs"));
        return;
    }
    s->width = width;
    s->height = height;
}

void Screen::SetDpi(float dpi) {
    ScreenState* s = State();
    // NaN fails the first test and infinity the second.
    if (!(dpi > 0) || !std::isfinite(dpi) || !s) {
        Log::Error("[render] screen density " + std::to_string(dpi) +
                   (s ? " ignored: it must be positive and finite" : " ignored: no engine runs"));
        return;
    }
    s->dpi = dpi;
}

}  // namespace engine
