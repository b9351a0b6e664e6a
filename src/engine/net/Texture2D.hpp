#pragma once
// A decoded image: width, height and RGBA pixels (4 bytes a pixel, rows from the top as the file stores
// them). What a texture request (TextureRequest) yields; shared by std::shared_ptr.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texture2D {
public:
    static constexpr int kMaxDimension = 16384;

    // rgba must hold width * height * 4 bytes; throws std::invalid_argument otherwise.
    Texture2D(int width, int height, std::vector<std::uint8_t> rgba);

    [[nodiscard]] int Width() const { return m_Width; }
    [[nodiscard]] int Height() const { return m_Height; }
    [[nodiscard]] const std::vector<std::uint8_t>& Pixels() const { return m_Pixels; }

    // Decodes PNG or JPEG bytes (with stb_image); nullptr, with the reason in `error`, when they are not such an
    // image or it is larger than kMaxDimension on a side.
    static std::shared_ptr<Texture2D> Decode(std::string_view bytes, std::string& error);

private:
    int m_Width;
    int m_Height;
    std::vector<std::uint8_t> m_Pixels;
};

}  // namespace engine
