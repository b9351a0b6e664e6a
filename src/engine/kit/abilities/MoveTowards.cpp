/*
 * Steers a character through a list of points by writing the locomotion's input vectors and
 * turning the transform. Both public entry points check their input and hand over to one common
 * setup, which starts the ability or retargets a running one. Each frame then skips the points
 * already reached, heads for the next, and after the last turns on the spot to the final rotation
 * before stopping.
 */
#include "engine/kit/abilities/MoveTowards.hpp"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitLog.hpp"

namespace engine::kit {

namespace {
bool Finite(Quaternion q) {
    // The squared length must be above zero as well, since an all-zero quaternion cannot be
    // normalized.
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-6f;
}
}  // namespace

bool MoveTowards::MoveTowardsLocation(Vector3 position, Quaternion rotation) {
    if (!position.IsFinite() || !Finite(rotation)) {
        detail::Error(&GetGameObject(), "move-towards needs a finite point and rotation; not started");
        return false;
    }
    return Begin({position}, rotation.Normalized(), false);
}

bool MoveTowards::MoveAlongPath(const std::vector<Vector3>& points) {
    if (points.empty() || !std::all_of(points.begin(), points.end(), [](Vector3 p) { return p.IsFinite(); })) {
        detail::Error(&GetGameObject(), "move-towards needs one or more finite points; not started");
        return false;
    }
    return Begin(points, GetTransform().Rotation(), true);
}

bool MoveTowards::Begin(std::vector<Vector3> points, Quaternion rotation, bool faceLastLeg) {
    // The last leg runs from the point before the last, or from the character when there is just
    // one point. A leg with almost no length across the up axis gives no direction, so the passed
    // rotation stays.
    if (faceLastLeg) {
        const Vector3 up = Locomotion().Up();
        const Vector3 from = points.size() > 1 ? points[points.size() - 2] : GetTransform().Position();
        const Vector3 leg = Vector3::ProjectOnPlane(points.back() - from, up);
        if (leg.SqrMagnitude() > 1e-8f) rotation = Quaternion::LookRotation(leg, up);
    }
    m_Points = std::move(points);
    m_Next = 0;
    m_Rotation = rotation;
    m_Arrived = false;
    // The points must be stored before this, because the start test refuses an empty list. A
    // running move just carries on with the new target.
    return IsActive() || StartAbility();
}

bool MoveTowards::CanStartAbility() { return Ability::CanStartAbility() && !m_Points.empty(); }

void MoveTowards::AbilityStarted() { Steer(); }

void MoveTowards::Update() { Steer(); }

void MoveTowards::Steer() {
    CharacterLocomotion& locomotion = Locomotion();
    Transform& transform = GetTransform();
    const Vector3 up = locomotion.Up();
    const Vector3 position = transform.Position();
    const float turn = m_RotationSpeed * Time::DeltaTime();
    Vector3 to;
    // Several close points can be passed in one frame. Distance is measured across the up axis, so
    // a point straight above or below counts as reached.
    while (m_Next < m_Points.size()) {
        to = Vector3::ProjectOnPlane(m_Points[m_Next] - position, up);
        if (to.Magnitude() > m_ArrivedDistance) break;
        ++m_Next;
    }
    if (m_Next >= m_Points.size()) {
        locomotion.SetInputVector(Vector2::Zero());
        locomotion.SetRawInputVector(Vector2::Zero());
        transform.SetRotation(Quaternion::RotateTowards(transform.Rotation(), m_Rotation, turn));
        // Snaps over the remaining few degrees. m_Arrived is set only here, so a move stopped
        // early leaves HasArrived false.
        if (Quaternion::Angle(transform.Rotation(), m_Rotation) <= m_ArrivedAngle) {
            transform.SetRotation(m_Rotation);
            m_Arrived = true;
            StopAbility(true);
        }
        return;
    }
    const float distance = to.Magnitude();
    transform.SetRotation(Quaternion::RotateTowards(transform.Rotation(), Quaternion::LookRotation(to, up), turn));
    // The input is relative to the character, so it heads for the point even while still turning:
    // a point directly to its right gives x = 1, z = 0.
    const Vector3 local = transform.Rotation().Inverse() * (to / distance);
    Vector2 input = Vector2{local.x, local.z}.Normalized() * m_InputMultiplier;
    // Slow down for the last step so the character does not run past the point.
    const float speed = std::fabs(locomotion.MotorAcceleration().z) * locomotion.m_MotorSpeedFactor *
                        std::max(m_InputMultiplier, 1e-3f) * Time::FixedDeltaTime();
    // The estimate is the distance of one fixed step; if that is 0.2 with 0.05 left, the input is
    // scaled by 0.25.
    if (speed > distance && speed > 0) input = input * (distance / speed);
    locomotion.SetInputVector(input);
    locomotion.SetRawInputVector(input);
}

void MoveTowards::AbilityStopped(bool /*force*/) {
    Locomotion().SetInputVector(Vector2::Zero());
    Locomotion().SetRawInputVector(Vector2::Zero());
    // With the list empty, the ability cannot start again until a new target is given.
    m_Points.clear();
    m_Next = 0;
}

}  // namespace engine::kit
