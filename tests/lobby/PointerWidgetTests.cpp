// Lobby components driven by fingers and keys through the real input system and event system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Navigation.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "lobby/shell/PointerWidgets.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::KeyCode;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

// Input enters through the input system and each helper then steps a frame, so the event system
// handles one step before the next arrives. The tests share one event system, one canvas and one
// finger, number 0.
class PointerWidgetTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
        engine::Screen::SetResolution(1920, 1080);
        events = &GameObject::Create("EventSystem").AddComponent<engine::EventSystem>();
        canvas = &GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<engine::Canvas>();
    }

    // A hit target whose lower left corner stands at the given screen point.
    RectTransform& Target(const std::string& name, Vector2 corner, Vector2 size) {
        // Anchors and pivot all lie at the lower left, so the anchored position is directly the
        // offset of the target's lower left corner from that of the canvas.
        auto& rect = GameObject::Create(name, canvas).AddComponent<RectTransform>();
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(corner);
        rect.GetGameObject().AddComponent<engine::Image>();
        return rect;
    }

    // Presses the finger when `down` is true and moves it otherwise. Each call takes its own
    // frame, so two moves arrive as two separate steps of a drag.
    void Touch(bool down, Vector2 at) {
        auto& input = engine::InputSystem::Get();
        ASSERT_TRUE((down ? input.TouchDown(0, at) : input.TouchMove(0, at)).Ok());
        Frames(1);
    }
    void Lift() {
        ASSERT_TRUE(engine::InputSystem::Get().TouchUp(0).Ok());
        Frames(1);
    }
    // The keys all go down within one frame, so a modifier in the list is held in the frame in
    // which Tab is seen. They are released in the next frame, so the following call counts as a
    // new press.
    void Press(std::vector<KeyCode> keys) {
        for (KeyCode key : keys) ASSERT_TRUE(engine::InputSystem::Get().KeyDown(key).Ok());
        Frames(1);
        for (KeyCode key : keys) ASSERT_TRUE(engine::InputSystem::Get().KeyUp(key).Ok());
        Frames(1);
    }

    engine::EventSystem* events = nullptr;
    GameObject* canvas = nullptr;
};

// The control is its own handle here. The expected widths follow the horizontal steps, starting
// from 100.
TEST_F(PointerWidgetTest, DraggingTheHandleResizesTheControlByThePointersMovementAsASquare) {
    RectTransform& control = Target("Control", {100, 100}, {100, 100});
    auto& resize = control.GetGameObject().AddComponent<zk::DragAndDropResizeUI>();
    resize.toResize = &control.GetGameObject();
    Frames(1);

    Touch(true, {150, 150});
    Touch(false, {170, 150});  // the drag begins here
    // From 170 to 190 is +20, so the side becomes 120. The finger also rises by 10, but the height
    // follows the width and is 120 as well, not 110.
    Touch(false, {190, 160});
    EXPECT_FLOAT_EQ(control.Size().x, 120) << "the first step adds only the movement since the drag began";
    EXPECT_FLOAT_EQ(control.Size().y, 120);
    // From 190 to 130 is -60, so 120 shrinks to 60.
    Touch(false, {130, 160});
    EXPECT_FLOAT_EQ(control.Size().x, 60);
    // From 130 to 0 is -130, which would take the side to -70; it stops at 1.
    Touch(false, {0, 160});
    EXPECT_FLOAT_EQ(control.Size().x, 1) << "never below one pixel";
    EXPECT_FLOAT_EQ(control.Size().y, 1);
    Lift();
}

// The model is pitched so that its own up axis and the world's differ. A turn about the world's up
// would swing the model's up vector, while a turn about its own leaves it in place, and that is
// what the first three comparisons check.
TEST_F(PointerWidgetTest, DraggingAcrossTheDisplayModelTurnsItAboutItsOwnUpAxisWhileAllowed) {
    GameObject& model = GameObject::Create("Model");
    model.GetTransform().SetLocalEulerAngles({90, 0, 0});  // lying on its back: its up is the world's forward
    auto& rotate = model.AddComponent<zk::RotateHeroe>();
    const Vector3 upBefore = model.GetTransform().Up();
    engine::PointerEventData data;
    data.delta = {2, 7};
    // The drag handler is called directly with a prepared movement, so no touch and no hit test
    // take part.
    engine::ExecuteEvents::Execute(&model, data, &engine::IDragHandler::OnDrag);

    // Only the horizontal 2 of the movement enters the expected angle; the vertical 7 is left out
    // on purpose.
    const float degrees = 2 * 15 * zk::RotateHeroe::kDegreesPerUnit;  // about -52 degrees
    const Vector3 up = model.GetTransform().Up();
    EXPECT_NEAR(up.x, upBefore.x, 1e-4f);
    EXPECT_NEAR(up.y, upBefore.y, 1e-4f);
    EXPECT_NEAR(up.z, upBefore.z, 1e-4f);
    // A second object gets the same pitch and the expected turn in its own space. Comparing
    // forward vectors avoids Euler angles, which can describe one orientation in several ways.
    GameObject& reference = GameObject::Create("Reference");
    reference.GetTransform().SetLocalEulerAngles({90, 0, 0});
    reference.GetTransform().Rotate(Vector3::Up(), degrees, engine::Space::Self);
    const Vector3 forward = model.GetTransform().Forward();
    const Vector3 expected = reference.GetTransform().Forward();
    EXPECT_NEAR(forward.x, expected.x, 1e-4f);
    EXPECT_NEAR(forward.z, expected.z, 1e-4f);
    // Forward starts with no x part. After a turn of about 52 degrees its x is about 0.79 in size,
    // while the vertical 7 alone would give roughly 183 degrees and an x close to 0.
    EXPECT_GT(std::abs(forward.x), 0.5f) << "the vertical movement plays no part; the horizontal one turns it";

    rotate.m_CanRotate = false;
    // The same movement is sent again with turning switched off, so forward must still match the
    // single turn from before.
    engine::ExecuteEvents::Execute(&model, data, &engine::IDragHandler::OnDrag);
    EXPECT_NEAR(model.GetTransform().Forward().x, expected.x, 1e-4f);
}

TEST_F(PointerWidgetTest, TabMovesBetweenInputsBothWaysAndAPressedInputBecomesTheCurrentOne) {
    std::vector<zk::InputNavigable*> inputs;
    auto& navigator = GameObject::Create("Form").AddComponent<zk::InputNavigator>();
    for (int i = 0; i < 3; ++i) {
        // The fields are 50 high with their lower edges at 100, 200 and 300, so they do not
        // overlap and a touch hits one field at most.
        RectTransform& rect = Target("Input" + std::to_string(i), {100, 100.0f + 100.0f * i}, {300, 50});
        auto& field = rect.GetGameObject().AddComponent<engine::InputField>();
        auto& navigable = rect.GetGameObject().AddComponent<zk::InputNavigable>();
        navigable.m_Input = &field;
        inputs.push_back(&navigable);
        // The order in this list is the order in which Tab visits the inputs.
        navigator.m_Inputs.emplace_back(&navigable);
    }
    // Puts the widgets' own marks and the event system's selection into one string, such as ".*.
    // Input1", so that each comparison also shows whether the two agree.
    const auto current = [&] {
        std::string marks;
        for (auto* input : inputs) marks += input->IsSelected() ? '*' : '.';
        return marks + " " + (events->SelectedGameObject() ? events->SelectedGameObject()->Name() : "none");
    };
    // No key has been pressed yet: the navigator selects its first input when it starts.
    Frames(1);
    EXPECT_EQ(current(), "*.. Input0");

    Press({KeyCode::Tab});
    EXPECT_EQ(current(), ".*. Input1");
    Press({KeyCode::Tab});
    Press({KeyCode::Tab});
    EXPECT_EQ(current(), "*.. Input0") << "after the last comes the first";
    Press({KeyCode::LeftShift, KeyCode::Tab});
    EXPECT_EQ(current(), "..* Input2") << "Shift goes back; before the first comes the last";
    Press({KeyCode::RightShift, KeyCode::Tab});
    EXPECT_EQ(current(), ".*. Input1");

    // The point lies inside the first field, which spans 100 to 400 across and 100 to 150 up. The
    // current input was the second, so if the press did not move the index, the next Tab would go
    // to the third and not back to the second.
    Touch(true, {150, 120});  // on Input0
    Lift();
    EXPECT_EQ(current(), "*.. Input0");
    EXPECT_EQ(navigator.m_CurrentIndex, 0);
    Press({KeyCode::Tab});
    EXPECT_EQ(current(), ".*. Input1") << "navigation goes on from the pressed input";
}

TEST_F(PointerWidgetTest, ANavigableInputRefusesTheEndOfMediumCharacterAndTakesEveryOther) {
    GameObject& object = GameObject::Create("Input");
    auto& field = object.AddComponent<engine::InputField>();
    auto& navigable = object.AddComponent<zk::InputNavigable>();
    navigable.m_Input = &field;
    // The text is set before the first frame, when the check is not installed yet. Installing it
    // must therefore also clean the text the input already holds.
    field.SetText("before\x19");
    Frames(1);
    EXPECT_EQ(field.GetText(), "before") << "the check is installed on the input when the widget starts";
    // The literal is split because a hex escape takes in every hex digit that follows, and the b
    // would become part of it. The neighbours 0x18 and 0x1a, the tab and a two-byte UTF-8 letter
    // must all pass.
    field.SetText(
        "a\x19"
        "b\t\x18\x1a\xc3\xa9");
    EXPECT_EQ(field.GetText(), "ab\t\x18\x1a\xc3\xa9");
    EXPECT_EQ(navigable.Value(), field.GetText());
    // The validator answers with the null character to refuse a character and with the character
    // itself to take it.
    EXPECT_EQ(zk::InputNavigable::Validator("", 0, 0x19), U'\0');
    EXPECT_EQ(zk::InputNavigable::Validator("x", 1, U'\t'), U'\t');
}

// With an empty list there is no index to step to, so both the start and the Tab press must leave
// the navigator without a current input.
TEST_F(PointerWidgetTest, ANavigatorWithoutInputsDoesNothing) {
    auto& navigator = GameObject::Create("Form").AddComponent<zk::InputNavigator>();
    Frames(1);
    Press({KeyCode::Tab});
    EXPECT_FALSE(navigator.m_CurrentInput);
    EXPECT_EQ(events->SelectedGameObject(), nullptr);
}

TEST_F(PointerWidgetTest, NavigationRingsAndSelectionNeedAnEventSystem) {
    struct Case {
        std::size_t current, count;
        bool backwards;
        std::size_t next;
    };
    // The ring wraps at both ends: 2 of 3 goes on to 0, and 0 of 3 goes back to 2. A ring of one
    // stays at 0 in both directions, and an empty ring gives 0 even for a current index of 4.
    for (const Case& c : {Case{0, 3, false, 1}, Case{2, 3, false, 0}, Case{0, 3, true, 2}, Case{1, 3, true, 0},
                          Case{0, 1, false, 0}, Case{0, 1, true, 0}, Case{4, 0, false, 0}}) {
        EXPECT_EQ(engine::Navigation::Step(c.current, c.count, c.backwards), c.next)
            << c.current << " of " << c.count << (c.backwards ? " backwards" : "");
    }
    // The object carries no widget, so selecting needs nothing more than an object and an active
    // event system.
    GameObject& field = GameObject::Create("Field");
    EXPECT_TRUE(engine::Navigation::Select(&field));
    EXPECT_TRUE(engine::Navigation::IsSelected(&field));
    // Switching off the event system's object is enough to make it count as absent, so the field
    // selected just before no longer reports as selected.
    events->GetGameObject().SetActive(false);
    EXPECT_FALSE(engine::Navigation::Select(nullptr)) << "no event system: nothing to select on";
    EXPECT_FALSE(engine::Navigation::IsSelected(&field));
}

TEST_F(PointerWidgetTest, TheSelectedColourLabelKeepsItsColourEveryFrame) {
    GameObject& label = GameObject::Create("Label");
    auto& text = label.AddComponent<engine::Text>("Blue");
    label.AddComponent<zk::SetSelectedColor>();
    Frames(1);
    // The colour is overwritten after the widget has started. That it is back one frame later
    // shows that it is set again on each frame and not just at the start.
    text.SetColor(engine::Color::White());
    Frames(1);
    const engine::Color color = text.GetColor();
    // The channels are compared as the plain numbers 74, 172 and 247 and not as fractions of 1,
    // while alpha is 0.5.
    EXPECT_FLOAT_EQ(color.r, 74.0f);
    EXPECT_FLOAT_EQ(color.g, 172.0f);
    EXPECT_FLOAT_EQ(color.b, 247.0f);
    EXPECT_FLOAT_EQ(color.a, 0.5f);
    EXPECT_FALSE(zk::SetSelectedColor::IsSelected());
}

}  // namespace
