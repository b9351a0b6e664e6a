#pragma once
// A perspective camera as data: its pose is its object's transform (scale plays no part), a vertical field
// of view, a near clip plane and a background colour, over the whole screen (Screen's size). Points convert
// between three spaces:
//   world;
//   viewport: x and y from 0 to 1 across the view (origin bottom left), z the depth in front of the camera;
//   screen: as viewport but x and y in pixels.
// A point behind the camera comes out mirrored with a negative depth, as the engines give it; one on the
// camera's plane is taken a micrometre in front of it (so the answer stays finite). Main thread only.
#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

// The extra textures a camera renders beside its picture, as flags.
enum class DepthTextureMode : unsigned { None = 0, Depth = 1, DepthNormals = 2, MotionVectors = 4 };

inline DepthTextureMode operator|(DepthTextureMode a, DepthTextureMode b) {
    return static_cast<DepthTextureMode>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline bool HasFlag(DepthTextureMode mode, DepthTextureMode flag) {
    return (static_cast<unsigned>(mode) & static_cast<unsigned>(flag)) != 0;
}

class Camera final : public Behaviour {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    // The first camera, in the order they were enabled, that is enabled on an active object tagged
    // "MainCamera"; nullptr when there is none.
    [[nodiscard]] static Camera* Main();

    // Degrees, in (0, 180); other values are an error line and change nothing.
    [[nodiscard]] float FieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees);
    // Positive and finite, else an error line and nothing changes.
    [[nodiscard]] float NearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float distance);
    // What the screen shows where nothing is drawn (all of it, headless).
    [[nodiscard]] Color BackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(Color color) { m_BackgroundColor = color; }
    // Data only: which extra textures its frame would have (see Graphics.hpp for the frame's pass).
    [[nodiscard]] DepthTextureMode GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(DepthTextureMode mode) { m_DepthTextureMode = mode; }

    [[nodiscard]] int PixelWidth() const;
    [[nodiscard]] int PixelHeight() const;
    [[nodiscard]] float Aspect() const;
    [[nodiscard]] Vector3 Position() const;
    [[nodiscard]] Quaternion Rotation() const;

    [[nodiscard]] Vector3 WorldToViewportPoint(Vector3 world) const;
    [[nodiscard]] Vector3 WorldToScreenPoint(Vector3 world) const {
        return ViewportToScreenPoint(WorldToViewportPoint(world));
    }
    [[nodiscard]] Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    [[nodiscard]] Vector3 ScreenToWorldPoint(Vector3 screen) const {
        return ViewportToWorldPoint(ScreenToViewportPoint(screen));
    }
    [[nodiscard]] Vector3 ScreenToViewportPoint(Vector3 screen) const;
    [[nodiscard]] Vector3 ViewportToScreenPoint(Vector3 viewport) const;

protected:
    // Joins and leaves the cameras Main() looks through and the frame's render pass.
    void OnEnable() override;
    void OnDisable() override;

private:
    [[nodiscard]] float TanHalfFieldOfView() const;

    float m_FieldOfView = 60.0f;
    float m_NearClipPlane = 0.3f;
    Color m_BackgroundColor = Color::Black();
    DepthTextureMode m_DepthTextureMode = DepthTextureMode::None;
};

}  // namespace engine
