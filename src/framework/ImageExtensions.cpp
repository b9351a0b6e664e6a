#include "framework/ImageExtensions.hpp"

#include <algorithm>

#include "engine/Log.hpp"

namespace zk {

void ImageExtensions::ChangeAlpha(engine::Image* image, float alpha) {
    if (image == nullptr) {
        // Logged without a category prefix: the diagnostics report this line as it stands.
        engine::Log::Error("Image component is null!");
        return;
    }
    image->SetColor(image->GetColor().WithAlpha(std::clamp(alpha, 0.0f, 1.0f)));
}

}  // namespace zk
