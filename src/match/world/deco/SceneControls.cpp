/*
 * Moves cameras, props, bodies and navigation agents a step at a time from the frame callbacks,
 * driven by a target's transform or by keys and axes. The followers run in LateUpdate, so they
 * read the target after it has moved in Update, and without a target they leave their position
 * alone. The components don't call one another; what must last between frames, such as a smoothing
 * velocity, blend timer or moving flag, sits in their own fields.
 */
#include "match/world/deco/SceneControls.hpp"

#include <algorithm>

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/device/Random.hpp"
#include "engine/input/Input.hpp"
#include "engine/media/Animator.hpp"
#include "engine/nav/NavMesh.hpp"
#include "engine/nav/NavMeshAgent.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/VirtualCamera.hpp"

namespace zk {

using engine::Time;
using engine::Vector3;
namespace Mathf = engine::Mathf;

void SmoothCameraFollow::LateUpdate() {
    if (!target) return;
    engine::Transform& t = GetTransform();
    const float dt = Time::DeltaTime();
    const float ownYaw = t.EulerAngles().y;
    // DeltaAngle gives the shortest signed turn, so the yaw doesn't go the long way round at the
    // 0/360 seam: from 350 to 10 it is +20, not -340. With rotationDamping 10 and a 0.02 s frame a
    // fifth is taken, giving 354. The clamp keeps a long frame from overshooting.
    const float yaw =
        ownYaw + Mathf::DeltaAngle(ownYaw, target->EulerAngles().y) * Mathf::Clamp01(rotationDamping * dt);
    const float h = Mathf::Lerp(t.Position().y, target->Position().y + height, heightDamping * dt);
    const Vector3 wanted =
        target->Position() - (engine::Quaternion::Euler(0, yaw, 0) * Vector3::Forward()) * distance + Vector3::Up() * h;
    t.SetPosition(Vector3::SmoothDamp(t.Position(), wanted, velocity, smoothSpeed * dt, dt));
    if (lookAtTarget) t.LookAt(*target);
}

void CameraFollowSpeed::LateUpdate() {
    if (!target || !m_Follow) return;
    engine::Transform& t = GetTransform();
    // SmoothDamp reads and updates velocity on each call, so it must persist between frames for
    // the motion to stay smooth.
    t.SetPosition(
        Vector3::SmoothDamp(t.Position(), target->Position() + offset, velocity, smoothSpeed, Time::DeltaTime()));
    t.LookAt(*target);
}

void CamFollower::Start() {
    if (target) offset = GetTransform().Position() - target->Position();
}

void CamFollower::LateUpdate() {
    // Handled before the target test, so zooming works without a target too. With the default
    // values, presses take distance from 5 to 3 and then to 2, where max holds it.
    if (engine::Input::GetKeyDown(engine::KeyCode::Space)) distance = std::max(minDistance, distance - zoomSpeed);
    if (!target) return;
    const float length = offset.Magnitude();
    // Only the direction of offset counts, since distance replaces its length. A near-zero offset
    // can't be normalised, so the camera then heads for the target's own position.
    const Vector3 direction = length > 0.00001f ? offset * (1 / length) : Vector3{};
    engine::Transform& t = GetTransform();
    t.SetPosition(
        Vector3::Lerp(t.Position(), target->Position() + direction * distance, smoothSpeed * Time::DeltaTime()));
}

void CameraUpMovement::Update() {
    if (!engine::Input::GetKey(moveKey)) return;
    engine::Transform& t = GetTransform();
    t.SetPosition(t.Position() + t.Up() * (speed * Time::DeltaTime()));
}

void LookAtTargetChanger::Update() {
    if (!c_VirtualCamera) return;
    for (const TargetSetting& setting : m_Targets)
        if (engine::Input::GetKeyDown(setting.m_KeyCode)) c_VirtualCamera->SetLookAt(setting.m_Target.Get());
}

void SkyboxBlendAnimation::Start() {
    if (skyboxMaterial) skyboxMaterial->SetFloat("_BlendFactor", currentBlendFactor);
}

void SkyboxBlendAnimation::StartBlendAnimation() {
    blendTimer = 0;
    isAnimating = true;
}

void SkyboxBlendAnimation::Update() {
    // The key is ignored while a blend runs, whereas a direct call to StartBlendAnimation sets the
    // timer back to 0.
    if (!isAnimating && engine::Input::GetKeyDown(startAnimationKey)) StartBlendAnimation();
    if (!isAnimating) return;
    blendTimer += Time::DeltaTime();
    // The flag drops before the factor is worked out, so this last frame still writes a full 1 and
    // later frames return early.
    if (blendTimer >= blendDuration) {
        blendTimer = blendDuration;
        isAnimating = false;
    }
    currentBlendFactor = blendDuration > 0 ? Mathf::Clamp01(blendTimer / blendDuration) : 1.0f;
    if (skyboxMaterial) skyboxMaterial->SetFloat("_BlendFactor", currentBlendFactor);
}

// Written again every frame, so a time scale set elsewhere lasts only until this next runs.
void SlowMotionController::Update() { Time::SetTimeScale(slowMotionFactor); }

void MoveObject::OnEnable() {
    m_OriginPending = true;
    m_EnabledFrame = Time::FrameCount();
}

void MoveObject::MoveTo(Vector3 target) {
    if (isMoving) return;
    targetPosition = target;
    isMoving = true;
}

void MoveObject::MoveRight() {
    if (objectToMove) MoveTo(origin + objectToMove->Right() * moveDistance);
}

void MoveObject::MoveLeft() {
    if (objectToMove) MoveTo(origin - objectToMove->Right() * moveDistance);
}

void MoveObject::MoveToOrigin() { MoveTo(origin); }

void MoveObject::Update() {
    if (!objectToMove) return;
    if (m_OriginPending) {
        if (Time::FrameCount() <= m_EnabledFrame) return;
        // One frame after being enabled: where the object stands now is where it comes back to.
        m_OriginPending = false;
        origin = objectToMove->LocalPosition();
        if (moveRight)
            MoveRight();
        else
            MoveLeft();
        return;
    }
    if (!isMoving) return;
    // Each frame covers a share of the remaining gap, so the slide slows towards its end. Coming
    // within kArrived counts as done, and only then does MoveTo accept another target.
    const Vector3 now = Vector3::Lerp(objectToMove->LocalPosition(), targetPosition, moveSpeed * Time::DeltaTime());
    objectToMove->SetLocalPosition(now);
    if ((now - targetPosition).Magnitude() < kArrived) isMoving = false;
}

void MoveFront::LateUpdate() {
    if (!rb) return;
    const engine::Transform& t = GetTransform();
    rb->SetVelocity((engine::Input::GetKey(keyCode) ? t.Up() : t.Forward()) * speed);
}

void RandomNavMeshAgent::Start() {
    agent = GetComponent<engine::NavMeshAgent>();
    startingPosition = GetTransform().Position();
    isMoving = false;
}

void RandomNavMeshAgent::Update() {
    if (!agent || agent->RemainingDistance() >= kArrived) return;
    if (isMoving) {
        agent->ResetPath();
        isMoving = false;
        return;
    }
    // The disc is centred on the start, not the current position, so the wandering doesn't drift
    // away. If no mesh is found near the point, isMoving stays false and another is drawn on a
    // later frame.
    const engine::Vector2 disc = engine::Random::InsideUnitCircle() * movementRange;
    engine::NavMeshHit hit;
    if (!engine::NavMesh::SamplePosition(startingPosition + Vector3{disc.x, 0, disc.y}, hit, movementRange,
                                         engine::NavMesh::AllAreas))
        return;
    agent->SetDestination(hit.position);
    isMoving = true;
}

void RigidCharacterController::Start() {
    rb = GetComponent<engine::Rigidbody>();
    agent = GetComponent<engine::NavMeshAgent>();
    if (m_Animator) m_Animator->SetInteger("Run", m_AnimatorIndex);
}

void RigidCharacterController::Update() {
    if (target && agent) agent->SetDestination(target->Position());
}

void RigidCharacterController::FixedUpdate() {
    if (!rb) return;
    const float step = moveSpeed * Time::DeltaTime();
    const Vector3 local{engine::Input::GetAxis("Horizontal") * step, 0, engine::Input::GetAxis("Vertical") * step};
    const engine::Transform& t = GetTransform();
    rb->MovePosition(t.Position() + t.TransformDirection(local));
}

}  // namespace zk
