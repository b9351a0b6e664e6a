#include "engine/device/Random.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

namespace engine {

namespace {

struct Generator {
    std::mutex mutex;
    std::mt19937 engine{std::random_device{}()};
};

Generator& Shared() {
    static Generator generator;
    return generator;
}

// A uniform draw in [0, bound) by rejection, so no value is favoured. bound > 0.
std::uint64_t Below(std::mt19937& engine, std::uint64_t bound) {
    const std::uint64_t span = std::uint64_t{1} << 32;  // one mt19937 output
    if (bound <= span) {
        const std::uint64_t limit = span - span % bound;
        for (;;) {
            std::uint64_t x = engine();
            if (x < limit) return x % bound;
        }
    }
    // Wider than 32 bits (only Range(INT_MIN, INT_MAX)-sized spans): two outputs.
    for (;;) {
        std::uint64_t x = (std::uint64_t{engine()} << 32) | engine();
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        if (x < limit) return x % bound;
    }
}

// 24 random bits over 2^24 - 1 steps: every float step of [0, 1] including both ends.
float Unit(std::mt19937& engine) {
    constexpr std::uint32_t kSteps = (1u << 24) - 1u;
    return static_cast<float>(engine() >> 8) / static_cast<float>(kSteps);
}

}  // namespace

int Random::Range(int min, int max) {
    if (min == max) return min;
    if (min > max) std::swap(min, max);
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    Generator& g = Shared();
    std::lock_guard lock(g.mutex);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(Below(g.engine, span)));
}

float Random::Range(float min, float max) {
    if (min == max) return min;
    if (min > max) std::swap(min, max);
    const double unit = Value();
    // In double, so that even the widest span (-FLT_MAX to FLT_MAX) does not overflow; rounding back to
    // float must not step outside the bounds.
    const double value = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * unit;
    return std::clamp(static_cast<float>(value), min, max);
}

float Random::Value() {
    Generator& g = Shared();
    std::lock_guard lock(g.mutex);
    return Unit(g.engine);
}

Vector2 Random::InsideUnitCircle() {
    // The square root of a uniform draw as the radius spreads the points evenly over the area.
    const float radius = std::sqrt(Value());
    const float angle = Range(0.0f, 2.0f * Mathf::PI);
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

std::int64_t Random::DrawBelow(std::int64_t bound) {
    Generator& g = Shared();
    std::lock_guard lock(g.mutex);
    return static_cast<std::int64_t>(Below(g.engine, static_cast<std::uint64_t>(bound)));
}

void Random::SetSeed(std::uint32_t seed) {
    Generator& g = Shared();
    std::lock_guard lock(g.mutex);
    g.engine.seed(seed);
}

}  // namespace engine
