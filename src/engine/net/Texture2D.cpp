/*
 * Decodes PNG or JPEG bytes held in memory into RGBA pixels by way of stb_image. Decode checks the
 * input size, lets stb_image do the work, copies the pixels into a vector and builds the texture
 * through the constructor, which throws when the byte count does not fit the dimensions. Input
 * that stb_image cannot read gives null and a reason instead.
 */
#include "engine/net/Texture2D.hpp"

#include <climits>
#include <stdexcept>

// stb_image, compiled here once and kept to this file (static functions): PNG and JPEG from memory only.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
// stb_image refuses a wider or taller image. At the limit, 16384 x 16384 x 4 is 1073741824 bytes,
// which still fits an int.
#define STBI_MAX_DIMENSIONS 16384
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-qual"
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wshadow=local"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

static_assert(engine::Texture2D::kMaxDimension == STBI_MAX_DIMENSIONS);

namespace engine {

Texture2D::Texture2D(int width, int height, std::vector<std::uint8_t> rgba)
    : m_Width(width), m_Height(height), m_Pixels(std::move(rgba)) {
    // The signs are tested first, since a negative number cast to size_t becomes huge. A 2 x 3
    // texture needs 24 bytes; 0 x 0 with no bytes is accepted.
    if (width < 0 || height < 0 ||
        m_Pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw std::invalid_argument(
            "[http] a texture of " + std::to_string(width) + "x" + std::to_string(height) + " needs " +
            std::to_string(std::size_t{4} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) +
            " RGBA bytes, not " + std::to_string(m_Pixels.size()));
}

std::shared_ptr<Texture2D> Texture2D::Decode(std::string_view bytes, std::string& error) {
    if (bytes.empty()) {
        error = "the body is empty, not an image";
        return nullptr;
    }
    // stb_image takes the length as an int.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "the body is too large to be decoded as an image";
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so the size below uses 4 and not
    // channels, the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        error = std::string("the body is not a PNG or JPEG image (") + (reason ? reason : "unknown") + ")";
        return nullptr;
    }
    std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // The buffer has to go back through stbi_image_free, so the pixels are copied first.
    std::vector<std::uint8_t> rgba(pixels, pixels + size);
    stbi_image_free(pixels);
    return std::make_shared<Texture2D>(width, height, std::move(rgba));
}

}  // namespace engine
