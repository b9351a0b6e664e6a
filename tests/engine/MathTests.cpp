/*
 * Pins down the conventions of the engine's vector, quaternion and scalar maths: left-handed axes
 * with y up and z forward, angles in degrees, and defined results for degenerate input such as
 * zero vectors. Rotations are compared by the angle between them or by what they do to an axis,
 * because different Euler angles and both signs of a quaternion can stand for one rotation. Scalar
 * rules are checked with tables of inputs and expected values, and the damping functions by
 * stepping them in frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Math.hpp"

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
namespace Mathf = engine::Mathf;

// Compares each component on its own, so the tolerance bounds the error per axis and not the
// distance.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The same rotation, whichever sign the quaternion carries.
void ExpectSameRotation(Quaternion a, Quaternion b) { EXPECT_LT(Quaternion::Angle(a, b), 0.05f); }

TEST(MathTest, EulerAnglesReadBackWhatEulerBuilt) {
    // Includes pitches of 90 and 270, where yaw and roll turn about the same axis and cannot be
    // told apart, and angles beyond the range that is read back.
    const Vector3 cases[] = {{0, 0, 0},   {30, 0, 0},   {0, 45, 0},    {0, 0, 60},     {10, 20, 30},
                             {80, 170, 5}, {350, 10, 200}, {90, 30, 0}, {270, 45, 0}, {-30, -60, -90}};
    for (Vector3 euler : cases) {
        SCOPED_TRACE(testing::Message() << euler.x << " " << euler.y << " " << euler.z);
        Quaternion q = Quaternion::Euler(euler);
        Vector3 back = q.EulerAngles();
        // Each angle read back lies in [0, 360), so -30 comes back as 330.
        for (float angle : {back.x, back.y, back.z}) {
            EXPECT_GE(angle, 0.0f);
            EXPECT_LT(angle, 360.0f);
        }
        // Rebuilds the rotation from the angles instead of comparing the angles: {80, 170, 5} has
        // one form, but {90, 30, 0} may come back split differently between yaw and roll.
        ExpectSameRotation(Quaternion::Euler(back), q);
    }
    ExpectNear(Quaternion::Euler(10, 20, 30).EulerAngles(), {10, 20, 30}, 1e-3f);
    ExpectNear(Quaternion::Euler(-30, 0, 0).EulerAngles(), {330, 0, 0}, 1e-3f);
}

TEST(MathTest, RotationsTurnTheAxesTheLeftHandedWay) {
    // A quarter turn about up takes forward to right; about right takes forward to down.
    ExpectNear(Quaternion::AngleAxis(90, Vector3::Up()) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
    // The axis has length 5, so AngleAxis has to normalise it for the two rotations to agree.
    ExpectSameRotation(Quaternion::Euler(0, 90, 0), Quaternion::AngleAxis(90, {0, 5, 0}));
    // A zero axis has no direction to turn about and gives the identity.
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::Zero()), Quaternion::Identity());
    ExpectNear(Quaternion::Euler(0, 90, 0).Inverse() * Vector3::Right(), Vector3::Forward());
}

TEST(MathTest, LookAndFromToRotationsPointWhereAsked) {
    // Holds straight up and straight down, where the forward is parallel to the default up, and
    // the exact opposite of forward, where FromToRotation has no unique axis.
    const Vector3 directions[] = {{1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {0, 1, 0}, {0, -1, 0}, {-4, 0.5f, 0}};
    for (Vector3 d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
        ExpectNear(Quaternion::LookRotation(d) * Vector3::Forward(), d.Normalized());
        ExpectNear(Quaternion::FromToRotation(Vector3::Forward(), d) * Vector3::Forward(), d.Normalized());
        // A half turn for each direction: any axis at right angles to it will do, so only the
        // result is checked.
        ExpectNear(Quaternion::FromToRotation(d, -d) * d.Normalized(), -d.Normalized());
    }
    // Up stays as close to up as the forward allows.
    ExpectNear(Quaternion::LookRotation({1, 0, 1}) * Vector3::Up(), Vector3::Up());
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

TEST(MathTest, SlerpAndAngleMeasureTheWayBetweenRotations) {
    Quaternion a = Quaternion::Identity();
    Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.5f)), 45.0f, 1e-3f);
    // The fraction is clamped to 1; going on to 2 would give 180 degrees instead of 90.
    ExpectSameRotation(Quaternion::Slerp(a, b, 2.0f), b);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 30)), 30.0f, 1e-3f);
    // The negated quaternion is the same rotation: slerp takes the short way.
    Quaternion negated{-b.x, -b.y, -b.z, -b.w};
    // Without the sign check the path to the negated quaternion would go the long way round and
    // its middle would not be 45 degrees from the start.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, negated, 0.5f)), 45.0f, 1e-3f);
}

TEST(MathTest, VectorAnglesAndProjections) {
    EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Right()), 90.0f, 1e-4f);
    EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Right()), 0.0f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Right(), Vector3::Forward(), Vector3::Up()), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, 1}), 90.0f, 1e-4f);
    ExpectNear(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::Up()), {1, 0, 3});
    ExpectNear(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
    // NaN gives zero instead of spreading through later sums.
    EXPECT_EQ((Vector3{NAN, 0, 0}).Normalized(), Vector3::Zero());
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), (Vector3{3, 0, 0}));
    // The step of 3 is longer than the distance of 1, so the result stops on the target.
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), (Vector3{1, 0, 0}));
    // {3, 4, 0} has length 5; scaled down to length 1 it is {0.6, 0.8, 0}.
    ExpectNear(Vector3::ClampMagnitude({3, 4, 0}, 1), {0.6f, 0.8f, 0});
}

TEST(MathTest, ScalarHelpers) {
    struct AngleCase {
        float current, target, delta;
    };
    // The shorter way round, in (-180, 180]: from 350 to 10 is 20, not -340; from 720 to 45 whole
    // turns drop out; and a half turn counts as +180.
    for (auto [current, target, delta] : {AngleCase{0, 90, 90}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180},
                                          {720, 45, 45}, {-90, 90, 180}}) {
        EXPECT_NEAR(Mathf::DeltaAngle(current, target), delta, 1e-4f) << current << " -> " << target;
    }
    struct RoundCase {
        float value;
        int rounded;
    };
    // Halves go to the even neighbour: 0.5 to 0, 1.5 to 2, 2.5 to 2.
    for (auto [value, rounded] : {RoundCase{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2},
                                  {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}}) {
        EXPECT_EQ(Mathf::RoundToInt(value), rounded) << value;
    }
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_EQ(Mathf::Clamp01(-2), 0.0f);
    EXPECT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
    // An empty range gives 0 instead of dividing by zero.
    EXPECT_EQ(Mathf::InverseLerp(3, 3, 7), 0.0f);
    EXPECT_EQ(Mathf::MoveTowards(0, -10, 4), -4.0f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
}

TEST(MathTest, SmoothDampApproachesWithoutOvershooting) {
    float value = 0, velocity = 0;
    float previous = value;
    for (int i = 0; i < 120; ++i) {
        // The velocity is carried from call to call by reference; resetting it between steps would
        // lose the easing.
        value = Mathf::SmoothDamp(value, 10, velocity, 0.3f, 1.0f / 60.0f);
        EXPECT_GE(value, previous);
        EXPECT_LE(value, 10.0f);
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 0.05f);
    // Capped speed: after one second at 2 units a second it has come at most 2 units.
    value = 0;
    velocity = 0;
    for (int i = 0; i < 60; ++i) value = Mathf::SmoothDamp(value, 100, velocity, 0.1f, 1.0f / 60.0f, 2.0f);
    // 60 steps of 1/60 s at 2 units a second come to 2; the extra 0.05 allows for rounding.
    EXPECT_LE(value, 2.05f);

    Vector3 position, speed;
    for (int i = 0; i < 240; ++i) position = Vector3::SmoothDamp(position, {0, 5, 5}, speed, 0.5f, 1.0f / 60.0f);
    ExpectNear(position, {0, 5, 5}, 0.05f);
}

}  // namespace
