#pragma once
// The camera controller's third-person view: where the camera sits relative to the character it follows and
// how wide it sees. Abilities and camera states write these while the game runs.
//   anchor offset: the point followed, from the character's position, in the character's heading;
//   forward axis:  the direction the camera looks along before the player's pitch and yaw (need not be unit);
//   look offset:   the camera's place from the anchor, in the camera's own axes (behind is negative z);
//   field of view: vertical, in degrees, written to the camera every frame.
#include <string>
#include <utility>

#include "engine/Math.hpp"

namespace engine::kit {

class ThirdPersonView {
public:
    // owner: named in the error lines of the setters.
    explicit ThirdPersonView(std::string owner) : m_Owner(std::move(owner)) {}

    [[nodiscard]] Vector3 LookOffset() const { return m_LookOffset; }
    [[nodiscard]] Vector3 AnchorOffset() const { return m_AnchorOffset; }
    [[nodiscard]] Vector3 ForwardAxis() const { return m_ForwardAxis; }
    [[nodiscard]] float FieldOfView() const { return m_FieldOfView; }

    // Non-finite vectors, a zero forward axis and a field of view outside (0, 180) are error lines that
    // change nothing; the setters say whether they took the value.
    bool SetLookOffset(Vector3 offset);
    bool SetAnchorOffset(Vector3 offset);
    bool SetForwardAxis(Vector3 axis);
    bool SetFieldOfView(float degrees);

    void SetOwnerName(std::string owner) { m_Owner = std::move(owner); }

private:
    bool Refuse(const char* what) const;

    std::string m_Owner;
    Vector3 m_LookOffset{0.4f, 0.0f, -2.5f};
    Vector3 m_AnchorOffset{0.0f, 1.8f, 0.0f};
    Vector3 m_ForwardAxis{0.0f, 0.0f, 1.0f};
    float m_FieldOfView = 60.0f;
};

}  // namespace engine::kit
