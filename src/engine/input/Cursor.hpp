#pragma once
// The mouse cursor as the game sets it: locked to the window's centre, confined to it or free, and shown
// or hidden. Headless nothing moves; the state is kept per engine (free and shown at start) for the code
// and tests that read it. Main thread only.
namespace engine {

enum class CursorLockMode { None, Locked, Confined };

class Cursor {
public:
    Cursor() = delete;

    [[nodiscard]] static CursorLockMode LockState();
    static void SetLockState(CursorLockMode mode);
    [[nodiscard]] static bool Visible();
    static void SetVisible(bool visible);
};

}  // namespace engine
