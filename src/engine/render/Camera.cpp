/*
 * Keeps the enabled cameras in a list held by the engine and converts points between world,
 * viewport and screen space. Enabling a camera enters it in both that list and the render pass,
 * and disabling takes it out of both. Conversions between world and screen go through viewport
 * space, where both directions scale by the view's half extents: the depth times the tangent of
 * half the field of view.
 */
#include "engine/render/Camera.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/render/RenderPass.hpp"
#include "engine/render/Screen.hpp"

namespace engine {

namespace {

// The enabled cameras, in the order they were enabled.
struct Cameras final : EngineSystem {
    std::vector<Ref<Camera>> enabled;
};

// Closest a point may come to the camera's plane before the divide.
constexpr float kMinDepth = 1e-6f;

// Pushes a depth near zero out to kMinDepth on its own side: -1e-9 becomes -1e-6, and exactly 0
// counts as in front.
float SafeDepth(float z) {
    if (std::fabs(z) >= kMinDepth) return z;
    return z < 0 ? -kMinDepth : kMinDepth;
}

}  // namespace

Camera* Camera::Main() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    for (const Ref<Camera>& ref : engine->System<Cameras>().enabled) {
        Camera* camera = ref.Get();
        if (camera && camera->IsActiveAndEnabled() && camera->GetGameObject().CompareTag(kMainCameraTag)) return camera;
    }
    return nullptr;
}

void Camera::OnEnable() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    engine->System<Cameras>().enabled.emplace_back(this);
    engine->System<RenderPass>().Add(*this);
}

void Camera::OnDisable() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    if (auto* pass = engine->FindSystem<RenderPass>()) pass->Remove(*this);
    auto& list = engine->System<Cameras>().enabled;
    // Dead entries go too: a destroyed camera has been disabled first, but be tidy about it.
    list.erase(
        std::remove_if(list.begin(), list.end(), [this](const Ref<Camera>& ref) { return !ref || ref.Get() == this; }),
        list.end());
}

void Camera::SetFieldOfView(float degrees) {
    // Negating the range test refuses NaN too, since it fails both comparisons.
    if (!(degrees > 0 && degrees < 180)) {
        Log::Error("[render] camera '" + GetGameObject().Path() + "': field of view " + std::to_string(degrees) +
                   " ignored: it must lie between 0 and 180 degrees");
        return;
    }
    m_FieldOfView = degrees;
}

void Camera::SetNearClipPlane(float distance) {
    // The first test catches NaN along with zero and negatives; positive infinity passes it and
    // needs the second.
    if (!(distance > 0) || !std::isfinite(distance)) {
        Log::Error("[render] camera '" + GetGameObject().Path() + "': near clip plane " + std::to_string(distance) +
                   " ignored: it must be positive and finite");
        return;
    }
    m_NearClipPlane = distance;
}

int Camera::PixelWidth() const { return Screen::Width(); }
int Camera::PixelHeight() const { return Screen::Height(); }
float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }
Vector3 Camera::Position() const { return GetTransform().Position(); }
Quaternion Camera::Rotation() const { return GetTransform().Rotation(); }

float Camera::TanHalfFieldOfView() const { return std::tan(m_FieldOfView * 0.5f * Mathf::Deg2Rad); }

// With a 90 degree field of view and a square screen, a point 1 right and 2 ahead has half extents
// of 2, so x is 0.5 + 0.5 * 1 / 2 = 0.75. The returned z is the unclamped depth.
Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 view = Rotation().Inverse() * (world - Position());
    const float depth = SafeDepth(view.z);
    const float halfHeight = depth * TanHalfFieldOfView();
    const float halfWidth = halfHeight * Aspect();
    return {0.5f + 0.5f * view.x / halfWidth, 0.5f + 0.5f * view.y / halfHeight, view.z};
}

// In the same view, x 0.75 at depth 2 goes back to (1.5 - 1) * 2 = 1 to the right. At depth 0 the
// half extents are 0, so finite x and y give the camera's own position.
Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const float halfHeight = viewport.z * TanHalfFieldOfView();
    const float halfWidth = halfHeight * Aspect();
    const Vector3 view{(viewport.x * 2 - 1) * halfWidth, (viewport.y * 2 - 1) * halfHeight, viewport.z};
    return Position() + Rotation() * view;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    return {screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight()), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    return {viewport.x * static_cast<float>(PixelWidth()), viewport.y * static_cast<float>(PixelHeight()), viewport.z};
}

}  // namespace engine
