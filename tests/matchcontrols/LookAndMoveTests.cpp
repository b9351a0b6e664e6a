// The look area, the movement stick with its run lock, the sprint button, the ability-button rig, and fingers
// that do not make sense: what the character does.
#include <cmath>

#include "backend/ZentrikEnvironment.hpp"
#include "engine/kit/abilities/FullSpeed.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/render/QualitySettings.hpp"
#include "engine/render/Screen.hpp"
#include "match/controls/TouchLook.hpp"
#include "matchcontrols/ControlsSupport.hpp"

namespace controlstest {
namespace {

using LookAndMoveTest = ControlsTest;

// A point of the look area that no button covers.
constexpr Vector2 kLookPoint{1200, 800};

// Looked up afresh on each call, so a test that has loaded another scene gets that scene's area
// and not one that is gone. The scene must be built first: the result of Find is dereferenced
// without a check.
zk::TouchMouse& LookArea() { return *GameObject::Find("WeaponControls/Look")->GetComponent<zk::TouchMouse>(); }

// The axis for one frame is pixels moved x 0.025 x (1 + acceleration) x smoothed frame time. One
// pixel brings the acceleration from 0 to 10, so at 60 frames a second it is 1 x 0.025 x 11 / 60,
// about 0.00458.
TEST_F(LookAndMoveTest, AOnePixelDragAtSixtyFramesGivesTheAcceleratedAxis) {
    engine::Screen::SetDpi(440);
    engine::QualitySettings::SetResolutionScalingFixedDPIFactor(1);
    ControlsScene();
    Hero();
    zk::TouchMouse& look = LookArea();
    const Vector2 at = kLookPoint;
    ASSERT_TRUE(engine::InputSystem::Get().TouchDown(0, at).Ok());
    Frames(2);
    ASSERT_TRUE(look.isDragging);
    // The acceleration is set to zero after the press and before the move, so the expected 10
    // comes from this one pixel alone.
    look.currentAcceleration = 0;
    ASSERT_TRUE(engine::InputSystem::Get().TouchMove(0, {at.x + 1, at.y}).Ok());
    Frames(1);
    EXPECT_NEAR(look.currentAcceleration, 10, 1e-4);
    const float dt = engine::Time::SmoothDeltaTime();
    EXPECT_NEAR(look.horizontal, 1 * 0.025f * 11 * dt, 1e-5);
    EXPECT_NEAR(look.horizontal, 0.00458f, 2e-4);  // at 60 frames a second
    EXPECT_FLOAT_EQ(look.vertical, 0);
    // The finger holds still: no look.
    Frames(1);
    EXPECT_FLOAT_EQ(look.horizontal, 0);
    // The character's player input takes its look from the area.
    EXPECT_EQ(m_Hero.parts.input->TouchLookArea(), static_cast<kit::LookAxisSource*>(&look));
    Up();
    Frames(1);
    EXPECT_FALSE(look.isDragging);
}

// Finger 0 owns the look area from its press on. Finger 1 goes down on the stick, slides to the
// jump button and lifts, and none of this may feed the axes or end the drag of finger 0.
TEST_F(LookAndMoveTest, ASecondFingerElsewhereNeitherTakesTheLookNorEndsIt) {
    ControlsScene();
    Hero();
    zk::TouchMouse& look = LookArea();
    const Vector2 at = kLookPoint;
    ASSERT_TRUE(engine::InputSystem::Get().TouchDown(0, at).Ok());
    Frames(2);
    Down("Controls/Move", 1);
    Frames(2);
    ASSERT_TRUE(engine::InputSystem::Get().TouchMove(1, Centre("Controls/Jump")).Ok());
    Frames(1);
    EXPECT_FLOAT_EQ(look.horizontal, 0);  // the other finger's move is not a look
    Up(1);
    Frames(2);
    EXPECT_TRUE(look.isDragging);
    // Screen y grows upwards here: 30 to the right and 10 up make both axes positive.
    ASSERT_TRUE(engine::InputSystem::Get().TouchMove(0, {at.x + 30, at.y + 10}).Ok());
    Frames(1);
    EXPECT_GT(look.horizontal, 0);
    EXPECT_GT(look.vertical, 0);
}

TEST_F(LookAndMoveTest, ATrackedPointerThatCannotBeReadIsReportedAtMostOnceInFiveSeconds) {
    zk::EndpointSettings settings = zk::ZentrikEnvironment::Defaults();
    settings.registerEventUrl = "http://127.0.0.1:9/register-event";  // nobody listens: the post just fails
    zk::ZentrikEnvironment::Use(settings);
    // This time is static and outlives a scene, so a report made by an earlier test could silence
    // this one. At -100 the five seconds are long past and the first report is due at once.
    zk::TouchMouse::lastEventTime = -100;
    ControlsScene();
    zk::TouchMouse& look = LookArea();
    Frames(1);
    ASSERT_TRUE(engine::InputSystem::Get().TouchDown(0, kLookPoint).Ok());
    // The second finger is there for the count in the report, which must say two touches.
    ASSERT_TRUE(engine::InputSystem::Get().TouchDown(1, Centre("Controls/Jump")).Ok());
    Frames(2);
    // A marker value: if the area cleared or recomputed its axes while its pointer is unreadable,
    // 0.5 would not survive the ten frames.
    look.horizontal = 0.5f;
    // Neither id belongs to a finger that is down, so the area believes it is tracking a pointer
    // it cannot read.
    look.m_CurrentPointerId = -2;
    look.m_LatestCurrentPointerId = -99;
    Frames(10);
    EXPECT_FLOAT_EQ(look.horizontal, 0.5f);  // the axes keep their values
    int reports = 0;
    for (const auto& line : LogLines())
        if (line.text.find("the look area lost its finger") != std::string::npos) {
            ++reports;
            EXPECT_NE(line.text.find("m_CurrentPointerId -2, Input.touchCount: 2"), std::string::npos) << line.text;
        }
    // Ten frames are about a sixth of a second, well inside the five seconds, so the failure that
    // repeats in each frame leaves one line.
    EXPECT_EQ(reports, 1);
}

// The stick's travel is 150 pixels: 118.5 pixels up read as 0.79 and keep the run lock hidden, 120
// pixels read as 0.8 and show it. The character faces along z, so walking is measured as growth of
// z over 30 frames.
TEST_F(LookAndMoveTest, TheStickWalksTheCharacterAndItsRunLockKeepsItRunningWithoutAFinger) {
    ControlsScene();
    Hero();
    GameObject& lock = Object("Controls/RunLock");
    auto* stick = Object("Controls/Move").GetComponent<engine::TouchJoystick>();
    const Vector2 centre = Centre("Controls/Move");
    Down("Controls/Move");
    ASSERT_TRUE(engine::InputSystem::Get().TouchMove(0, {centre.x, centre.y + 150 * 0.79f}).Ok());
    Frames(2);
    EXPECT_NEAR(stick->RawValue().y, 0.79f, 1e-3);
    EXPECT_FALSE(lock.ActiveSelf());
    ASSERT_TRUE(engine::InputSystem::Get().TouchMove(0, {centre.x, centre.y + 150 * 0.8f}).Ok());
    Frames(2);
    EXPECT_TRUE(lock.ActiveSelf());
    const float z0 = m_Hero.object->GetTransform().Position().z;
    Frames(30);
    EXPECT_GT(m_Hero.object->GetTransform().Position().z, z0 + 0.1f);

    // The run lock: the finger lifts and the character runs on.
    Down("Controls/RunLock", 1);
    Frames(1);
    EXPECT_TRUE(Object("WeaponControls/Layout").GetComponent<zk::JoystickSnap>()->m_LockRun);
    // The lock's finger lifts first and the stick's after it. With the lock set, the stick then
    // reads full forward (0, 1), not the 0.8 it was held at and not zero.
    Up(1);
    Up();
    Frames(2);
    EXPECT_EQ(stick->RawValue(), (Vector2{0, 1}));
    const float z1 = m_Hero.object->GetTransform().Position().z;
    Frames(30);
    EXPECT_GT(m_Hero.object->GetTransform().Position().z, z1 + 0.1f);
    // A finger on the stick ends it.
    Down("Controls/Move");
    Frames(1);
    Up();
    Frames(2);
    EXPECT_EQ(stick->RawValue(), (Vector2{0, 0}));
    EXPECT_FALSE(lock.ActiveSelf());
    const float z2 = m_Hero.object->GetTransform().Position().z;
    Frames(30);
    // The small tolerance leaves room for the character to come to rest after the stick is back at
    // zero.
    EXPECT_NEAR(m_Hero.object->GetTransform().Position().z, z2, 0.05f);
}

// The button's value is read right after the ability stops, with no frame between, so the release
// has to happen inside the stop itself and not in a later update.
TEST_F(LookAndMoveTest, TheSprintButtonIsLetGoWhenTheSprintEnds) {
    ControlsScene();
    Hero();
    auto* sprint = Object("Controls/FullSpeed").GetComponent<engine::TouchButton>();
    auto* ability = m_Hero.locomotion->GetAbility<kit::FullSpeed>();
    sprint->SetRawValue(1);
    Frames(1);
    // The character stands still in this test, so the ability's demand for movement is lifted
    // before it is started.
    ability->m_RequireMovement = false;
    m_Hero.locomotion->TryStartAbility(*ability, true);
    ASSERT_TRUE(ability->IsActive());
    m_Hero.locomotion->TryStopAbility(*ability, true);
    EXPECT_FLOAT_EQ(sprint->RawValue(), 0);
}

// A touch is refused for an unknown finger, a negative id or a position that is not a number. A
// finite position off the screen is accepted, and such a finger must still be moved, lifted or
// cancelled like the others.
TEST_F(LookAndMoveTest, FingersThatMakeNoSenseAreIgnoredAndTheControlsKeepWorking) {
    ControlsScene();
    Hero();
    engine::InputSystem& input = engine::InputSystem::Get();
    EXPECT_FALSE(input.TouchUp(7).Ok());                 // a finger that never went down
    EXPECT_FALSE(input.TouchMove(3, {100, 100}).Ok());   // a move before its down
    EXPECT_FALSE(input.TouchDown(-1, {100, 100}).Ok());  // no such finger
    EXPECT_FALSE(input.TouchDown(2, {NAN, 100}).Ok());   // not a place
    EXPECT_TRUE(input.TouchDown(4, {-500, 9000}).Ok());  // off the screen: nothing is there
    EXPECT_TRUE(input.TouchDown(5, {5000, -20}).Ok());
    Frames(3);
    EXPECT_TRUE(input.TouchMove(4, {1e6f, 1e6f}).Ok());
    Frames(3);
    EXPECT_TRUE(input.TouchUp(4).Ok());
    EXPECT_TRUE(input.TouchCancel(5).Ok());
    Frames(3);
    EXPECT_FALSE(Aiming());
    EXPECT_EQ(m_Shots, 0);
    EXPECT_FALSE(LookArea().isDragging);

    // After the nonsense a normal press still works: holding the button aims, and lifting it fires
    // exactly one shot.
    Down("WeaponControls/AimUnaimAndFire");
    Frames(10);
    EXPECT_TRUE(Aiming());
    Up();
    Frames(20);
    EXPECT_EQ(m_Shots, 1);
}

TEST_F(LookAndMoveTest, TheAbilityRigHoldsTheCharacterAndItsButtonsWorkTheAbilities) {
    ControlsScene();
    Hero();
    GameObject& rig = GameObject::Create("Rig");
    rig.SetActive(false);
    auto& simulator = rig.AddComponent<zk::CharacterControllerSimulator>();
    rig.SetActive(true);
    // Kept so that the end of the test can check that switching the rig off gives back this very
    // acceleration and not some default.
    const Vector3 acceleration = m_Hero.locomotion->MotorAcceleration();
    simulator.Attach(engine::Ref<GameObject>(m_Hero.object));
    EXPECT_EQ(m_Hero.locomotion->MotorAcceleration(), (Vector3{0, 0, 0}));
    // This input stays at 1 to the end of the test. It moves nothing while the rig holds the
    // acceleration at zero, and it carries the character forward once the rig is off.
    engine::InputSystem::Get().SetActionValue(2, 1);  // full forward
    const float z0 = m_Hero.object->GetTransform().Position().z;
    Frames(30);
    EXPECT_NEAR(m_Hero.object->GetTransform().Position().z, z0, 0.01f);
    simulator.Aim();
    Frames(2);
    EXPECT_TRUE(Aiming());
    // Use and Unuse come in the same frame, and the tap must still give one shot.
    simulator.Use();
    simulator.Unuse();
    Frames(5);
    EXPECT_EQ(m_Shots, 1);
    simulator.StopAll();
    EXPECT_FALSE(Aiming());
    rig.SetActive(false);
    EXPECT_EQ(m_Hero.locomotion->MotorAcceleration(), acceleration);
    Frames(30);
    EXPECT_GT(m_Hero.object->GetTransform().Position().z, z0 + 0.1f);

    // Without a character each operation says so and does nothing.
    GameObject& loose = GameObject::Create("Loose");
    auto& alone = loose.AddComponent<zk::CharacterControllerSimulator>();
    alone.Jump();
    alone.StopAll();
    EXPECT_TRUE(Logged("Error"));
}

// The press lands on the front area, so the pad can only know of it through the forwarder. The
// finger then travels 100 pixels right in ten steps, which turns the camera in x and leaves y
// alone.
TEST_F(LookAndMoveTest, AFreeCameraTurnsWithTheDragsOfItsPadAndAForwarderHandsThePadItsFinger) {
    LoadScene("Pad", [](engine::Scene& scene) {
        scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
        GameObject& canvas = scene.CreateGameObject("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        GameObject& pad = GameObject::Create("Pad", &canvas);
        pad.AddComponent<engine::RectTransform>().SetSizeDelta({400, 400});
        pad.AddComponent<engine::Image>();
        pad.AddComponent<zk::TouchPad>();
        // A second area in front that hands its fingers to the pad.
        GameObject& front = GameObject::Create("Front", &canvas);
        front.AddComponent<engine::RectTransform>().SetSizeDelta({100, 100});
        front.AddComponent<engine::Image>();
        front.AddComponent<zk::PassOnPointerEvent>().target = &pad;
        scene.CreateGameObject("Camera").AddComponent<zk::CamaraMove>();
    });
    Frames(1);
    zk::TouchPad* pad = zk::TouchPad::instance.Get();
    ASSERT_NE(pad, nullptr);
    auto* camera = GameObject::Find("Camera")->GetComponent<zk::CamaraMove>();
    const Vector2 centre{960, 540};  // the front area's, which lies over the pad
    ASSERT_TRUE(engine::InputSystem::Get().TouchDown(0, centre).Ok());
    Frames(2);
    EXPECT_TRUE(pad->IsPress);
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(engine::InputSystem::Get().TouchMove(0, {centre.x + 10.0f * static_cast<float>(i), centre.y}).Ok());
        Frames(1);
    }
    EXPECT_GT(camera->x, 0);
    EXPECT_FLOAT_EQ(camera->y, 0);
    Up();
    Frames(2);
    EXPECT_FALSE(pad->IsPress);
    // With the finger up the pad's vector is zero, so the angle must not drift over the next ten
    // frames.
    const float yaw = camera->x;
    Frames(10);
    EXPECT_FLOAT_EQ(camera->x, yaw);
    EXPECT_EQ(pad->GetVector(), (Vector3{0, 0, 0}));
}

}  // namespace
}  // namespace controlstest
