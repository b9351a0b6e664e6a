/*
 * Holds the longer scalar, vector and quaternion routines: spring smoothing, angles between
 * directions, and building, reading and blending rotations. Nothing here keeps state between
 * calls; the springs carry theirs in the caller's velocity. The rotation builders lean on each
 * other: LookRotation goes through FromBasis or falls back to FromToRotation, which uses AngleAxis
 * for opposite directions, and RotateTowards measures with Angle before handing a fraction to
 * SlerpUnclamped. Degenerate input, such as a zero axis, yields zero or identity rather than NaN.
 */
#include "engine/Math.hpp"

namespace engine {

namespace {
float Wrap360(float degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330 on the next line.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    // A tiny negative remainder plus 360 rounds to exactly 360, which must become 0 to keep the
    // result below 360.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

// The rotation whose matrix has these columns (orthonormal, right-handed in the math sense).
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    const float m00 = right.x, m01 = up.x, m02 = forward.x;
    const float m10 = right.y, m11 = up.y, m12 = forward.y;
    const float m20 = right.z, m21 = up.z, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by s, four times one quaternion component, so the branch is picked to
    // keep that component well away from zero. Identity has trace 3, giving s = 4 and w = 1; a
    // half turn about x has trace -1 and m00 = 1, giving s = 4 and x = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

// SmoothDamp's critically damped spring: its stiffness, and its decay over deltaTime (a polynomial close to
// exp(-omega * deltaTime)).
struct DampStep {
    float omega;
    float decay;
};
DampStep SmoothDampStep(float smoothTime, float deltaTime) {
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    return {omega, 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x)};
}
}  // namespace

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
    // Keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    // No time has passed, so velocity stays as it is; this also keeps the division by deltaTime
    // below from meeting zero.
    if (deltaTime <= 0) return current;
    const auto [omega, decay] = SmoothDampStep(smoothTime, deltaTime);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    // From 0 towards 10 at rest, with smoothTime 1 and deltaTime 0.5: omega is 2, decay about
    // 0.368, change -10 and temp -10, so velocity becomes about 7.37 and output about 2.63.
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        // output was just set to the target, so this brings the velocity to zero and the spring
        // does not push past it on the next call.
        velocity = (output - originalTarget) / deltaTime;
    }
    return output;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                            float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (deltaTime <= 0) return current;
    const auto [omega, decay] = SmoothDampStep(smoothTime, deltaTime);
    const Vector3 originalTarget = target;
    // Clamps the length rather than each component, so the direction of travel is kept.
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;
    const Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vector3 output = target + (change + temp) * decay;
    // Positive when the output lies beyond the target along the line of approach; sideways motion
    // alone does not trigger the snap.
    if (Dot(originalTarget - current, output - originalTarget) > 0) {
        output = originalTarget;
        velocity = (output - originalTarget) / deltaTime;
    }
    return output;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denominator < 1e-15f) return 0;
    // Rounding can push the cosine slightly past 1 for parallel vectors, and acos would then
    // return NaN.
    return std::acos(Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    const float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (denominator < 1e-15f) return 0;
    return std::acos(Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalized() const {
    const float m = std::sqrt(Dot(*this, *this));
    // The finite test also catches NaN, which the first comparison lets through.
    if (m < 1e-12f || !std::isfinite(m)) return Identity();
    return {x / m, y / m, z / m, w / m};
}

Vector3 Quaternion::EulerAngles() const {
    // Euler() builds Ry * Rx * Rz: read the angles back from that matrix's elements.
    const float r12 = 2.0f * (y * z - w * x);
    float ax = 0, ay = 0, az = 0;
    // For a unit quaternion r12 is minus the sine of the x angle. Within about 0.26 degrees of
    // vertical, both arguments of each atan2 below shrink towards zero and the y and z angles
    // become noise.
    if (std::fabs(r12) < 0.99999f) {
        ax = std::asin(-r12);
        ay = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        az = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {
        // Looking straight up or down: the y and z turns share one axis; give it all to y.
        ax = r12 < 0 ? Mathf::PI / 2 : -Mathf::PI / 2;
        // z stays 0, so the angles may differ from those given to Euler() while the rotation is
        // the same: (90, 30, 20) reads back as (90, 10, 0).
        ay = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    }
    return {Wrap360(ax * Mathf::Rad2Deg), Wrap360(ay * Mathf::Rad2Deg), Wrap360(az * Mathf::Rad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
    const Vector3 n = axis.Normalized();
    // The exact comparison works because Normalized() returns exactly zero for vectors too short
    // to have a direction.
    if (n == Vector3::Zero()) return Identity();
    const float half = angleDeg * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 a = from.Normalized(), b = to.Normalized();
    if (a == Vector3::Zero() || b == Vector3::Zero()) return Identity();
    const float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return Identity();
    if (d < -0.999999f) {
        // Opposite: any axis at right angles will do.
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        // The first cross product vanishes when a lies along x; up is then at right angles to it.
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin(angle) and 1 + d is 1 + cos(angle), which normalise to the
    // sine and cosine of the half angle. Near d = -1 all four parts approach zero, hence the
    // separate branch above.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.Normalized();
    if (f == Vector3::Zero()) return Identity();
    const Vector3 r = Vector3::Cross(up, f).Normalized();
    // up is zero or parallel to forward, so it cannot fix the roll; the shortest turn from the z
    // axis is used instead.
    if (r == Vector3::Zero()) return FromToRotation(Vector3::Forward(), f);
    // The up column is recomputed from f and r because the given up need not be at right angles to
    // forward.
    return FromBasis(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    // The shorter way round.
    if (d < 0) {
        // A quaternion and its negation describe the same rotation, so flipping b changes only the
        // path taken.
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Below about 1.8 degrees between the quaternions sinTheta nears zero, so a straight blend
    // replaces the division.
    if (d > 0.9995f) {
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .Normalized();
    }
    const float theta = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
    const float sinTheta = std::sin(theta);
    // The weights run from (1, 0) at t = 0 to (0, 1) at t = 1; halfway across a theta of 60
    // degrees both are about 0.577.
    const float wa = std::sin((1 - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Avoids dividing by zero; Angle() returns exactly 0 for nearly equal rotations, so the turn
    // ends on the target itself.
    if (angle == 0.0f) return to;
    // With 90 degrees to go and maxDegrees 30, t is 1/3. Only the upper end is capped, so a
    // negative maxDegrees turns away from the target.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as one rotation, which keeps the result within [0, 180].
    const float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    // acos is very sensitive to rounding near 1, so differences under about 0.16 degrees count as
    // none.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

}  // namespace engine
