#pragma once
// A sound as the engine knows it without sound: an asset id and a length in seconds.
#include <string>

namespace engine {

struct AudioClip {
    std::string id{};
    float length = 0;

    // An empty id is "no clip".
    [[nodiscard]] bool IsValid() const { return !id.empty(); }
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

}  // namespace engine
