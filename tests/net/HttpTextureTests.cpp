// Texture downloads: a GET whose body is decoded to a Texture2D; images made in the test with stb_image_write.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HttpFixture.hpp"
#include "engine/net/Texture2D.hpp"
#include "engine/net/TextureRequest.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wshadow=local"
#endif
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace nettest {
namespace {

using engine::Texture2D;
using engine::TextureRequest;
using engine::WebRequestResult;
using localbackend::Response;

// Drives a texture download end to end: a test encodes a known pixel pattern, scripts the bytes as
// the backend's answer for one path, runs the request until it finishes, then compares the decoded
// result with what went in. Both encoders fill a string through this callback. The failing cases
// take the same route with a body or a status that must leave no texture, and the last test calls
// the decoder directly, without a server. The answer is scripted before the request that needs it
// is made.
void AppendBytes(void* context, void* data, int size) {
    // stb may hand over an encoded file in several pieces, so each is appended to the string whose
    // address came in as context.
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// width x height RGBA pixels, each from its position, so a decode that mixes rows up shows.
std::vector<std::uint8_t> Pattern(int width, int height) {
    // Products are cut to eight bits: the last pixel of a 3 x 2 image is {80, 90, 200, 253}, while
    // x = 7 would give 280, stored as 24.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int v : {x * 40, y * 90, 200, 255 - x}) rgba.push_back(static_cast<std::uint8_t>(v));
    return rgba;
}

std::string Png(int width, int height) {
    std::vector<std::uint8_t> rgba = Pattern(width, height);
    std::string out;
    // The stride is width * 4 because rows are packed without padding. EXPECT is used since ASSERT
    // needs a function that returns void, so after a failure the caller still gets whatever was
    // written.
    EXPECT_NE(stbi_write_png_to_func(&AppendBytes, &out, width, height, 4, rgba.data(), width * 4), 0);
    return out;
}

std::string Jpeg(int width, int height) {
    std::vector<std::uint8_t> rgba = Pattern(width, height);
    std::string out;
    // 90 is the quality. JPEG is lossy and carries no alpha, so the pixels cannot be expected back
    // exactly.
    EXPECT_NE(stbi_write_jpg_to_func(&AppendBytes, &out, width, height, 4, rgba.data(), 90), 0);
    return out;
}

using HttpTexture = HttpFixture;

TEST_F(HttpTexture, APngIsDecodedToItsSizeAndPixels) {
    backend.Script("GET", "/avatars/1.png", Response{200, Png(3, 2), "image/png"});
    auto request = TextureRequest::GetTexture(Url("/avatars/1.png"));
    ASSERT_TRUE(Finish(request));

    EXPECT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
    std::shared_ptr<Texture2D> texture = TextureRequest::GetContent(*request);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_EQ(texture->Height(), 2);
    // Exact equality holds because PNG is lossless; all 24 bytes count, alpha included.
    EXPECT_EQ(texture->Pixels(), Pattern(3, 2));
    // The texture outlives the request that brought it.
    request->Dispose();
    EXPECT_EQ(TextureRequest::GetContent(*request), nullptr);
    EXPECT_EQ(texture->Pixels().size(), 3u * 2u * 4u);

    auto sent = backend.WaitForRequest(1);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->headers.Has("cookie"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(HttpTexture, AJpegIsDecodedToItsSize) {
    backend.Script("GET", "/avatars/2.jpg", Response{200, Jpeg(16, 8), "image/jpeg"});
    auto request = TextureRequest::GetTexture(Url("/avatars/2.jpg"));
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::Success) << request->Error();
    auto texture = TextureRequest::GetContent(*request);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 16);
    EXPECT_EQ(texture->Height(), 8);
    // Four bytes per pixel although a JPEG has no alpha channel: 16 * 8 * 4 = 512.
    EXPECT_EQ(texture->Pixels().size(), 16u * 8u * 4u);
}

TEST_F(HttpTexture, ABodyThatIsNotAnImageFailsTheRequestWithAnErrorLine) {
    const std::string png = Png(4, 4);
    struct Case {
        const char* name;
        std::string body;
    };
    // Each body is sent with status 200 and type image/png, so the bytes alone must cause the
    // failure.
    const std::vector<Case> cases = {
        {"json", R"({"statusCode":200})"},
        {"empty", ""},
        {"truncated-png", png.substr(0, png.size() / 2)},
        {"gif-header", "GIF89a\x01\x00\x01\x00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A path for each case keeps the log check below from matching the line of an earlier
        // case.
        const std::string path = std::string("/bad/") + c.name;
        backend.Script("GET", path, Response{200, c.body, "image/png"});
        auto request = TextureRequest::GetTexture(Url(path));
        ASSERT_TRUE(Finish(request));
        EXPECT_EQ(request->Result(), WebRequestResult::DataProcessingError);
        EXPECT_EQ(request->ResponseCode(), 200);
        EXPECT_NE(request->Error().find("not"), std::string::npos) << request->Error();
        EXPECT_EQ(TextureRequest::GetContent(*request), nullptr);
        EXPECT_TRUE(Logged("[http] GET " + Url(path) + ": the body is")) << request->Error();
    }
}

TEST_F(HttpTexture, AnErrorStatusDecodesNothing) {
    // The body is a valid PNG, so a null texture shows that the status prevented decoding, not the
    // bytes.
    backend.Script("GET", "/avatars/none.png", Response{404, Png(2, 2), "image/png"});
    auto request = TextureRequest::GetTexture(Url("/avatars/none.png"));
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->Result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(TextureRequest::GetContent(*request), nullptr);
    EXPECT_TRUE(Errors().empty());
}

TEST(HttpTextureDecode, DecodeReportsWhyAndTheConstructorChecksTheSize) {
    std::string error;
    EXPECT_EQ(Texture2D::Decode("", error), nullptr);
    EXPECT_EQ(error, "the body is empty, not an image");
    // This body starts with the eight-byte PNG signature, so a matching signature is not enough to
    // be accepted.
    EXPECT_EQ(Texture2D::Decode("\x89PNG\r\n\x1a\n broken", error), nullptr);
    EXPECT_NE(error.find("not a PNG or JPEG image"), std::string::npos) << error;

    auto texture = Texture2D::Decode(Png(1, 1), error);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 1);
    // A 2 x 2 image needs 2 * 2 * 4 = 16 bytes, so 15 throw; 0 x 0 needs none, so the empty vector
    // fits.
    EXPECT_THROW(Texture2D(2, 2, std::vector<std::uint8_t>(15)), std::invalid_argument);
    EXPECT_NO_THROW(Texture2D(0, 0, {}));
}

}  // namespace
}  // namespace nettest
