// The camera states over whole frames: the character the camera follows sprints (the "Full Speed" action held)
// or dashes, and the kit camera's third-person view widens, eases back, snaps at a zoom, takes the dash's look
// offset once, and shows the speed lines. And the in-match sensitivity dialog's sliders, presets and pause flag.
#include <gtest/gtest.h>

#include "characters/abilities/Dash.hpp"
#include "content/KitCharacterTemplate.hpp"
#include "content/KitDeclarations.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/abilities/FullSpeed.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/render/Camera.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/GameDataManager.hpp"
#include "lobby/settings/SettingsManager.hpp"
#include "match/cameras/CameraStates.hpp"
#include "match/cameras/InGameSettingsManager.hpp"
#include "matchcameras/KitSceneFixture.hpp"

namespace {

using engine::GameObject;
namespace kit = engine::kit;

// Builds a hero and a main camera that carries the camera states, then starts a sprint or a dash
// and reads the third-person view. Control passes from a held action or a started ability to the
// state on the camera, and from there to the field of view, the look offset or the speed lines
// object. Objects are wired while inactive, and the character is handed to the camera last. A
// second fixture checks the settings dialog, where slider values go to SettingsManager and the
// pause flag lives in the static GameDataManager::paused.
class CameraStateTest : public cameratest::KitSceneTest {
protected:
    void SetUp() override {
        KitSceneTest::SetUp();

        GameObject& root = GameObject::Create("Hero");
        // Inactive while the template and the dash are added, so that the hero wakes with its full
        // set of abilities.
        root.SetActive(false);
        parts = content::BuildKitCharacter(root);
        dash = &parts.locomotion->AddAbility<zk::Dash>();
        // The hero stands still in these tests, so a sprint that required movement would not start
        // from the held action alone.
        parts.locomotion->GetAbility<kit::FullSpeed>()->m_RequireMovement = false;
        root.SetActive(true);

        GameObject& camera = GameObject::Create("Main Camera");
        // The states receive their controller and the lines object while the camera is inactive,
        // so these references are in place when the components wake.
        camera.SetActive(false);
        camera.SetTag(engine::Camera::kMainCameraTag);
        controller = &camera.AddComponent<kit::CameraController>();
        fullSpeed = &camera.AddComponent<zk::FullSpeedCameraState>();
        fullSpeed->m_CameraController = controller;
        dashState = &camera.AddComponent<zk::DashCameraState>();
        dashState->m_CameraController = controller;
        lines = &GameObject::Create("SpeedLines");
        // Starts hidden, so that finding it active later shows the work of the speed lines state.
        lines->SetActive(false);
        auto& speedLines = camera.AddComponent<zk::SpeedLinesCameraState>();
        speedLines.m_SpeedLines = lines;
        camera.AddComponent<zk::EnableAimAssistOnMobile>().m_camera = &camera;
        camera.SetActive(true);
        Frames(1);  // the states listen from before their first frame
        // Comes after the frame above, because the states learn of the character through this call
        // and must already be listening.
        controller->SetCharacter(&root);
    }
    float Fov() const { return controller->CurrentThirdPersonView().FieldOfView(); }
    // The action stays held over the following frames until it is released, so a test decides the
    // length of a sprint by the frames it runs between two calls.
    void Sprint(bool held) {
        if (held)
            engine::InputSystem::Get().PressAction("Full_Speed");
        else
            engine::InputSystem::Get().ReleaseAction("Full_Speed");
    }

    content::KitCharacterParts parts;
    zk::Dash* dash = nullptr;
    kit::CameraController* controller = nullptr;
    zk::FullSpeedCameraState* fullSpeed = nullptr;
    zk::DashCameraState* dashState = nullptr;
    GameObject* lines = nullptr;
};

TEST_F(CameraStateTest, ASprintWidensTheViewAndTheEaseBackStartsFromTheEndValue) {
    EXPECT_TRUE(kit::StateManager::IsStateActive(&controller->GetGameObject(), "MobileAimAssist"));
    Sprint(true);
    // Waits for the state itself and not for a fixed number of frames, as the input, the ability
    // and the state need not all change in the same one.
    ASSERT_TRUE(Until([&] { return fullSpeed->m_Actived; }, 10));
    EXPECT_TRUE(lines->ActiveSelf());
    // 0.2 s of full speed: 60 + 20 x 0.2 / 0.5.
    const double start = engine::Time::GameTime();
    while (engine::Time::GameTime() - start < 0.2 - 1e-6) Frames(1);
    // The expected value uses the state's own time, so a frame more or less does not matter. At
    // exactly 0.2 s it is 68, and the full 80 is reached at 0.5 s.
    EXPECT_NEAR(Fov(), 60 + 20 * fullSpeed->m_CurrentTime / 0.5f, 1e-3f);
    // Allows for up to two frames beyond 0.2 s, since the state may have counted some time before
    // the test took its start value.
    EXPECT_NEAR(fullSpeed->m_CurrentTime, 0.2f + kFrame, kFrame + 1e-4f);

    Sprint(false);
    ASSERT_TRUE(Until([&] { return !fullSpeed->m_Actived; }, 10));
    // Marks the ease back: it is set when the sprint stops and cleared once the view is at 60
    // again, which the last two checks rely on.
    EXPECT_TRUE(fullSpeed->m_Ended);
    Frames(1);
    EXPECT_FALSE(lines->ActiveSelf());
    EXPECT_GT(Fov(), 76.0f);  // a frame or two down from 80; from the 68 it had reached it would be below 68
    ASSERT_TRUE(Until([&] { return !fullSpeed->m_Ended; }, 60));
    EXPECT_FLOAT_EQ(Fov(), 60);
}

TEST_F(CameraStateTest, AZoomDuringASprintSnapsTheViewBackAndEndsTheState) {
    Sprint(true);
    Frames(20);
    // A view above 65 has widened for more than 0.125 s (20 x 0.125 / 0.5 = 5), so the 60 found
    // after the zoom is a real change.
    ASSERT_GT(Fov(), 65.0f);
    ASSERT_TRUE(controller->TryStartZoom());
    // No frame runs between the zoom and this check, so the view has to snap within the call and
    // not ease back.
    EXPECT_FLOAT_EQ(Fov(), 60);
    EXPECT_FALSE(fullSpeed->m_Actived);
    // The sprint action is still held. The extra frames show that the state does not begin to
    // widen the view again during the zoom.
    Frames(5);
    EXPECT_FLOAT_EQ(Fov(), 60);
}

TEST_F(CameraStateTest, EachDashTakesTheLookOffsetOnceAndGivesTheInitialOneBack) {
    // A copy, because the view's own offset changes twice before it is compared with this value.
    const engine::Vector3 initial = controller->CurrentThirdPersonView().LookOffset();
    ASSERT_TRUE(parts.locomotion->TryStartAbility(*dash, true));
    Frames(1);
    EXPECT_EQ(controller->CurrentThirdPersonView().LookOffset(), dashState->m_LookOffset);
    EXPECT_TRUE(lines->ActiveSelf());
    // Something else moves the view during the dash: the state does not write it again.
    controller->CurrentThirdPersonView().SetLookOffset({0, 0, -9});
    Frames(1);
    // The value set by hand differs from both the initial offset and the dash's. A state that
    // wrote its offset in each frame would have replaced it by now.
    EXPECT_EQ(controller->CurrentThirdPersonView().LookOffset(), (engine::Vector3{0, 0, -9}));
    ASSERT_TRUE(Until([&] { return !dash->IsActive(); }, 120));
    // What returns is the offset from before the dash, and not the {0, 0, -9} that was in place
    // when it ended.
    EXPECT_EQ(controller->CurrentThirdPersonView().LookOffset(), initial);
}

// The dialog with its four sliders and no player. A stored value is a tenth of the slider's, so
// the look slider at 10 is stored as 1.0 and the aim multiplier at 1 as 0.1.
class InGameSettingsTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        GameObject& dialog = GameObject::Create("Settings");
        manager = &dialog.AddComponent<zk::InGameSettingsManager>();
        auto slider = [&dialog](const char* name, float value) {
            auto& s = GameObject::Create(name, &dialog).AddComponent<engine::Slider>();
            // The maximum is set before the value, so that 10 or 5 already lies within the
            // slider's range when it is assigned.
            s.SetMaxValue(100);
            s.SetValue(value);
            return &s;
        };
        manager->m_SliderNormalSensitivity = slider("Look", 10);
        manager->m_SliderAimSensitivity = slider("Aim", 5);
        manager->m_SliderSensitivitym_NormalMultiplier = slider("LookMultiplier", 10);
        manager->m_SliderSensitivityAimMultiplier = slider("AimMultiplier", 1);
    }
    zk::InGameSettingsManager* manager = nullptr;
};

TEST_F(InGameSettingsTest, ApplyStoresTheSlidersTenthsAndClearsThePauseWithoutAPlayer) {
    // Set to true first, so that the false found afterwards has to come from ApplyAndClose.
    zk::GameDataManager::paused = true;
    manager->ApplyAndClose();
    EXPECT_FALSE(zk::GameDataManager::paused);
    EXPECT_FLOAT_EQ(zk::SettingsManager::GetNormalSensitivity(0), 1.0f);
    EXPECT_FLOAT_EQ(zk::SettingsManager::GetAimSensitivity(0), 0.5f);
    EXPECT_FLOAT_EQ(zk::SettingsManager::GetNormalMultiplier(0), 1.0f);
    EXPECT_FLOAT_EQ(zk::SettingsManager::GetAimMultiplier(0), 0.1f);
    // Holds the look sensitivity and its multiplier as a pair. Both sliders stand at 10, so both
    // parts are 1.
    EXPECT_EQ(zk::InGameSettingsManager::m_NormalSettings, (engine::Vector2{1, 1}));
    EXPECT_FALSE(manager->m_MyPlayer);

    // The flag is false at this point, so the true that follows comes from this call.
    manager->Apply(true);
    EXPECT_TRUE(zk::GameDataManager::paused);
}

TEST_F(InGameSettingsTest, APresetFillsTheFourSlidersStoresThemAndKeepsThePause) {
    GameObject& bar = GameObject::Create("Presets");
    auto& toggles = bar.AddComponent<zk::ToggleBar>();
    toggles.inGameSettingsManager = manager;
    for (int i = 0; i < 2; ++i) {
        auto& button = GameObject::Create("Preset" + std::to_string(i), &bar).AddComponent<zk::ToggleBarButton>();
        button.index = i;
        button.image = &button.GetGameObject().AddComponent<engine::Image>();
        // The order is look, aim, look multiplier, aim multiplier. The presets differ only in the
        // look value, 20 and 21, so reading 21 back shows that the preset with index 1 was used.
        button.config = {20.0f + static_cast<float>(i), 8, 30, 2};
        toggles.toggles.emplace_back(&button);
    }
    zk::GameDataManager::paused = true;
    toggles.Select(1);
    EXPECT_FLOAT_EQ(manager->m_SliderNormalSensitivity->Value(), 21);
    EXPECT_FLOAT_EQ(manager->m_SliderSensitivityAimMultiplier->Value(), 2);
    EXPECT_FLOAT_EQ(zk::SettingsManager::GetNormalSensitivity(0), 2.1f);
    EXPECT_FLOAT_EQ(zk::SettingsManager::GetNormalMultiplier(0), 3.0f);
    // Choosing a preset stores the values while the dialog stays open, so unlike ApplyAndClose it
    // must leave the game paused.
    EXPECT_TRUE(zk::GameDataManager::paused);
    EXPECT_EQ(toggles.toggles[1]->image->SpriteId(), toggles.selectedToggle);
    EXPECT_EQ(toggles.toggles[0]->image->SpriteId(), toggles.unSelectedToggle);
}

}  // namespace
