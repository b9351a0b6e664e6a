/*
 * Attaches an image-decoding handler to a plain GET and later finds that handler again by its type
 * to hand out the texture.
 */
#include "engine/net/TextureRequest.hpp"

namespace engine {

bool DownloadHandlerTexture::OnComplete(std::string& error) {
    m_Texture = Texture2D::Decode(Data(), error);
    return m_Texture != nullptr;
}

std::shared_ptr<WebRequest> TextureRequest::GetTexture(std::string url) {
    std::shared_ptr<WebRequest> request = WebRequest::Get(std::move(url));
    request->SetDownloadHandler(std::make_unique<DownloadHandlerTexture>());
    return request;
}

std::shared_ptr<Texture2D> TextureRequest::GetContent(const WebRequest& request) {
    // The cast gives null for a null handler and for one of another type.
    const auto* handler = dynamic_cast<const DownloadHandlerTexture*>(request.GetDownloadHandler());
    return handler ? handler->Texture() : nullptr;
}

}  // namespace engine
