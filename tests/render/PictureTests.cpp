/*
 * Follows an image from the screen or from single pixels, through Picture, into PNG bytes and back
 * through the texture decoder. A Picture counts rows from the bottom while the decoded texture
 * counts them from the top, so tests translate y between the two. The screen's content comes from
 * the main camera's background colour, or is black when there is none. Copies are cut to the part
 * that lies inside both screen and picture. Bad sizes give an empty picture instead of a failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/net/Texture2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Picture.hpp"
#include "engine/render/Screen.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::Color;
using engine::Picture;
using engine::Screen;

// The scene must be empty because a leftover main camera would change the colour that a screen
// capture reads.
class PictureTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }

    // Decodes PNG bytes with stb_image (through the texture decoder): RGBA, the top row first.
    static std::shared_ptr<engine::Texture2D> Decode(const std::vector<std::uint8_t>& png) {
        std::string error;
        auto texture = engine::Texture2D::Decode(
            std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), error);
        // This does not stop the test and null is still returned, so callers assert on the result
        // before using it.
        EXPECT_NE(texture, nullptr) << error;
        return texture;
    }

    // Four bytes per pixel: in a 3 wide image, (2, 0) starts at byte 8 and (0, 1) at byte 12.
    // There is no range check, so x and y must lie inside the texture.
    static std::vector<std::uint8_t> Rgba(const engine::Texture2D& t, int x, int yFromTop) {
        const auto at = (static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(t.Width()) +
                         static_cast<std::size_t>(x)) * 4;
        return {t.Pixels()[at], t.Pixels()[at + 1], t.Pixels()[at + 2], t.Pixels()[at + 3]};
    }
};

TEST_F(PictureTest, ScreenCaptureEncodesThePngOfTheScreenAtItsSize) {
    Screen::SetResolution(64, 48);
    engine::GameObject& cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<engine::Camera>().SetBackgroundColor({0.2f, 0.4f, 1.0f, 1.0f});

    Picture shot(Screen::Width(), Screen::Height());
    shot.ReadPixels({0, 0, Screen::Width(), Screen::Height()}, 0, 0);
    shot.Apply();
    const std::vector<std::uint8_t> png = shot.EncodeToPNG();
    // Fatal, because the next line reads bytes 1 to 3. A PNG signature is 8 bytes long, with the
    // letters after the first one.
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");

    auto decoded = Decode(png);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->Width(), 64);
    EXPECT_EQ(decoded->Height(), 48);
    const std::vector<std::uint8_t> expected{51, 102, 255, 255};  // 0.2, 0.4, 1 in 8 bits; opaque
    // Samples a grid of 7 rows and 8 columns, enough to cross the image without testing every
    // pixel. It stops at the first mismatch.
    for (int y = 0; y < 48; y += 7)
        for (int x = 0; x < 64; x += 9) ASSERT_EQ(Rgba(*decoded, x, y), expected) << x << "," << y;
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PictureTest, RowsAreKeptFromTheBottomAndWrittenTopFirst) {
    Picture picture(3, 2);
    picture.SetPixel(0, 0, Color::Red());           // bottom left
    picture.SetPixel(2, 1, {0, 0, 1, 1});           // top right
    picture.SetPixel(1, 0, {0.5f, 2.0f, -1, 1});    // clamped and rounded
    // The first byte in memory is the red of the bottom left pixel.
    EXPECT_EQ(picture.Pixels()[0], 255);
    EXPECT_EQ(picture.GetPixel(0, 0), (Color{1, 0, 0, 1}));

    auto decoded = Decode(picture.EncodeToPNG());
    ASSERT_NE(decoded, nullptr);
    // Row y becomes height - 1 - y: the red pixel at y = 0 is found in row 1 from the top, and the
    // blue one at y = 1 in row 0.
    EXPECT_EQ(Rgba(*decoded, 0, 1), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Rgba(*decoded, 2, 0), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    // 0.5 * 255 = 127.5 rounds to 128, while 2 and -1 are clamped to 255 and 0.
    EXPECT_EQ(Rgba(*decoded, 1, 1), (std::vector<std::uint8_t>{128, 255, 0, 255}));
    // A pixel never set comes out as opaque black, not transparent.
    EXPECT_EQ(Rgba(*decoded, 0, 0), (std::vector<std::uint8_t>{0, 0, 0, 255}));
}

TEST_F(PictureTest, ReadPixelsLeavesOutWhatFallsOutsideTheScreenOrThePicture) {
    Screen::SetResolution(4, 4);  // black: no main camera
    Picture picture(4, 4);
    // White everywhere, so each black pixel found later must have been copied from the screen.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) picture.SetPixel(x, y, Color::White());

    // Inside both: a 2x2 block of screen lands at (1, 1).
    picture.ReadPixels({0, 0, 2, 2}, 1, 1);
    EXPECT_TRUE(Errors().empty());
    // The block covers (1, 1) to (2, 2); the pixels diagonally outside it keep their white.
    EXPECT_EQ(picture.GetPixel(1, 1), Color::Black());
    EXPECT_EQ(picture.GetPixel(2, 2), Color::Black());
    EXPECT_EQ(picture.GetPixel(0, 0), Color::White());
    EXPECT_EQ(picture.GetPixel(3, 3), Color::White());

    // Partly past the screen's edge and the picture's: the rest is copied, with an error line.
    picture.ReadPixels({3, 3, 4, 4}, 3, 0);
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(Logged("ReadPixels(3, 3, 4, 4) to (3, 0): the part outside the 4x4 screen"));
    // The rectangle meets the 4x4 screen at (3, 3) alone, which lands at (3, 0). The pixel above
    // would come from screen row 4, which does not exist, so it stays white.
    EXPECT_EQ(picture.GetPixel(3, 0), Color::Black());
    EXPECT_EQ(picture.GetPixel(3, 1), Color::White());

    picture.ReadPixels({-10, -10, 2, 2}, 0, 0);
    picture.ReadPixels({0, 0, -1, 2}, 0, 0);
    // A rectangle wholly off the screen and one with a negative width add one error each to the
    // earlier one.
    EXPECT_EQ(Errors().size(), 3u);
}

TEST_F(PictureTest, BadSizesGiveAnEmptyPictureThatDoesNotEncode) {
    Picture tooBig(Picture::kMaxSize + 1, 2);
    Picture negative(-1, 5);
    EXPECT_EQ(tooBig.Width(), 0);
    // Its height of 5 was fine on its own, but one bad side empties both.
    EXPECT_EQ(negative.Height(), 0);
    EXPECT_TRUE(negative.EncodeToPNG().empty());
    // Two errors from the constructors and one from the attempt to encode.
    EXPECT_EQ(Errors().size(), 3u);
    EXPECT_TRUE(Logged("an empty picture cannot be encoded as PNG"));
    // Writing to an empty picture is dropped, and reading from it gives black.
    negative.SetPixel(0, 0, Color::Red());
    EXPECT_EQ(negative.GetPixel(0, 0), Color::Black());
}

}  // namespace
