#pragma once
// Process-wide random numbers for game code (spreads, picks, jitter). Seeded from the system's random
// source at first use; SetSeed makes the sequence reproducible (tests). The same seed gives the same
// sequence of calls on every platform: the generator is mt19937 and the mappings below are the engine's own.
// Thread-safe (one lock), though game code calls it from the main thread.
#include <cstdint>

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

    // Restarts the sequence from this seed.
    static void SetSeed(std::uint32_t seed);
};

}  // namespace engine
