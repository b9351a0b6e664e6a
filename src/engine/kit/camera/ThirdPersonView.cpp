/*
 * Holds the camera's placement settings behind setters that check each value before storing it. A
 * refused value is logged under the owner's name and the old one stays, so the camera can use
 * these numbers every frame without testing them.
 */
#include "engine/kit/camera/ThirdPersonView.hpp"

#include <cmath>

#include "engine/Log.hpp"

namespace engine::kit {

// Returns false so that a setter can log and report failure in one statement.
bool ThirdPersonView::Refuse(const char* what) const {
    Log::Error("[kit] third-person view of " + m_Owner + ": " + what + " refused");
    return false;
}

bool ThirdPersonView::SetLookOffset(Vector3 offset) {
    if (!offset.IsFinite()) return Refuse("a non-finite look offset");
    m_LookOffset = offset;
    return true;
}

bool ThirdPersonView::SetAnchorOffset(Vector3 offset) {
    if (!offset.IsFinite()) return Refuse("a non-finite anchor offset");
    m_AnchorOffset = offset;
    return true;
}

bool ThirdPersonView::SetForwardAxis(Vector3 axis) {
    // A zero axis has no direction to look along. The axis is stored as given and normalised when
    // the camera is placed.
    if (!axis.IsFinite() || axis.Normalized() == Vector3::Zero()) return Refuse("a zero or non-finite forward axis");
    m_ForwardAxis = axis;
    return true;
}

bool ThirdPersonView::SetFieldOfView(float degrees) {
    // NaN compares false with both bounds, so it needs the separate finite test.
    if (!std::isfinite(degrees) || degrees <= 0 || degrees >= 180) return Refuse("a field of view outside (0, 180)");
    m_FieldOfView = degrees;
    return true;
}

}  // namespace engine::kit
