// The camera controller and its handler: attaching a character (its two events and every HUD monitor), the
// third-person view, look input, zoom, the volume animator, destroyed characters.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "CameraTestSupport.hpp"
#include "engine/input/Input.hpp"
#include "engine/media/Animator.hpp"

using namespace cameratest;

namespace {

// The tests start from the scene that CameraFixture builds, change the controller, its view or its
// handler, and read back the camera's transform, the angles and the events raised. CameraAttach
// adds a journal that monitors and event listeners write to together, so the order among them can
// be compared as one list. Attaching a character and starting or stopping a zoom on the controller
// show at once, whereas following, look input and the zoom button need Frames to run.
constexpr float kTolerance = 1e-4f;

// Compares each axis on its own with an absolute tolerance, which allows for rounding in the
// rotations and lets a failure name the axis.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// A character's player input as the camera handler sees it.
class LookInput : public Behaviour, public ICameraLookInput {
public:
    // Not cleared after it is read, so the same turn is applied again in every frame the handler
    // runs.
    Vector2 look;
    Vector2 CameraLookVector() override { return look; }
};

class CameraAttach : public CameraFixture {
protected:
    // Writes the camera's and the characters' attach events into the journal.
    void Listen(GameObject& character) {
        // The name is copied into the listener, so it needs no access to the character when the
        // event arrives. A null controller means a detach and is written as "none".
        kit::Listen(&character, events::OnCharacterAttachCamera, [this, name = character.Name()](CameraController* c) {
            journal.push_back(name + " heard " + (c ? c->GetGameObject().Name() : "none"));
        });
    }
    void ListenToCamera() {
        kit::Listen(cameraObject, events::OnCameraAttachCharacter,
                    [this](GameObject* c) { journal.push_back("camera heard " + (c ? c->Name() : "none")); });
    }
    std::vector<std::string> journal;
};

}  // namespace

using KitCamera = CameraFixture;

TEST_F(CameraAttach, AttachRaisesBothEventsInOrderAndReachesEveryMonitorOldAndNew) {
    RecordingMonitor& early = Monitor("Early");
    // Only this monitor writes to the journal; the late one keeps just its own list, so the
    // journals below have no "Late:" entries.
    early.journal = &journal;
    ListenToCamera();
    GameObject& hero = Character("Hero");
    GameObject& rival = Character("Rival");
    Listen(hero);
    Listen(rival);
    Frames(1);
    EXPECT_TRUE(early.attaches.empty());  // the camera follows nobody yet

    controller->SetCharacter(hero);
    // The order is fixed: monitors first, then the camera's event, then the character's own. A
    // listener on either event can count on the monitors being attached already.
    EXPECT_EQ(journal, (std::vector<std::string>{"Early:Hero", "camera heard Hero", "Hero heard Main Camera"}));
    EXPECT_EQ(early.Character(), &hero);

    RecordingMonitor& late = Monitor("Late");  // made after the attach: takes the camera's character at creation
    // The attach happens while the component is being created, before a test could set a journal,
    // so it is checked in the monitor's own list.
    EXPECT_EQ(late.attaches, (std::vector<std::string>{"Hero"}));
    EXPECT_EQ(late.GetCameraController(), controller);

    journal.clear();
    controller->SetCharacter(rival);
    // The former character is told first, before a monitor or the camera hears of the new one.
    EXPECT_EQ(journal, (std::vector<std::string>{"Hero heard none", "Early:Rival", "camera heard Rival",
                                                 "Rival heard Main Camera"}));
    EXPECT_EQ(late.attaches, (std::vector<std::string>{"Hero", "Rival"}));

    journal.clear();
    controller->SetCharacter(rival);  // already followed: nothing
    EXPECT_TRUE(journal.empty());

    controller->SetCharacter(nullptr);
    // Three entries instead of four, since there is no new character to tell.
    EXPECT_EQ(journal, (std::vector<std::string>{"Rival heard none", "Early:none", "camera heard none"}));
    EXPECT_EQ(late.attaches.back(), "none");
    EXPECT_EQ(controller->Character(), nullptr);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CameraAttach, ADestroyedMonitorIsNoLongerCalled) {
    RecordingMonitor& gone = Monitor("Gone");
    gone.journal = &journal;
    Monitor("Stays").journal = &journal;
    Destroy(&gone.GetGameObject());
    // Destroying takes effect at the end of a frame, so one has to pass before the monitor is
    // really gone.
    Frames(1);
    controller->SetCharacter(Character("Hero"));
    // The journal belongs to the fixture and outlives the monitor, so a stray call would show here
    // as "Gone:Hero".
    EXPECT_EQ(journal, (std::vector<std::string>{"Stays:Hero"}));
}

TEST_F(CameraAttach, CharactersBeingOrAlreadyDestroyedLeaveTheCameraAndItsMonitorsWithNone) {
    RecordingMonitor& monitor = Monitor("Health bar");
    GameObject& hero = Character("Hero");
    GameObject& doomed = Character("Doomed");
    controller->SetCharacter(hero);

    Destroy(&doomed);
    controller->SetCharacter(doomed);  // still there until the frame ends, but on its way out
    EXPECT_TRUE(Logged("camera controller of Main Camera: character Doomed is being destroyed"));
    // The refused call also lets go of Hero, who was followed until then; the monitor hears a
    // single "none".
    EXPECT_EQ(controller->Character(), nullptr);
    EXPECT_EQ(monitor.attaches, (std::vector<std::string>{"Hero", "none"}));

    // Hero is still alive and was merely detached, so he can be attached again.
    controller->SetCharacter(hero);
    Destroy(&hero);
    Frames(2);  // gone at the end of the first frame; the camera notices in the next late update
    EXPECT_TRUE(Logged("camera controller of Main Camera: character Hero was destroyed; detached"));
    EXPECT_EQ(monitor.attaches.back(), "none");
    // The monitor must report null here rather than keep pointing at the destroyed object.
    EXPECT_EQ(monitor.Character(), nullptr);

    GameObject& next = Character("Next");  // and it goes on
    controller->SetCharacter(next);
    EXPECT_EQ(monitor.attaches.back(), "Next");
}

TEST_F(KitCamera, TheCameraFollowsTheCharacterThroughItsThirdPersonView) {
    // Placed away from the origin so that the offsets show as sums: x is 10 + 0.4 = 10.4 and z is
    // 5 - 2.5 = 2.5.
    GameObject& hero = Character("Hero", {10, 0, 5});
    controller->SetCharacter(hero);
    // This view belongs to the controller and not to the character: the settings made through it
    // still hold when Rival is followed further down.
    ThirdPersonView& view = controller->CurrentThirdPersonView();
    Frames(1);
    // anchor (0, 1.8, 0) above the character, the camera 0.4 right and 2.5 behind it, looking along +z.
    ExpectNear(cameraObject->GetTransform().Position(), {10.4f, 1.8f, 2.5f});
    ExpectNear(cameraObject->GetTransform().Rotation() * Vector3::Forward(), {0, 0, 1});
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 60);

    hero.GetTransform().SetPosition({0, 0, 0});
    ASSERT_TRUE(view.SetFieldOfView(80));
    ASSERT_TRUE(view.SetLookOffset({0, 0, -4}));
    Frames(1);
    // The height is still the anchor's 1.8; the look offset moved the camera only in x and z.
    ExpectNear(cameraObject->GetTransform().Position(), {0, 1.8f, -4});
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 80);

    // Looking down from above and behind.
    ASSERT_TRUE(view.SetForwardAxis({0, -1.25f, 1}));
    ASSERT_TRUE(view.SetAnchorOffset({0, 1.8f, -1.5f}));
    Frames(1);
    Vector3 looking = cameraObject->GetTransform().Rotation() * Vector3::Forward();
    // The axis needs no unit length: {0, -1.25, 1} is about 1.6 long and is normalized before use.
    ExpectNear(looking, Vector3{0, -1.25f, 1}.Normalized());
    // The look offset of -4 is measured along the looking direction and not along world z, which
    // puts the camera at about (0, 4.92, -4.00).
    ExpectNear(cameraObject->GetTransform().Position(), Vector3{0, 1.8f, -1.5f} - looking * 4);

    // A turned character is followed from behind its own heading; a disabled controller leaves the camera be.
    GameObject& rival = Character("Rival", {0, 0, 0});
    // A turn of 90 degrees makes the heading +x, so 4 behind the character is x = -4.
    rival.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    ASSERT_TRUE(view.SetForwardAxis({0, 0, 1}));
    ASSERT_TRUE(view.SetAnchorOffset({0, 0, 0}));
    controller->SetCharacter(rival);
    Frames(1);
    ExpectNear(cameraObject->GetTransform().Position(), {-4, 0, 0});
    controller->SetEnabled(false);
    rival.GetTransform().SetPosition({50, 0, 0});
    // If the camera still followed, it would now be at x = 46.
    Frames(1);
    ExpectNear(cameraObject->GetTransform().Position(), {-4, 0, 0});
}

TEST_F(KitCamera, BadViewValuesAreRefusedWithTheCamerasName) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ThirdPersonView& view = controller->CurrentThirdPersonView();
    EXPECT_FALSE(view.SetFieldOfView(nan));
    // A finite value, refused because the range ends below 180: the tangent of half that angle has
    // no finite value.
    EXPECT_FALSE(view.SetFieldOfView(180));
    EXPECT_FALSE(view.SetLookOffset({nan, 0, 0}));
    EXPECT_FALSE(view.SetAnchorOffset({0, nan, 0}));
    // A zero vector has no direction to look along.
    EXPECT_FALSE(view.SetForwardAxis({0, 0, 0}));
    controller->Rotate(nan, 0);
    // Five setters and one Rotate, each with a line of its own.
    EXPECT_EQ(Errors().size(), 6u);
    EXPECT_TRUE(Logged("third-person view of Main Camera"));
    EXPECT_FLOAT_EQ(view.FieldOfView(), 60);
    EXPECT_EQ(view.ForwardAxis(), (Vector3{0, 0, 1}));
    EXPECT_FLOAT_EQ(controller->Yaw(), 0);
}

TEST_F(KitCamera, TheHandlerTurnsTheCameraByTheCharactersLookInputWithinThePitchLimits) {
    GameObject& hero = Character("Hero");
    auto& look = hero.AddComponent<LookInput>();
    look.look = {30, 25};
    controller->SetCharacter(hero);
    Frames(1);
    EXPECT_FLOAT_EQ(controller->Yaw(), 30);
    EXPECT_FLOAT_EQ(controller->Pitch(), 25);
    Frames(3);
    // Four frames in all: yaw is 4 * 30 = 120, while pitch would be 4 * 25 = 100 without the limit
    // of 70.
    EXPECT_FLOAT_EQ(controller->Yaw(), 120);
    EXPECT_FLOAT_EQ(controller->Pitch(), 70);  // held at the limit
    // The look input still reports {30, 25}, so an unchanged yaw shows that the handler is what
    // applies it.
    handler->SetEnabled(false);
    Frames(1);
    EXPECT_FLOAT_EQ(controller->Yaw(), 120);

    GameObject& still = Character("Still");  // no look input: the camera does not turn
    controller->SetCharacter(still);
    handler->SetEnabled(true);
    Frames(2);
    // Down from 120: attaching another character drops the turn made for the last one, and without
    // look input it stays at 0.
    EXPECT_FLOAT_EQ(controller->Yaw(), 0);
}

TEST_F(KitCamera, ZoomStartsOnlyWhenAllowedAndEveryEndIsHeard) {
    std::vector<bool> zooms;
    kit::Listen(cameraObject, events::OnStartCameraZoom, [&](bool z) { zooms.push_back(z); });

    EXPECT_TRUE(controller->TryStartZoom());
    EXPECT_FALSE(controller->TryStartZoom());  // zooming already
    controller->StopZoom();
    controller->StopZoom();  // not zooming: nothing
    // The refused start and the second stop raise no event, so a listener gets starts and ends in
    // pairs.
    EXPECT_EQ(zooms, (std::vector<bool>{true, false}));

    // Forbidding ends a zoom and refuses the next; disabling the controller ends one too.
    ASSERT_TRUE(controller->TryStartZoom());
    controller->SetCanZoom(false);
    EXPECT_FALSE(controller->IsZooming());
    EXPECT_FALSE(controller->TryStartZoom());
    controller->SetCanZoom(true);
    ASSERT_TRUE(controller->TryStartZoom());
    controller->SetEnabled(false);
    EXPECT_FALSE(controller->TryStartZoom());
    // Three starts, each with its end, whether the zoom ended by StopZoom, by the ban or by
    // disabling the controller.
    EXPECT_EQ(zooms, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(KitCamera, TheHandlersZoomButtonZoomsWhileHeld) {
    std::vector<bool> zooms;
    kit::Listen(cameraObject, events::OnStartCameraZoom, [&](bool z) { zooms.push_back(z); });
    InputSystem& input = InputSystem::Get();
    // The action has to be defined before it can be pressed by name.
    ASSERT_TRUE(input.DefineAction(40, "Aim").Ok());
    handler->m_ZoomInputName = "Aim";

    ASSERT_TRUE(input.PressAction("Aim").Ok());
    Frames(3);
    // Holding the button over three frames gives one start and not one per frame.
    EXPECT_EQ(zooms, (std::vector<bool>{true}));
    ASSERT_TRUE(input.ReleaseAction("Aim").Ok());
    Frames(1);
    EXPECT_EQ(zooms, (std::vector<bool>{true, false}));

    // Held while the handler is switched off: the zoom ends with it.
    ASSERT_TRUE(input.PressAction("Aim").Ok());
    Frames(1);
    handler->SetEnabled(false);
    // Checked before another frame runs: switching the handler off ends the zoom at once. The
    // button is still down, so the frame after this also shows that the zoom does not restart.
    EXPECT_EQ(zooms, (std::vector<bool>{true, false, true, false}));
    Frames(1);
    EXPECT_FALSE(controller->IsZooming());
}

TEST_F(KitCamera, TheVolumeAnimatorStartsWithBlindAndVignetteOff) {
    GameObject& volume = GameObject::Create("Volume");
    auto& animator = volume.AddComponent<Animator>();
    controller->SetVolumeAnimator(animator);
    // The test defines no parameters on this new animator, so they must come from
    // SetVolumeAnimator.
    EXPECT_TRUE(animator.HasParameter(CameraController::kBlindParameter));
    EXPECT_FALSE(animator.GetBool(CameraController::kVignetteParameter));
    controller->VolumeAnimator()->SetBool(CameraController::kBlindParameter, true);
    // Reads by the literal name, which ties the constant to "blind" and shows that the controller
    // hands back this same animator.
    EXPECT_TRUE(animator.GetBool("blind"));
    EXPECT_TRUE(Errors().empty());
}
