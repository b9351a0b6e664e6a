/*
 * Checks how Screen and Camera cooperate: the screen's size and the camera's transform, field of
 * view and near plane decide where a world point lands in pixels, and the same values must carry
 * it back. Each test starts from an emptied scene and builds its own cameras, so the choice of
 * main camera depends on the test's own steps. Screen is static state, so tests that convert
 * points set a resolution before using a camera. Refused settings are checked twice, by the count
 * of logged errors and by the old value still being there.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/GameObject.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Quaternion;
using engine::Screen;
using engine::Vector3;

// The base SetUp has to run before EmptyScene. Without the emptying, a tagged camera already in
// the scene could answer Camera::Main() where a test expects nullptr.
class CameraTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }

    // The returned camera belongs to its new GameObject, so the reference is good just as long as
    // that object lives. The name shows up in the camera's error lines.
    static Camera& MakeCamera(const char* name, Vector3 position, Quaternion rotation) {
        GameObject& go = GameObject::Create(name);
        go.GetTransform().SetPositionAndRotation(position, rotation);
        return go.AddComponent<Camera>();
    }
};

// The non-fatal EXPECT form reports x, y and z together. A NaN component fails too, since its
// difference is never within the tolerance.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, ScreenDefaultsAndSettings) {
    EXPECT_EQ(Screen::Width(), 1920);
    EXPECT_EQ(Screen::Height(), 1080);
    EXPECT_EQ(Screen::Dpi(), 440.0f);
    Screen::SetResolution(800, 600);
    Screen::SetDpi(326.0f);
    EXPECT_EQ(Screen::Width(), 800);
    EXPECT_EQ(Screen::Height(), 600);
    EXPECT_EQ(Screen::Dpi(), 326.0f);

    // Four bad calls, four errors: a zero width, a height one past the limit, a zero dpi and a NaN
    // dpi. One bad side refuses the whole size, so the valid half of the pair is not taken either.
    Screen::SetResolution(0, 600);
    Screen::SetResolution(800, Screen::kMaxSize + 1);
    Screen::SetDpi(0.0f);
    Screen::SetDpi(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Errors().size(), 4u);
    EXPECT_TRUE(Logged("[render] screen size 0x600 ignored"));
    EXPECT_EQ(Screen::Width(), 800);
    EXPECT_EQ(Screen::Dpi(), 326.0f);
}

// Hand-computed: a point at depth z lands at viewport 0.5 + 0.5 * x / (z tan(fov/2) aspect) across and
// 0.5 + 0.5 * y / (z tan(fov/2)) up.
TEST_F(CameraTest, WorldToScreenMatchesHandComputedPoints) {
    struct Case {
        const char* name;
        int width, height;
        float fov;
        Vector3 position;
        Quaternion rotation;
        Vector3 world;
        Vector3 screen;
    };
    // Off axis: tan(30) is 0.57735 and the aspect 1.7778, so x is 0.5 + 1 / (4 * 0.57735 * 1.7778)
    // = 0.74357, times 1920 gives 1427.65. "Moved" shifts camera and point alike, so it lands
    // where the 4:3 row does.
    const Case cases[] = {
        {"centre", 1920, 1080, 60, {}, {}, {0, 0, 10}, {960, 540, 10}},
        {"top edge", 1920, 1080, 60, {}, {}, {0, 5.773503f, 10}, {960, 1080, 10}},
        {"off axis", 1920, 1080, 60, {}, {}, {2, 1, 4}, {1427.6537f, 773.8269f, 4}},
        {"fov 90, 4:3", 800, 600, 90, {}, {}, {3, -1.5f, 6}, {550, 225, 6}},
        {"moved", 800, 600, 90, {1, 2, 3}, {}, {4, 0.5f, 9}, {550, 225, 6}},
        // Turned to face -x: its right is +z.
        {"turned", 1920, 1080, 60, {10, 0, 0}, Quaternion::Euler(0, -90, 0), {0, 0, -2}, {772.9385f, 540, 10}},
        // Looking straight down from 10 m: its up is +z.
        {"looking down", 800, 600, 90, {0, 10, 0}, Quaternion::Euler(90, 0, 0), {0, 0, 3}, {400, 390, 10}},
        // Behind it: mirrored, with a negative depth.
        {"behind", 800, 600, 90, {}, {}, {3, -1.5f, -6}, {250, 375, -6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The resolution must be in place before converting, because the aspect and the pixel
        // scale come from it.
        Screen::SetResolution(c.width, c.height);
        Camera& camera = MakeCamera(c.name, c.position, c.rotation);
        camera.SetFieldOfView(c.fov);
        // This tolerance is in pixels for x and y, while the way back is held to 1e-3 world units.
        ExpectNear(camera.WorldToScreenPoint(c.world), c.screen, 2e-3f);
        // And back, from the screen point with its depth.
        ExpectNear(camera.ScreenToWorldPoint(c.screen), c.world, 1e-3f);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CameraTest, ScreenViewportConversionsAndTheNearPlane) {
    Screen::SetResolution(800, 600);
    Camera& camera = MakeCamera("Cam", {0, 1, -5}, {});
    EXPECT_EQ(camera.PixelWidth(), 800);
    EXPECT_EQ(camera.PixelHeight(), 600);
    // 200 of 800 is 0.25 and 450 of 600 is 0.75; the depth passes through unscaled.
    ExpectNear(camera.ScreenToViewportPoint({200, 450, 3}), {0.25f, 0.75f, 3}, 1e-6f);
    ExpectNear(camera.ViewportToScreenPoint({0.25f, 0.75f, 3}), {200, 450, 3}, 1e-4f);
    ExpectNear(camera.WorldToViewportPoint({0, 1, 5}), {0.5f, 0.5f, 10}, 1e-5f);

    // The viewport's centre at the near clip distance lies on the forward axis.
    camera.SetNearClipPlane(0.5f);
    // The camera stands at z = -5, so half a unit ahead is z = -4.5.
    ExpectNear(camera.ViewportToWorldPoint({0.5f, 0.5f, camera.NearClipPlane()}), {0, 1, -4.5f}, 1e-5f);

    // A point on the camera's plane gives a finite answer.
    const Vector3 flat = camera.WorldToScreenPoint({1, 1, -5});
    // The depth here is 0 while the point is 1 to the side, so a plain perspective divide would
    // give infinity.
    EXPECT_TRUE(flat.IsFinite());
    EXPECT_EQ(flat.z, 0.0f);
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& ui = MakeCamera("UiCamera", {}, {});
    Camera& first = MakeCamera("First", {}, {});
    Camera& second = MakeCamera("Second", {}, {});
    EXPECT_EQ(Camera::Main(), nullptr);  // nothing tagged yet
    first.GetGameObject().SetTag("MainCamera");
    second.GetGameObject().SetTag("MainCamera");
    // Both are tagged now, and the one enabled earlier wins.
    EXPECT_EQ(Camera::Main(), &first);

    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &second);
    first.SetEnabled(true);  // enabled again: now after the second
    EXPECT_EQ(Camera::Main(), &second);
    second.GetGameObject().SetActive(false);
    // Deactivating the object takes its camera out just as disabling the component does, although
    // the second camera itself was never disabled.
    EXPECT_EQ(Camera::Main(), &first);

    engine::Destroy(&first.GetGameObject());
    // A frame passes before the check, so the test does not depend on destruction being immediate.
    // The second camera is still inactive, and the untagged UI camera is no fallback.
    Frames(1);
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_TRUE(ui.IsActiveAndEnabled());
}

TEST_F(CameraTest, BadFieldOfViewAndNearPlaneAreRefused) {
    Camera& camera = MakeCamera("Cam", {}, {});
    // The limits themselves are refused: 0 gives no view at all, and at 180 the tangent of the
    // half angle has no finite value. Four calls here and three below make the seven errors.
    for (float bad : {0.0f, -10.0f, 180.0f, std::numeric_limits<float>::quiet_NaN()}) camera.SetFieldOfView(bad);
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity()}) camera.SetNearClipPlane(bad);
    EXPECT_EQ(Errors().size(), 7u);
    EXPECT_TRUE(Logged("[render] camera 'Cam': field of view"));
    EXPECT_EQ(camera.FieldOfView(), 60.0f);
    EXPECT_EQ(camera.NearClipPlane(), 0.3f);
    camera.SetFieldOfView(80.0f);
    EXPECT_EQ(camera.FieldOfView(), 80.0f);
}

}  // namespace
