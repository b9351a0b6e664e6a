#pragma once
// Downloading an image as a texture: a GET whose body is decoded (PNG or JPEG) once the exchange succeeds.
//
//   auto request = engine::TextureRequest::GetTexture(avatarUrl);
//   co_await request->SendAsync();
//   std::shared_ptr<engine::Texture2D> texture = engine::TextureRequest::GetContent(*request);  // null on failure
//   request->Dispose();
//
// A body that is not an image ends the request as DataProcessingError, with the reason in Error() and an error
// line in the log. An error status (404) is a ProtocolError and nothing is decoded.
#include <memory>
#include <string>

#include "engine/net/Texture2D.hpp"
#include "engine/net/WebRequest.hpp"

namespace engine {

class DownloadHandlerTexture final : public DownloadHandler {
public:
    // The decoded texture; nullptr until the request succeeded, and when the body was not an image.
    [[nodiscard]] const std::shared_ptr<Texture2D>& Texture() const { return m_Texture; }

protected:
    // Once, on the main thread, when the exchange succeeded: decodes the body.
    bool OnComplete(std::string& error) override;

private:
    std::shared_ptr<Texture2D> m_Texture;
};

class TextureRequest {
public:
    TextureRequest() = delete;

    // A GET of the image address with a texture download handler (no header of its own, no cookie).
    static std::shared_ptr<WebRequest> GetTexture(std::string url);
    // The texture of a texture request; nullptr when it is not done, failed, was disposed, or is not one.
    static std::shared_ptr<Texture2D> GetContent(const WebRequest& request);
};

}  // namespace engine
