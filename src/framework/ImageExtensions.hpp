#pragma once
// The show and hide step of the picture loaders: an image's alpha, its colour otherwise untouched.
#include "engine/ui/Widgets.hpp"

namespace zk {

class ImageExtensions {
public:
    ImageExtensions() = delete;

    // Keeps red, green and blue and sets alpha, clamped to 0..1. No image: the error line
    // "Image component is null!" (so it also reaches the backend as a diagnostic event) and nothing else.
    static void ChangeAlpha(engine::Image* image, float alpha);
};

}  // namespace zk
