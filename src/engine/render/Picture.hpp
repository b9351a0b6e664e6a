#pragma once
// The screen-capture stand-in: an RGB picture with 8 bits a channel and no mipmaps, rows from the bottom as
// the engines keep textures, that reads pixels from the screen and encodes itself as PNG (libpng).
// Headless the drawn screen is the main camera's background colour all over (black without a main
// camera), Screen::Width() x Screen::Height() pixels. Main thread only.
//
//   engine::Picture shot(engine::Screen::Width(), engine::Screen::Height());
//   shot.ReadPixels({0, 0, engine::Screen::Width(), engine::Screen::Height()}, 0, 0);
//   shot.Apply();
//   std::vector<std::uint8_t> png = shot.EncodeToPNG();
#include <cstdint>
#include <vector>

#include "engine/Math.hpp"

namespace engine {

// Pixels from (x, y), the bottom-left corner, width to the right and height up.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class Picture {
public:
    static constexpr int kMaxSize = 16384;
    static constexpr int kChannels = 3;

    // Black. A side below 0 or above kMaxSize is an error line and gives an empty (0 x 0) picture.
    Picture(int width, int height);

    [[nodiscard]] int Width() const { return m_Width; }
    [[nodiscard]] int Height() const { return m_Height; }
    // Width x height x 3 bytes (R, G, B), the bottom row first.
    [[nodiscard]] const std::vector<std::uint8_t>& Pixels() const { return m_Pixels; }

    // Channels are clamped to 0..1 and rounded to 8 bits; alpha is dropped. Outside the picture: nothing
    // is set, and black is read.
    void SetPixel(int x, int y, Color color);
    [[nodiscard]] Color GetPixel(int x, int y) const;

    // Copies the screen's pixels in `source` to this picture with its corner at (destX, destY). Whatever
    // falls outside the screen or the picture is left out, with an error line.
    void ReadPixels(PixelRect source, int destX, int destY);
    // Makes the pixels set so far the picture's (nothing to upload headless).
    void Apply() {}

    // The picture as a PNG file (8-bit RGB); empty, with an error line, when it cannot be encoded (an empty
    // picture).
    [[nodiscard]] std::vector<std::uint8_t> EncodeToPNG() const;

private:
    [[nodiscard]] std::size_t Offset(int x, int y) const;

    int m_Width = 0;
    int m_Height = 0;
    std::vector<std::uint8_t> m_Pixels;
};

}  // namespace engine
