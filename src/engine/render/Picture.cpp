/*
 * Keeps a picture as packed RGB bytes, fills it from the headless screen and turns it into PNG
 * bytes. SetPixel and GetPixel convert between float channels and bytes and find the place through
 * Offset. ReadPixels clips its rectangle and then writes through SetPixel, and EncodeToPNG hands
 * the same buffer to libpng unchanged.
 */
#include "engine/render/Picture.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"

namespace engine {

namespace {

// Rounds to the nearest step, halves up: 0.5 gives 127.5 and so 128. The clamp to 1 comes before
// the scaling, so the result fits a byte even for infinity.
std::uint8_t ToByte(float channel) {
    if (!(channel > 0)) return 0;  // NaN too
    return static_cast<std::uint8_t>(std::lround(std::min(channel, 1.0f) * 255.0f));
}

std::string Describe(PixelRect r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

}  // namespace

Picture::Picture(int width, int height) {
    if (width < 0 || height < 0 || width > kMaxSize || height > kMaxSize) {
        Log::Error("[render] a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                   " is not made: each side must lie in 0.." + std::to_string(kMaxSize));
        // The members keep their defaults, so a refused picture is 0 x 0 without pixels: SetPixel
        // then ignores every position and EncodeToPNG returns nothing.
        return;
    }
    m_Width = width;
    m_Height = height;
    m_Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kChannels, 0);
}

// Index of the pixel's red byte; green and blue follow. In a picture 4 wide, (1, 2) is at (2 * 4 +
// 1) * 3 = 27. Nothing is checked here, so callers test the range first.
std::size_t Picture::Offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(x)) * kChannels;
}

void Picture::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
    const std::size_t at = Offset(x, y);
    m_Pixels[at] = ToByte(color.r);
    m_Pixels[at + 1] = ToByte(color.g);
    m_Pixels[at + 2] = ToByte(color.b);
}

Color Picture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return Color::Black();
    const std::size_t at = Offset(x, y);
    auto channel = [this, at](std::size_t i) { return static_cast<float>(m_Pixels[at + i]) / 255.0f; };
    return {channel(0), channel(1), channel(2), 1.0f};
}

void Picture::ReadPixels(PixelRect source, int destX, int destY) {
    // The part of the source on the screen, then the part of that which lands inside the picture.
    const int screenW = Screen::Width();
    const int screenH = Screen::Height();
    // Bounds in screen coordinates, the ends exclusive. Picture column 0 shows screen column
    // source.x - destX, which gives the third limit: with source.x 10 and destX -5 copying starts
    // at column 15, which lands at 15 - 10 - 5 = 0.
    const long x0 = std::max({0L, long{source.x}, long{source.x} - destX});
    const long y0 = std::max({0L, long{source.y}, long{source.y} - destY});
    const long x1 = std::min({long{screenW}, long{source.x} + source.width, long{source.x} - destX + m_Width});
    const long y1 = std::min({long{screenH}, long{source.y} + source.height, long{source.y} - destY + m_Height});
    const long covered = std::max(0L, x1 - x0) * std::max(0L, y1 - y0);
    // The signs are tested apart because a width of -2 with a height of 0 has an area of 0, which
    // would equal the covered area and pass unnoticed.
    if (source.width < 0 || source.height < 0 || covered != long{source.width} * source.height)
        Log::Error("[render] ReadPixels" + Describe(source) + " to (" + std::to_string(destX) + ", " +
                   std::to_string(destY) + "): the part outside the " + std::to_string(screenW) + "x" +
                   std::to_string(screenH) + " screen or the " + std::to_string(m_Width) + "x" +
                   std::to_string(m_Height) + " picture is left out");
    if (covered <= 0) return;
    const Camera* main = Camera::Main();
    const Color background = main ? main->BackgroundColor() : Color::Black();
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x)
            SetPixel(static_cast<int>(x - source.x + destX), static_cast<int>(y - source.y + destY), background);
}

std::vector<std::uint8_t> Picture::EncodeToPNG() const {
    if (m_Width == 0 || m_Height == 0) {
        Log::Error("[render] an empty picture cannot be encoded as PNG");
        return {};
    }
    // libpng expects the struct zeroed, with the version set, before its first use.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_Width);
    image.height = static_cast<png_uint_32>(m_Height);
    image.format = PNG_FORMAT_RGB;
    // A negative stride: the bottom row comes first in memory, and PNG stores the top row first.
    const auto stride = -static_cast<png_int_32>(m_Width * kChannels);
    png_alloc_size_t size = 0;
    // This call only works out the size; the one below writes. Both need the same format, stride
    // and pixels, or the buffer may not fit.
    if (!png_image_write_get_memory_size(image, size, 0, m_Pixels.data(), stride, nullptr)) {
        Log::Error(std::string("[render] PNG encoding failed: ") + image.message);
        png_image_free(&image);
        return {};
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, m_Pixels.data(), stride, nullptr)) {
        Log::Error(std::string("[render] PNG encoding failed: ") + image.message);
        png_image_free(&image);
        return {};
    }
    // The write call stores the number of bytes it used in size, so the vector ends where the PNG
    // does.
    out.resize(size);
    return out;
}

}  // namespace engine
