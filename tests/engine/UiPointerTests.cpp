/*
 * Checks where UI rectangles end up and which objects then receive the touches that land on them.
 * The geometry tests set anchors, pivots and sizes and compare the results with positions worked
 * out by hand, on overlay and camera canvases. The pointer tests build on the same fixture:
 * touches go into the input system, a frame runs, and the event system turns them into handler
 * calls, button clicks or control values. Touches therefore show no effect until a frame has run.
 * The last tests drive the same path through text commands and through a handler that changes the
 * canvas in the middle of a frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/TouchControls.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextPresenter.hpp"
#include "engine/ui/Widgets.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::PointerEventData;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
namespace rtu = engine::RectTransformUtility;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Tolerance in canvas units or pixels. The camera tests pass wider ones, because their points go
// through a projection.
constexpr float kEps = 1e-3f;

// The type of the first argument selects between this and the Vector2 overload, which lets the
// expected value be a plain braced list.
void ExpectNear(Vector3 a, Vector3 b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectNear(Vector2 a, Vector2 b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

// Writes every pointer event it gets, tagged with its object's name.
class Recorder final : public engine::Behaviour,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IPointerClickHandler,
                       public engine::IPointerEnterHandler,
                       public engine::IPointerExitHandler,
                       public engine::IInitializePotentialDragHandler,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IEndDragHandler {
public:
    // Belongs to the test. Write uses it without a check, so it has to be set before the first
    // frame that delivers an event.
    std::vector<std::string>* log = nullptr;
    bool dragWithoutThreshold = false;

    void OnPointerDown(PointerEventData&) override { Write("down"); }
    void OnPointerUp(PointerEventData&) override { Write("up"); }
    void OnPointerClick(PointerEventData&) override { Write("click"); }
    void OnPointerEnter(PointerEventData&) override { Write("enter"); }
    void OnPointerExit(PointerEventData&) override { Write("exit"); }
    // Comes right after the press and before any drag begins, so clearing the flag here already
    // counts for the first movement of this press.
    void OnInitializePotentialDrag(PointerEventData& data) override {
        if (dragWithoutThreshold) data.useDragThreshold = false;
        Write("potential");
    }
    void OnBeginDrag(PointerEventData&) override { Write("begin"); }
    // Records the horizontal step since the last movement, cut to a whole number; vertical
    // movement does not show in the log.
    void OnDrag(PointerEventData& data) override { Write("drag " + std::to_string(static_cast<int>(data.delta.x))); }
    void OnEndDrag(PointerEventData&) override { Write("end"); }

private:
    void Write(const std::string& what) { log->push_back(GetGameObject().Name() + " " + what); }
};

class UiGeometryTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }

    // Creates an object with a RectTransform under parent, or at the root if parent is null. The
    // anchored position is set last, so the requested value holds whatever the earlier setters do
    // to the position.
    static RectTransform& Rectangle(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax,
                                    Vector2 pivot, Vector2 size, Vector2 anchored) {
        auto& rect = GameObject::Create(name, parent).AddComponent<RectTransform>();
        rect.SetAnchors(anchorMin, anchorMax);
        rect.SetPivot(pivot);
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(anchored);
        return rect;
    }
};

// The local position is the anchor point plus the anchored position, where the pivot picks the
// point between the two anchors. For the bottom strip that is x = -200 + 0.5 * 400 = 0 and y =
// -100 + 10 = -90. The size is the anchor span plus the size delta: 400 + 0 wide and 0 + 30 high.
TEST_F(UiGeometryTest, AnchorsPivotsAndSizesPlaceTheRectangleInItsParent) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, size, anchored;
        Vector3 local;  // the Transform's local position
        // Relative to the rectangle's own pivot, so its corner is minus pivot times size: pivot
        // (1, 1) and size 100 x 50 give (-100, -50).
        Rect rect;
    };
    // The parent is 400 x 200 with its pivot at its centre: its rect runs from (-200, -100) to (200, 100).
    const std::vector<Case> cases = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20}, {10, 20, 0}, {-50, -25, 100, 50}},
        {"top right corner", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-5, -5}, {195, 95, 0}, {-100, -50, 100, 50}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {0, 0, 0}, {-190, -80, 380, 160}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 10}, {0, -90, 0}, {-200, 0, 400, 30}},
    };
    auto& parent = Rectangle("Panel", nullptr, {}, {}, {0.5f, 0.5f}, {400, 200}, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& rect = Rectangle(c.name, &parent.GetGameObject(), c.anchorMin, c.anchorMax, c.pivot, c.size, c.anchored);
        ExpectNear(rect.GetTransform().LocalPosition(), c.local);
        EXPECT_EQ(rect.GetRect(), c.rect);
        ExpectNear(rect.AnchoredPosition(), c.anchored);
    }
}

TEST_F(UiGeometryTest, AStretchedChildFollowsItsParentAndKeepsItsAnchoredPosition) {
    auto& parent = Rectangle("Panel", nullptr, {}, {}, {0.5f, 0.5f}, {400, 200}, {});
    auto& fill = Rectangle("Fill", &parent.GetGameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0});
    auto& corner = Rectangle("Corner", &fill.GetGameObject(), {1, 1}, {1, 1}, {1, 1}, {10, 10}, {-2, -2});

    // Only the outer rectangle is resized, and no frame runs before the checks. Fill becomes 800 -
    // 20 by 400 - 20, so its top right corner is at (390, 190), and Corner sits at (-2, -2) from
    // there.
    parent.SetSizeDelta({800, 400});
    EXPECT_EQ(fill.Size(), (Vector2{780, 380}));
    ExpectNear(corner.AnchoredPosition(), {-2, -2});
    ExpectNear(corner.GetTransform().Position(), {388, 188, 0});

    // The local position is the truth: moving the Transform moves the rectangle.
    corner.GetTransform().SetLocalPosition({0, 0, 0});
    // The anchor point stays at (390, 190), so a local position of zero reads back as minus that.
    ExpectNear(corner.AnchoredPosition(), {-390, -190});

    // Offsets: the corners relative to the anchor corners.
    fill.SetOffsetMin({5, 6});
    fill.SetOffsetMax({-7, -8});
    // The lower left corner moves in by (5, 6) and the upper right by (7, 8), which takes 5 + 7
    // from the width and 6 + 8 from the height.
    EXPECT_EQ(fill.GetRect().Size(), (Vector2{800 - 12, 400 - 14}));
    ExpectNear(fill.OffsetMin(), {5, 6});
    ExpectNear(fill.OffsetMax(), {-7, -8});
    // The value is the final width, not a size delta: the result is 100 although the anchors span
    // 800.
    fill.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_FLOAT_EQ(fill.Size().x, 100);
}

TEST_F(UiGeometryTest, OverlayCanvasCornersAndPointsAreInScreenPixels) {
    engine::Screen::SetResolution(1920, 1080);
    GameObject& root = GameObject::Create("Canvas");
    auto& canvasRect = root.AddComponent<RectTransform>();
    auto& canvas = root.AddComponent<engine::Canvas>();
    auto& box = Rectangle("Box", &root, {0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 20});

    // The corners run from lower left to upper left, upper right and lower right. Other tests rely
    // on this order when they take index 2 as the upper right.
    auto corners = box.WorldCorners();
    ExpectNear(corners[0], {10, 20, 0});
    ExpectNear(corners[1], {10, 120, 0});
    ExpectNear(corners[2], {210, 120, 0});
    ExpectNear(corners[3], {210, 20, 0});

    Vector2 local;
    // An overlay canvas takes a null camera. Local points count from the pivot: the middle of the
    // screen is (0, 0) for the canvas, while for Box, with its pivot at its lower left corner (10,
    // 20), the point (110, 70) becomes (100, 50).
    ASSERT_TRUE(rtu::ScreenPointToLocalPointInRectangle(canvasRect, {960, 540}, nullptr, local));
    ExpectNear(local, {0, 0});
    ASSERT_TRUE(rtu::ScreenPointToLocalPointInRectangle(box, {110, 70}, nullptr, local));
    ExpectNear(local, {100, 50});
    EXPECT_TRUE(rtu::RectangleContainsScreenPoint(box, {11, 21}));
    EXPECT_FALSE(rtu::RectangleContainsScreenPoint(box, {9, 21}));
    ExpectNear(rtu::LocalPointToScreenPoint(box, {200, 100}, nullptr), {210, 120});

    // Twice the scale factor: half as many canvas units over the same screen.
    canvas.SetScaleFactor(2);
    EXPECT_EQ(canvasRect.Size(), (Vector2{960, 540}));
    // Box keeps its canvas units, so its upper right corner (210, 120) doubles on the screen.
    ExpectNear(box.WorldCorners()[2], {420, 240, 0});
    canvas.SetScaleFactor(0);
    canvas.SetPlaneDistance(-1);
    // The refused zero leaves the earlier factor in place, and the last check depends on it: 1280
    // / 2 = 640 and 720 / 2 = 360.
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2);
    EXPECT_EQ(Errors().size(), 2u) << "refused, with one line each";
    // A new screen size is followed after the frame.
    engine::Screen::SetResolution(1280, 720);
    Frames(1);
    EXPECT_EQ(canvasRect.Size(), (Vector2{640, 360}));
}

// The canvas hangs in front of the camera at the plane distance: the camera is at z = -10 and
// looks along +z, so a distance of 50 puts the canvas at z = 40.
TEST_F(UiGeometryTest, CameraCanvasPointsGoThroughTheCamera) {
    engine::Screen::SetResolution(1920, 1080);
    GameObject& eye = GameObject::Create("Eye");
    eye.GetTransform().SetPosition({0, 0, -10});
    auto& camera = eye.AddComponent<engine::Camera>();
    GameObject& root = GameObject::Create("Canvas");
    auto& canvasRect = root.AddComponent<RectTransform>();
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
    canvas.SetPlaneDistance(50);
    canvas.SetWorldCamera(&camera);
    EXPECT_EQ(canvas.EventCamera(), &camera);
    ExpectNear(root.GetTransform().Position(), {0, 0, 40});

    // The canvas fills the view: the screen's corners are its corners.
    Vector2 local;
    ASSERT_TRUE(rtu::ScreenPointToLocalPointInRectangle(canvasRect, {0, 0}, &camera, local));
    // Local points still count from the canvas centre, in units that match pixels here: (0, 0) -
    // (960, 540) for this corner, and (1440, 810) - (960, 540) = (480, 270) for the next point.
    ExpectNear(local, {-960, -540}, 0.05f);
    ASSERT_TRUE(rtu::ScreenPointToLocalPointInRectangle(canvasRect, {1440, 810}, &camera, local));
    ExpectNear(local, {480, 270}, 0.05f);
    // The way back: the upper right corner in world space has to project onto the upper right of
    // the screen.
    const Vector3 corner = canvasRect.WorldCorners()[2];
    ExpectNear(rtu::WorldToScreenPoint(&camera, corner), {1920, 1080}, 0.05f);
    EXPECT_NEAR(rtu::ScreenRect(canvasRect, &camera).width, 1920.0f, 0.1f);
}

// A whole HUD on an overlay canvas, driven by fingers through the input system.
class UiPointerTest : public UiGeometryTest {
protected:
    // The base set-up comes first because it empties the scene, which would otherwise take the
    // objects made here with it. The resolution fixes the pixel positions that the tests press.
    void SetUp() override {
        UiGeometryTest::SetUp();
        engine::Screen::SetResolution(1920, 1080);
        GameObject::Create("EventSystem").AddComponent<engine::EventSystem>();
        canvasObject = &GameObject::Create("Canvas");
        canvasObject->AddComponent<RectTransform>();
        canvasObject->AddComponent<engine::Canvas>();
        // Play covers 100..300 x 100..200 of the screen.
        play = &Rectangle("Play", canvasObject, {0, 0}, {0, 0}, {0, 0}, {200, 100}, {100, 100})
                    .GetGameObject()
                    .AddComponent<engine::Button>();
        play->OnClick().AddListener([this] { ++clicks; });
    }

    // Sends the touch and runs the one frame in which it is handled. A failed ASSERT in a helper
    // leaves only the helper, so the test itself would go on.
    void Down(Vector2 at, int finger = 0) {
        ASSERT_TRUE(engine::InputSystem::Get().TouchDown(finger, at).Ok());
        Frames(1);
    }
    void Move(Vector2 at, int finger = 0) {
        ASSERT_TRUE(engine::InputSystem::Get().TouchMove(finger, at).Ok());
        Frames(1);
    }
    void Up(int finger = 0) {
        ASSERT_TRUE(engine::InputSystem::Get().TouchUp(finger).Ok());
        Frames(1);
    }

    GameObject* canvasObject = nullptr;
    engine::Button* play = nullptr;
    // Never reset within a test, so the expected counts are running totals.
    int clicks = 0;
};

TEST_F(UiPointerTest, ATapOnAButtonClicksItAndATapBesideItDoesNot) {
    Down({150, 150});
    EXPECT_EQ(clicks, 0) << "a click needs the finger to lift";
    Up();
    EXPECT_EQ(clicks, 1);

    Down({350, 150});
    Up();
    // Pressed on the button but lifted at (600, 600): a click needs the press and the release on
    // the same object.
    Down({150, 150});
    Move({600, 600});
    Up();
    EXPECT_EQ(clicks, 1) << "released elsewhere: no click";

    // Lifting this finger would have made the count 2; the cancel ends the touch without a click.
    ASSERT_TRUE(engine::InputSystem::Get().TouchDown(0, {150, 150}).Ok());
    Frames(1);
    ASSERT_TRUE(engine::InputSystem::Get().TouchCancel(0).Ok());
    Frames(1);
    EXPECT_EQ(clicks, 1) << "a cancelled touch never clicks";
}

TEST_F(UiPointerTest, TheTopmostRaycastTargetBlocksWhatIsUnderIt) {
    // A cover drawn after the button (a later sibling) over its left half.
    auto& cover = Rectangle("Cover", canvasObject, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {100, 100})
                      .GetGameObject()
                      .AddComponent<engine::Image>();
    // The rows build on each other and have to run in this order. Each changes the cover left by
    // the row before, and clicks is the total so far. The third row makes the cover a raycast
    // target again, so that the group alone lets the touch through.
    struct Case {
        const char* name;
        std::function<void()> set;
        int clicks;
    };
    const std::vector<Case> cases = {
        {"the cover blocks", [] {}, 0},
        {"not a raycast target", [&] { cover.SetRaycastTarget(false); }, 1},
        {"a group that lets rays through",
         [&] {
             cover.SetRaycastTarget(true);
             cover.GetGameObject().AddComponent<engine::CanvasGroup>().SetBlocksRaycasts(false);
         },
         2},
        {"hidden", [&] { cover.GetGameObject().SetActive(false); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        Down({150, 150});
        Up();
        EXPECT_EQ(clicks, c.clicks);
    }
    // The right half was never covered.
    cover.GetGameObject().SetActive(true);
    // The cover ends at x = 200 and the button at x = 300, so this touch meets only the button.
    Down({250, 150});
    Up();
    EXPECT_EQ(clicks, 4);
}

TEST_F(UiPointerTest, AHigherSortOrderCanvasIsOnTop) {
    GameObject& popup = GameObject::Create("Popup");
    popup.AddComponent<RectTransform>();
    auto& popupCanvas = popup.AddComponent<engine::Canvas>();
    popupCanvas.SetSortOrder(5);
    // Stretched anchors with no size delta make the veil fill its canvas, so it lies over the
    // button. Its canvas order alone then decides: 5 puts it in front, and -1 behind.
    auto& veil = Rectangle("Veil", &popup, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).GetGameObject();
    veil.AddComponent<engine::Image>();
    Down({150, 150});
    Up();
    EXPECT_EQ(clicks, 0);
    // The raycast lists the topmost hit first.
    EXPECT_EQ(engine::EventSystem::RaycastAll({150, 150}).front().gameObject.Get(), &veil);

    popupCanvas.SetSortOrder(-1);
    Down({150, 150});
    Up();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointerTest, PressEnterDragAndReleaseReachTheHandlersInOrder) {
    std::vector<std::string> log;
    GameObject& pad = Rectangle("Pad", canvasObject, {0, 0}, {0, 0}, {0, 0}, {400, 400}, {1000, 100}).GetGameObject();
    pad.AddComponent<engine::Image>();
    // The handler sits on the parent of the hit image: the hierarchy takes it.
    GameObject& knob = Rectangle("Knob", &pad, {0, 0}, {0, 0}, {0, 0}, {50, 50}, {0, 0}).GetGameObject();
    knob.AddComponent<engine::Image>();
    pad.AddComponent<Recorder>().log = &log;

    Down({1010, 110});
    EXPECT_THAT(log, ElementsAre("Pad enter", "Pad down", "Pad potential"));
    log.clear();
    Move({1015, 110});
    EXPECT_TRUE(log.empty()) << "under the drag threshold";
    // The finger is now 30 pixels from where it was pressed, which is past the threshold. The drag
    // begins and reports in the same frame, with the step since the last movement: 1040 - 1015 =
    // 25.
    Move({1040, 110});
    EXPECT_THAT(log, ElementsAre("Pad begin", "Pad drag 25"));
    log.clear();
    Up();
    // A drag that ends over the object it started on still counts as a click, and the exit follows
    // because a lifted finger is over nothing.
    EXPECT_THAT(log, ElementsAre("Pad up", "Pad click", "Pad end", "Pad exit"));

    // Without the threshold, the first movement drags; leaving the pad sends exit, not click.
    log.clear();
    pad.GetComponent<Recorder>()->dragWithoutThreshold = true;
    Down({1100, 300});
    Move({1102, 300});
    // The pad ends at x = 1400, so the finger leaves it here. The exit comes before the drag step
    // of 1600 - 1102 = 498, and the drag stays with the pad although the finger is outside.
    Move({1600, 300});
    Up();
    EXPECT_THAT(log, ElementsAre("Pad enter", "Pad down", "Pad potential", "Pad begin", "Pad drag 2", "Pad exit",
                                 "Pad drag 498", "Pad up", "Pad end"));
}

// Submit calls the handler directly, with no touch and no frame. Its result tells whether anything
// took the event; the canvas object has no handler, hence false.
TEST_F(UiPointerTest, SubmitClicksTheFocusedButton) {
    EXPECT_TRUE(engine::ExecuteEvents::Submit(&play->GetGameObject()));
    EXPECT_EQ(clicks, 1);
    play->SetInteractable(false);
    engine::ExecuteEvents::Submit(&play->GetGameObject());
    EXPECT_EQ(clicks, 1) << "a button that is not interactable ignores submit";
    EXPECT_FALSE(engine::ExecuteEvents::Submit(canvasObject)) << "nothing there handles submit";
}

TEST_F(UiPointerTest, TouchControlsFollowTheFingers) {
    auto& input = engine::InputSystem::Get();
    // The numbers tie the controls to the actions: the touch button is built with 1 and the
    // joystick with 2 and 3, while the player reads the same actions by name.
    ASSERT_TRUE(input.DefineAction(1, "Fire").Ok());
    ASSERT_TRUE(input.DefineAction(2, "Horizontal", engine::InputActionType::Axis).Ok());
    ASSERT_TRUE(input.DefineAction(3, "Vertical", engine::InputActionType::Axis).Ok());
    GameObject& fire = Rectangle("Fire", canvasObject, {1, 0}, {1, 0}, {1, 0}, {200, 200}, {-50, 50}).GetGameObject();
    fire.AddComponent<engine::Image>();
    auto& fireButton = fire.AddComponent<engine::TouchButton>(1);
    GameObject& stickArea =
        Rectangle("Stick", canvasObject, {0, 0}, {0, 0}, {0.5f, 0.5f}, {200, 200}, {200, 500}).GetGameObject();
    stickArea.AddComponent<engine::Image>();
    auto& stick = stickArea.AddComponent<engine::TouchJoystick>(2, 3);
    auto* player = engine::Input::GetPlayer(0);

    // Fire covers x 1670..1870, y 50..250; two fingers at once, the stick's and the button's.
    Down({1700, 100}, 1);
    // The player's actions are read after one more frame, here and below; the joystick's own value
    // is read right after the touch.
    Frames(1);
    EXPECT_TRUE(player->GetButton("Fire"));
    Down({250, 500}, 0);
    // The joystick's centre is at (200, 500) and it is 200 wide, so 50 pixels to the right is half
    // of its reach of 100. The move to (200, 600) is then full deflection upwards.
    EXPECT_FLOAT_EQ(stick.RawValue().x, 0.5f);
    Move({200, 600}, 0);
    ExpectNear(stick.RawValue(), {0, 1});
    Frames(1);
    EXPECT_FLOAT_EQ(player->GetAxis("Vertical"), 1.0f);
    Up(0);
    EXPECT_FALSE(stick.IsTouched());

    // Finger 1 is still down at this point. The button has to release its action by itself,
    // without waiting for the finger to lift.
    fireButton.SetInteractable(false);
    Frames(1);
    EXPECT_FALSE(player->GetButton("Fire")) << "turned off under the finger: let go";
    Up(1);
    Down({1700, 100}, 1);
    Frames(1);
    EXPECT_FALSE(player->GetButton("Fire")) << "not interactable: takes no finger";
}

TEST_F(UiPointerTest, ThePresentersTouchCommandsClickThroughThePointerEvents) {
    std::ostringstream out;
    std::ostringstream err;
    engine::TextPresenter presenter(out, err);
    // The first pair lands on the button and the second on empty screen, so exactly one click is
    // expected and no error.
    for (const char* line : {"touch down 120 180", "touch up", "touch down 900 900", "touch up"})
        presenter.AddLine(line);
    presenter.EndInput();
    // The limit of 20 frames turns a presenter that never finishes into a failed test instead of
    // an endless loop.
    for (int i = 0; i < 20 && !presenter.Finished(); ++i) {
        Frames(1);
        presenter.OnFrame();
    }
    ASSERT_TRUE(presenter.Finished());
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(clicks, 1);
    EXPECT_THAT(out.str(), HasSubstr("> touch up"));
}

TEST_F(UiPointerTest, ThePresentersTouchGoesToTheCentreOfAControlByItsPath) {
    std::ostringstream out;
    std::ostringstream err;
    engine::TextPresenter presenter(out, err);
    // The first path resolves to the button's centre, (200, 150), and the number after it is the
    // finger. The unknown path is reported on the error stream, and the presenter still gets to
    // the end.
    for (const char* line : {"touch down Canvas/Play 2", "touch up 2", "touch down Canvas/Nothing", "touch up"})
        presenter.AddLine(line);
    presenter.EndInput();
    for (int i = 0; i < 20 && !presenter.Finished(); ++i) {
        Frames(1);
        presenter.OnFrame();
    }
    ASSERT_TRUE(presenter.Finished());
    EXPECT_EQ(clicks, 1);
    EXPECT_THAT(err.str(), HasSubstr("error: touch down Canvas/Nothing: no on-screen object at 'Canvas/Nothing'"));
}

// Turns a canvas off when a finger presses its object.
class CanvasOffOnPress final : public engine::Behaviour, public engine::IPointerDownHandler {
public:
    engine::Ref<engine::Canvas> canvas;
    void OnPointerDown(engine::PointerEventData& /*data*/) override {
        if (canvas) canvas->SetEnabled(false);
    }
};

TEST_F(UiPointerTest, ACanvasAHandlerTurnsOffTakesNoMoreFingersInThatFrame) {
    play->GetGameObject().AddComponent<CanvasOffOnPress>().canvas = canvasObject->GetComponent<engine::Canvas>();
    // Both touches go in before a single frame, so they are handled together; the Down helper
    // would give each a frame of its own. Both points lie on the button, and finger 0 turns the
    // canvas off before finger 1 has its turn.
    ASSERT_TRUE(engine::InputSystem::Get().TouchDown(0, {150, 150}).Ok());
    ASSERT_TRUE(engine::InputSystem::Get().TouchDown(1, {160, 150}).Ok());
    Frames(1);
    const engine::EventSystem* events = engine::EventSystem::Current();
    ASSERT_NE(events->Pointer(0), nullptr);
    EXPECT_EQ(events->Pointer(0)->PointerPress(), &play->GetGameObject());
    // The second finger is still tracked; it just has nothing pressed.
    ASSERT_NE(events->Pointer(1), nullptr);
    EXPECT_EQ(events->Pointer(1)->PointerPress(), nullptr);
}

}  // namespace
