#pragma once
// Process-wide random numbers for game code (spreads, picks, jitter). Seeded from the system's random
// source at first use; SetSeed makes the sequence reproducible (tests). The same seed gives the same
// sequence of calls on every platform: the generator is mt19937 and the mappings below are the engine's own.
// Thread-safe (one lock), though game code calls it from the main thread.
#include <cstdint>
#include <iterator>

#include "engine/Math.hpp"

namespace engine {

class Random {
public:
    Random() = delete;

    // An int in [min, max): max itself never comes out. Equal bounds give min; reversed bounds are swapped,
    // so Range(10, 0) draws from [0, 10).
    static int Range(int min, int max);
    // A float in [min, max], both ends included; reversed bounds are swapped; equal bounds give min.
    static float Range(float min, float max);
    // A float in [0, 1], both ends included.
    static float Value();
    // A point inside the circle of radius 1 (its edge included), every part of the disc equally likely.
    static Vector2 InsideUnitCircle();
    // A random element of a container (anything with std::size and random-access std::begin); nullptr when
    // the container is empty.
    template <typename Container>
    static auto Element(Container& container) -> decltype(&*std::begin(container)) {
        const auto size = static_cast<std::int64_t>(std::size(container));
        if (size == 0) return nullptr;
        return &*(std::begin(container) + DrawBelow(size));
    }

    // Restarts the sequence from this seed.
    static void SetSeed(std::uint32_t seed);

private:
    // A draw in [0, bound), bound > 0.
    static std::int64_t DrawBelow(std::int64_t bound);
};

}  // namespace engine
