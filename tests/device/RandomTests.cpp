// Seedable random numbers: reproducible sequences and the bounds of each range.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "engine/device/Random.hpp"

namespace {

using engine::Random;

// A mixed sequence, so that every call kind takes part in the reproducibility.
std::vector<double> Draw(int count) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(Random::Range(0, 1000));
        out.push_back(Random::Range(-1.0f, 1.0f));
        out.push_back(Random::Value());
    }
    return out;
}

TEST(DeviceRandom, TheSameSeedGivesTheSameSequenceAndAnotherSeedAnother) {
    Random::SetSeed(42);
    std::vector<double> first = Draw(200);
    Random::SetSeed(42);
    EXPECT_EQ(Draw(200), first);
    Random::SetSeed(43);
    EXPECT_NE(Draw(200), first);
}

TEST(DeviceRandom, ASeededSequenceIsFixedByTheEngineNotByTheStandardLibrary) {
    // The mappings are the engine's own, so these values hold with any compiler and library.
    Random::SetSeed(12345);
    std::vector<int> ints;
    for (int i = 0; i < 5; ++i) ints.push_back(Random::Range(0, 100));
    EXPECT_EQ(ints, (std::vector<int>{90, 81, 85, 53, 84}));
    Random::SetSeed(12345);
    EXPECT_FLOAT_EQ(Random::Value(), 0.929616094f);
}

TEST(DeviceRandom, IntRangesExcludeTheUpperBoundAndReachEveryOtherValue) {
    struct Case {
        int min, max;
        int low, high;  // every draw in [low, high]
        bool all;       // and every value of it comes up in the draws
    };
    const Case cases[] = {
        {0, 10, 0, 9, true},
        {-5, 5, -5, 4, true},
        {10, 0, 0, 9, true},  // reversed bounds are swapped
        {3, 3, 3, 3, true},   // equal bounds: that value
        {3, 4, 3, 3, true},
        {-1, 0, -1, -1, true},
        {INT_MAX - 2, INT_MAX, INT_MAX - 2, INT_MAX - 1, true},
        {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 1, true},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1, false},
    };
    Random::SetSeed(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.min << ", " << c.max << ")");
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            seen.insert(v);
        }
        if (c.all) {
            EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.high) - c.low + 1);
        } else {
            EXPECT_GT(seen.size(), 1990u);  // a span this wide almost never repeats
        }
    }
}

TEST(DeviceRandom, FloatRangesStayWithinBothBounds) {
    struct Case {
        float min, max;
        float low, high;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f},
        {-2.5f, 2.5f, -2.5f, 2.5f},
        {5.0f, -5.0f, -5.0f, 5.0f},  // reversed bounds are swapped
        {1.5f, 1.5f, 1.5f, 1.5f},
        {-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX},
        {100.0f, 100.00001f, 100.0f, 100.00001f},
    };
    Random::SetSeed(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.min << "f, " << c.max << "f)");
        float lowest = c.high, highest = c.low;
        for (int i = 0; i < 5000; ++i) {
            float v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        // The draws spread over the range rather than sitting at one end.
        if (c.low != c.high) {
            const double span = static_cast<double>(c.high) - c.low;  // in double: FLT_MAX - -FLT_MAX is finite
            EXPECT_LT(lowest, c.low + span * 0.1);
            EXPECT_GT(highest, c.high - span * 0.1);
        }
    }
}

TEST(DeviceRandom, ValueIsWithinZeroAndOneAndEvenlySpread) {
    Random::SetSeed(3);
    int buckets[10] = {};
    for (int i = 0; i < 100000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        ++buckets[std::min(9, static_cast<int>(v * 10))];
    }
    for (int count : buckets) {
        EXPECT_GT(count, 9000);
        EXPECT_LT(count, 11000);
    }
}

// Evenly spread over the area: the inner disc of radius 1/2 holds a quarter of the points, each quadrant a quarter.
TEST(DeviceRandom, InsideUnitCircleCoversTheDiscEvenly) {
    Random::SetSeed(5);
    constexpr int kDraws = 40000;
    int inner = 0;
    int quadrants[4] = {};
    for (int i = 0; i < kDraws; ++i) {
        const engine::Vector2 p = Random::InsideUnitCircle();
        ASSERT_LE(p.SqrMagnitude(), 1.0f + 1e-6f);
        if (p.SqrMagnitude() < 0.25f) ++inner;
        ++quadrants[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0)];
    }
    EXPECT_NEAR(inner, kDraws / 4, kDraws / 40);
    for (int count : quadrants) EXPECT_NEAR(count, kDraws / 4, kDraws / 40);
    Random::SetSeed(5);
    const engine::Vector2 first = Random::InsideUnitCircle();
    Random::SetSeed(5);
    EXPECT_EQ(Random::InsideUnitCircle(), first);
}

TEST(DeviceRandom, ElementPicksEveryElementOfAContainerAndNothingFromAnEmptyOne) {
    Random::SetSeed(9);
    const std::vector<std::string> names{"EndUltimate", "Hide", "Unstunt"};
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string* picked = Random::Element(names);
        ASSERT_NE(picked, nullptr);
        seen.insert(*picked);
    }
    EXPECT_EQ(seen.size(), names.size());
    int values[] = {4, 8};
    int* picked = Random::Element(values);
    ASSERT_NE(picked, nullptr);
    *picked = 0;  // a pointer into the container itself
    EXPECT_TRUE(values[0] == 0 || values[1] == 0);
    std::vector<int> none;
    EXPECT_EQ(Random::Element(none), nullptr);
}

}  // namespace
