#pragma once
// A camera rig: virtual cameras that follow a target and look at another, and a brain on the real
// camera that takes the pose of the live one (the enabled virtual camera of highest priority; the one
// enabled last among equals). Main thread only.
//
// After the frame's updates (LateUpdate), a virtual camera with a follow target moves towards the
// target's position plus FollowOffset (world axes): at once with a damping of 0, else closing
// 1 - e^(-dt / damping) of the way each frame; with a look-at target it then turns to face it (world up).
// A target that is destroyed reads as none. The brain steps the live camera before it copies its pose,
// so the order of the LateUpdates does not matter.
#include <cstdint>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"

namespace engine {

class VirtualCamera final : public Behaviour {
public:
    // The live virtual camera; nullptr when none is enabled.
    [[nodiscard]] static VirtualCamera* Live();

    [[nodiscard]] Transform* LookAt() const { return m_LookAt.Get(); }
    void SetLookAt(Transform* target) { m_LookAt = target; }
    [[nodiscard]] Transform* Follow() const { return m_Follow.Get(); }
    void SetFollow(Transform* target) { m_Follow = target; }
    [[nodiscard]] Vector3 FollowOffset() const { return m_FollowOffset; }
    void SetFollowOffset(Vector3 offset) { m_FollowOffset = offset; }
    // Seconds; 0 or less follows at once.
    [[nodiscard]] float Damping() const { return m_Damping; }
    void SetDamping(float seconds) { m_Damping = seconds; }
    [[nodiscard]] int Priority() const { return m_Priority; }
    void SetPriority(int priority) { m_Priority = priority; }

    // Moves and turns the camera for this frame (once a frame, whoever asks first).
    void Step();

protected:
    // When enabled and active: joins the cameras Live() chooses from.
    void OnEnable() override;
    // After the frame's updates: follows and looks.
    void LateUpdate() override { Step(); }
    // When disabled, deactivated or destroyed: leaves them.
    void OnDisable() override;

private:
    Ref<Transform> m_LookAt;
    Ref<Transform> m_Follow;
    Vector3 m_FollowOffset{0, 2, -5};
    float m_Damping = 0;
    int m_Priority = 10;
    std::int64_t m_SteppedFrame = -1;
    std::uint64_t m_EnabledOrder = 0;
};

// On the real camera's object: takes the live virtual camera's pose each frame.
class CameraBrain final : public Behaviour {
public:
    [[nodiscard]] VirtualCamera* ActiveVirtualCamera() const { return VirtualCamera::Live(); }

protected:
    // After the frame's updates: steps the live virtual camera and copies its position and rotation.
    void LateUpdate() override;
};

}  // namespace engine
