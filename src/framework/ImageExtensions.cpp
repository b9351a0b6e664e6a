#include "framework/ImageExtensions.hpp"

#include <algorithm>

#include "engine/Log.hpp"

namespace zk {

void ImageExtensions::ChangeAlpha(engine::Image* image, float alpha) {
    if (image == nullptr) {
        engine::Log::Error("[sprites] Image component is null!");
        return;
    }
    image->SetColor(image->GetColor().WithAlpha(std::clamp(alpha, 0.0f, 1.0f)));
}

}  // namespace zk
