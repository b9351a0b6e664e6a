#pragma once
// Cameras that follow a target and small keyboard-driven scene controls (the space bar, chosen keys, the
// "Horizontal" and "Vertical" axes). Each acts on its own object or the objects it is given.
#include <cstdint>
#include <vector>

#include "engine/Component.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/input/KeyCode.hpp"
#include "engine/render/Material.hpp"

namespace engine {
class VirtualCamera;
class Rigidbody;
class NavMeshAgent;
class Animator;
}  // namespace engine

namespace zk {

// Trails the target at distance and height, yaw and height damped, the position smoothed critically, after
// the other frame steps.
class SmoothCameraFollow : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    float distance = 10;
    float height = 5;
    float rotationDamping = 10;
    float heightDamping = 2;
    float smoothSpeed = 5;
    bool lookAtTarget = true;
    engine::Vector3 velocity{};

protected:
    void LateUpdate() override;
};

// Closes on target + offset with a critically damped smoothing (smoothSpeed seconds) and looks at it.
class CameraFollowSpeed : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    float smoothSpeed = 0.125f;
    engine::Vector3 offset{};
    bool m_Follow = true;
    engine::Vector3 velocity{};

protected:
    void LateUpdate() override;
};

// Keeps its start direction from the target at `distance`; the space bar zooms in by zoomSpeed down to
// minDistance.
class CamFollower : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    float smoothSpeed = 0.125f;
    float distance = 5;
    float minDistance = 2;
    float zoomSpeed = 2;
    engine::Vector3 offset{};

protected:
    void Start() override;
    void LateUpdate() override;
};

// Rises along its own up axis while moveKey is held.
class CameraUpMovement : public engine::Behaviour {
public:
    float speed = 5;
    engine::KeyCode moveKey = engine::KeyCode::Space;

protected:
    void Update() override;
};

struct TargetSetting {
    engine::KeyCode m_KeyCode = engine::KeyCode::None;
    engine::Ref<engine::Transform> m_Target;
};

// A key that went down this frame points the virtual camera at its target (the last such entry wins).
class LookAtTargetChanger : public engine::Behaviour {
public:
    engine::Ref<engine::VirtualCamera> c_VirtualCamera;
    std::vector<TargetSetting> m_Targets;

protected:
    void Update() override;
};

// Blends the skybox material's "_BlendFactor" from 0 to 1 over blendDuration, on the key or on call.
class SkyboxBlendAnimation : public engine::Behaviour {
public:
    engine::MaterialPtr skyboxMaterial;
    float blendDuration = 2;
    engine::KeyCode startAnimationKey = engine::KeyCode::Space;
    float currentBlendFactor = 0;
    float blendTimer = 0;
    bool isAnimating = false;

    // Starts a blend, or starts a running one over.
    void StartBlendAnimation();

protected:
    void Start() override;
    void Update() override;
};

// Holds the engine's time scale at slowMotionFactor.
class SlowMotionController : public engine::Behaviour {
public:
    float slowMotionFactor = 1;

protected:
    void Update() override;
};

// Slides its object by moveDistance along the object's right, left, or back to where it stood one frame
// after being enabled; a call while it moves is ignored.
class MoveObject : public engine::Behaviour {
public:
    static constexpr float kArrived = 0.001f;
    engine::Ref<engine::Transform> objectToMove;
    float moveDistance = 1;
    float moveSpeed = 1;
    bool moveRight = true;
    engine::Vector3 origin{};
    engine::Vector3 targetPosition{};
    bool isMoving = false;

    void MoveRight();
    void MoveLeft();
    void MoveToOrigin();

protected:
    void OnEnable() override;
    void Update() override;

private:
    void MoveTo(engine::Vector3 target);
    bool m_OriginPending = false;
    std::int64_t m_EnabledFrame = 0;
};

// Drives a body: its up direction x speed while keyCode is held, else its forward, after the other steps.
class MoveFront : public engine::Behaviour {
public:
    engine::Ref<engine::Rigidbody> rb;
    float speed = 0;
    engine::KeyCode keyCode = engine::KeyCode::None;

protected:
    void LateUpdate() override;
};

// Wanders its navigation agent to random points of the mesh within movementRange of where it started.
class RandomNavMeshAgent : public engine::Behaviour {
public:
    static constexpr float kArrived = 0.5f;
    float movementRange = 10;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Vector3 startingPosition{};
    bool isMoving = false;

protected:
    void Start() override;
    void Update() override;
};

// Walks its body by the "Horizontal" and "Vertical" axes in its own space on each physics step, and sends its
// agent after the target each frame.
class RigidCharacterController : public engine::Behaviour {
public:
    float moveSpeed = 5;
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Animator> m_Animator;
    int m_AnimatorIndex = 0;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::NavMeshAgent> agent;

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
};

}  // namespace zk
