#pragma once
// The screen the game draws to: its size in pixels and its density. Headless nothing is shown; the app
// or a test sets what a device would report. Each engine starts with the defaults (a landscape 1080p
// phone); without an engine the defaults are read. Main thread only.
namespace engine {

class Screen {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;
    static constexpr float kDefaultDpi = 440.0f;
    static constexpr int kMaxSize = 16384;

    [[nodiscard]] static int Width();
    [[nodiscard]] static int Height();
    // Dots per inch.
    [[nodiscard]] static float Dpi();
    // Each side in 1..kMaxSize, else an error line and nothing changes.
    static void SetResolution(int width, int height);
    // Positive and finite, else an error line and nothing changes.
    static void SetDpi(float dpi);
};


}  // namespace engine
