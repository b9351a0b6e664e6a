// How the room server takes the reducer of a hit report: a share of the damage up to 1, a divisor above it
// (the reduced hits of chains, poison and black holes), refused outside [0, 50].
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "localbackend/rooms/match/MatchRules.hpp"

namespace {

using localbackend::rooms::match::ReducerShare;

TEST(ReducedHitRules, AReducerUpToOneIsTheShareALargerOneDividesAndOthersAreRefused) {
    struct Case {
        float reducer, share;
    };
    const Case cases[] = {
        {1, 1},
        {0.5f, 0.5f},
        {0, 0},
        {2, 0.5f},
        {3, 1.0f / 3},
        {4, 0.25f},
        {50, 0.02f},
        {50.5f, -1},
        {-0.5f, -1},
        {std::numeric_limits<float>::infinity(), -1},
        {std::nanf(""), -1},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ReducerShare(c.reducer), c.share) << c.reducer;
}

}  // namespace
