/*
 * Tests of the engine's UI widgets, driven both by their setters and by InputDriver, which looks a
 * widget up by its slash-separated path and acts on it as a player would. UiTest loads a small
 * scene, the tests hang widgets under its canvas, and listeners made by Note gather value notices
 * in order. Most checks therefore compare the UiStatus a driver call returns, the widget's state
 * afterwards and the exact sequence of notices. The driver refuses a value out of range, while a
 * widget's own setter clamps it, and the two are tested apart. Lookups, selection and clicks
 * depend on which objects are active, so the order of the steps inside a test matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/InputDriver.hpp"
#include "engine/ui/Widgets.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::Button;
using engine::Canvas;
using engine::CanvasGroup;
using engine::Dropdown;
using engine::DropdownOption;
using engine::EventSystem;
using engine::GameObject;
using engine::Image;
using engine::InputDriver;
using engine::InputField;
using engine::LoadSceneMode;
using engine::Scene;
using engine::ScrollRect;
using engine::Slider;
using engine::Toggle;
using engine::ToggleGroup;
using engine::UiStatus;
using engine::WidgetKind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Label = engine::Text;

// A target for persistent calls.
class Counter : public engine::Behaviour {
public:
    void Hit() { ++hits; }
    // Public so that tests can read how often the persistent call ran.
    int hits = 0;
};

// A scene "Ui" with an EventSystem and a root "Canvas"; everything else is made by the tests.
class UiTest : public testsupport::EngineFixture {
protected:
    // The base SetUp runs first because LoadScene comes from the fixture. The order of creation is
    // part of the contract: the EventSystem becomes root 0 and the canvas root 1, and both
    // CanvasObject and the NoEventSystem case rely on those positions.
    void SetUp() override {
        EngineFixture::SetUp();
        m_Scene = &LoadScene("Ui", [](Scene& scene) {
            scene.CreateGameObject("EventSystem").AddComponent<EventSystem>();
            scene.CreateGameObject("Canvas").AddComponent<Canvas>();
        });
    }

    Scene& UiScene() { return *m_Scene; }
    // Looks the canvas up by position, so it holds only while the canvas stays the second root of
    // the "Ui" scene. Roots that a test adds come after it and do no harm.
    GameObject& CanvasObject() { return *m_Scene->RootObjects()[1]; }
    // A child of parent (the canvas by default).
    GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
        return GameObject::Create(name, parent ? parent : &CanvasObject());
    }
    // T cannot be deduced and must be named. Arguments for the component come after the parent, so
    // a test that passes any has to spell out nullptr to get the canvas, as in Add<Label>("Title",
    // nullptr, "x").
    template <typename T, typename... A>
    T& Add(const std::string& name, GameObject* parent = nullptr, A&&... args) {
        return Make(name, parent).AddComponent<T>(std::forward<A>(args)...);
    }

    std::vector<std::string> VisiblePaths() {
        std::vector<std::string> out;
        for (const auto& info : InputDriver::VisibleWidgets()) out.push_back(info.path);
        return out;
    }

    // Records notices as "name:value".
    std::vector<std::string> notices;
    // The returned generic lambda fits listeners of bool, int, float and string alike. It holds
    // its own copy of name but only a pointer to the fixture, so it must not be called after the
    // test ends. Bools come out as words and floats in stream format, so 10.0f gives "volume:10".
    auto Note(const std::string& name) {
        return [this, name](const auto& value) {
            std::ostringstream s;
            s << name << ':' << std::boolalpha << value;
            notices.push_back(s.str());
        };
    }

private:
    // Set once in SetUp. A test that loads another scene in place of this one must not use
    // UiScene, CanvasObject, Make or Add afterwards.
    Scene* m_Scene = nullptr;
};

// ---- Button clicks ----

TEST_F(UiTest, ClickRunsPersistentCallsThenListenersInOrder) {
    auto& button = Add<Button>("Play");
    auto& counter = Make("Target").AddComponent<Counter>();
    std::vector<std::string> calls;
    button.OnClick().AddListener([&calls] { calls.push_back("listener 1"); });
    // Added after listener 1 yet expected to run before it: persistent calls go first whatever the
    // order of registration. This form calls a member function on the referenced target, the next
    // one runs a plain callable tied to a target.
    button.OnClick().AddPersistent(engine::Ref<Counter>(&counter), &Counter::Hit);
    button.OnClick().AddPersistent(engine::Ref<engine::Object>(&counter), [&calls] { calls.push_back("persistent"); });
    engine::EventToken removed = button.OnClick().AddListener([&calls] { calls.push_back("removed"); });
    button.OnClick().AddListener([&calls] { calls.push_back("listener 2"); });
    // The token picks out one listener. The neighbours on both sides of it must still run, in
    // their old order.
    button.OnClick().RemoveListener(removed);

    auto result = InputDriver::Click("Canvas/Play");

    EXPECT_TRUE(result.Ok()) << result.message;
    EXPECT_EQ(counter.hits, 1);
    EXPECT_THAT(calls, ElementsAre("persistent", "listener 1", "listener 2"));
    // A click also makes the clicked object the current EventSystem's selection.
    EXPECT_EQ(EventSystem::Current()->SelectedGameObject(), &button.GetGameObject());
    EXPECT_TRUE(InputDriver::Click("/Canvas/Play/").Ok()) << "slashes at the ends are ignored";
    EXPECT_EQ(counter.hits, 2);
}

// A new toggle is off, so two clicks give true and then false and leave it off again.
TEST_F(UiTest, ClickOnAToggleFlipsIt) {
    auto& toggle = Add<Toggle>("Music");
    toggle.OnValueChanged().AddListener(Note("music"));

    EXPECT_TRUE(InputDriver::Click("Canvas/Music").Ok());
    EXPECT_TRUE(InputDriver::Click("Canvas/Music").Ok());

    EXPECT_FALSE(toggle.IsOn());
    EXPECT_THAT(notices, ElementsAre("music:true", "music:false"));
}

// Canvas/Panel (CanvasGroup)/Inner (CanvasGroup)/Play (Button), and a Text "Canvas/Caption".
struct RefusalCase {
    const char* name;
    // Runs once the tree is built and the click listener attached, just before the click, so a
    // case only has to state how it departs from a clickable button.
    std::function<void(GameObject& canvas, CanvasGroup& outer, CanvasGroup& inner, Button& button)> setUp;
    const char* path;
    UiStatus expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class UiRefusalTest : public UiTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(UiRefusalTest, ClickIsRefusedOrTaken) {
    const RefusalCase& c = GetParam();
    auto& outer = Make("Panel").AddComponent<CanvasGroup>();
    auto& inner = Make("Inner", &outer.GetGameObject()).AddComponent<CanvasGroup>();
    auto& button = Add<Button>("Play", &inner.GetGameObject());
    Add<Label>("Caption", nullptr, "hello");
    int clicks = 0;
    button.OnClick().AddListener([&clicks] { ++clicks; });
    c.setUp(CanvasObject(), outer, inner, button);
    // Counted after setUp, so that lines logged by the case's own preparation are not blamed on
    // the click.
    const std::size_t logLines = LogLines().size();

    auto result = InputDriver::Click(c.path);

    EXPECT_EQ(result.status, c.expected) << engine::UiStatusName(result.status) << ": " << result.message;
    // The status, the click count and the message must agree: only Ok runs the listener, and only
    // Ok leaves the message empty.
    EXPECT_EQ(clicks, c.expected == UiStatus::Ok ? 1 : 0);
    EXPECT_EQ(result.message.empty(), c.expected == UiStatus::Ok) << result.message;
    EXPECT_EQ(LogLines().size(), logLines) << "the driver writes nothing to the log";
}

// The button in the tree built by ClickIsRefusedOrTaken. If that tree changes, this path has to
// change with it.
const char* const kPlay = "Canvas/Panel/Inner/Play";

// The cases fix which status each obstacle gives. Something inactive or destroyed is NotFound,
// something active but not drawn (disabled, alpha zero, canvas off) is NotVisible, and something
// drawn but locked is NotInteractable, which includes a group that blocks no raycasts. A destroyed
// button is NotFound at once, without a frame in between. The last lambda makes the test names, so
// case names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiRefusalTest,
    ::testing::Values(
        RefusalCase{"Clickable", [](auto&, auto&, auto&, auto&) {}, kPlay, UiStatus::Ok},
        RefusalCase{"ButtonDisabled", [](auto&, auto&, auto&, Button& b) { b.SetEnabled(false); }, kPlay,
                    UiStatus::NotVisible},
        RefusalCase{"ButtonNotInteractable", [](auto&, auto&, auto&, Button& b) { b.SetInteractable(false); }, kPlay,
                    UiStatus::NotInteractable},
        RefusalCase{"GroupNotInteractable", [](auto&, CanvasGroup& g, auto&, auto&) { g.SetInteractable(false); },
                    kPlay, UiStatus::NotInteractable},
        RefusalCase{"GroupBlocksNoRaycasts", [](auto&, CanvasGroup& g, auto&, auto&) { g.SetBlocksRaycasts(false); },
                    kPlay, UiStatus::NotInteractable},
        RefusalCase{"GroupAlphaZero", [](auto&, CanvasGroup& g, auto&, auto&) { g.SetAlpha(0.0f); }, kPlay,
                    UiStatus::NotVisible},
        RefusalCase{"DisabledGroupDoesNotCount",
                    [](auto&, CanvasGroup& g, auto&, auto&) {
                        // Either of the first two settings alone would refuse the click. Disabling
                        // the group has to cancel both.
                        g.SetAlpha(0.0f);
                        g.SetInteractable(false);
                        g.SetEnabled(false);
                    },
                    kPlay, UiStatus::Ok},
        RefusalCase{"InnerGroupIgnoresParentGroups",
                    [](auto&, CanvasGroup& outer, CanvasGroup& inner, auto&) {
                        // The lock on the outer group stops at the inner one, which no longer
                        // takes its parents into account.
                        outer.SetInteractable(false);
                        inner.SetIgnoreParentGroups(true);
                    },
                    kPlay, UiStatus::Ok},
        RefusalCase{"InnerGroupWithoutIgnoreStillLocked",
                    [](auto&, CanvasGroup& outer, CanvasGroup& inner, auto&) {
                        // Being interactable itself does not lift a parent's lock: without the
                        // ignore flag, every enabled group above the button has to allow input.
                        outer.SetInteractable(false);
                        inner.SetInteractable(true);
                    },
                    kPlay, UiStatus::NotInteractable},
        RefusalCase{"CanvasDisabled",
                    [](GameObject& canvas, auto&, auto&, auto&) { canvas.GetComponent<Canvas>()->SetEnabled(false); },
                    kPlay, UiStatus::NotVisible},
        RefusalCase{"ParentInactive", [](auto&, CanvasGroup& g, auto&, auto&) { g.GetGameObject().SetActive(false); },
                    kPlay, UiStatus::NotFound},
        RefusalCase{"ButtonDestroyed", [](auto&, auto&, auto&, Button& b) { engine::Destroy(&b.GetGameObject()); },
                    kPlay, UiStatus::NotFound},
        RefusalCase{"NoSuchPath", [](auto&, auto&, auto&, auto&) {}, "Canvas/Panel/Play", UiStatus::NotFound},
        RefusalCase{"EmptyPath", [](auto&, auto&, auto&, auto&) {}, "", UiStatus::NotFound},
        RefusalCase{"NotAButton", [](auto&, auto&, auto&, auto&) {}, "Canvas/Caption", UiStatus::WrongKind},
        RefusalCase{"NoEventSystem",
                    [](GameObject& canvas, auto&, auto&,
                       auto&) { canvas.GetScene()->RootObjects()[0]->GetComponent<EventSystem>()->SetEnabled(false); },
                    kPlay, UiStatus::NoEventSystem}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.name); });

// The message has to name the object that stands in the way, which may be an ancestor of the one
// clicked. Each step leaves a different obstacle to be reported.
TEST_F(UiTest, RefusalsSayWhy) {
    auto& group = Make("Panel").AddComponent<CanvasGroup>();
    auto& button = Add<Button>("Play", &group.GetGameObject());
    group.SetInteractable(false);
    EXPECT_THAT(InputDriver::Click("Canvas/Panel/Play").message, HasSubstr("CanvasGroup on 'Canvas/Panel'"));
    // Unlocked again, so that the button's own flag is the only reason left for the next refusal.
    group.SetInteractable(true);
    button.SetInteractable(false);
    EXPECT_THAT(InputDriver::Click("Canvas/Panel/Play").message, HasSubstr("Button on 'Canvas/Panel/Play'"));
    // The button is still not interactable here, yet the inactive panel is what gets reported: the
    // lookup fails before the button's own state counts.
    group.GetGameObject().SetActive(false);
    EXPECT_THAT(InputDriver::Click("Canvas/Panel/Play").message, HasSubstr("'Canvas/Panel' is inactive"));
    // Placed directly on the canvas, since anything under the inactive panel would be refused for
    // that reason instead.
    Add<Label>("Title", nullptr, "x");
    EXPECT_THAT(InputDriver::Click("Canvas/Title").message, HasSubstr("has no Button or Toggle (it has Text)"));
}

// ---- Path lookup ----

TEST_F(UiTest, PathLookupFindsOnlyActiveObjects) {
    GameObject& panel = Make("Panel");
    Add<Button>("Play", &panel);
    // Hides the panel and everything below it from the lookup, although Play itself was never
    // deactivated. The reference kept in panel is what lets the test switch it on again.
    panel.SetActive(false);
    EXPECT_EQ(InputDriver::FindObject("Canvas/Panel/Play"), nullptr);
    EXPECT_EQ(InputDriver::FindObject("Canvas/Panel"), nullptr);

    panel.SetActive(true);
    EXPECT_NE(InputDriver::FindObject("Canvas/Panel/Play"), nullptr);
    EXPECT_EQ(InputDriver::FindObject("Panel/Play"), nullptr) << "paths start at a root";
    EXPECT_EQ(InputDriver::FindObject("Canvas/Play"), nullptr) << "no skipping levels";
}

// Two siblings share one path. The lookup passes over the inactive "Menu", so the first click
// lands on the second button; once both are active, creation order decides and the second click
// lands on the first button.
TEST_F(UiTest, SameNamesResolveToTheFirstActiveObject) {
    GameObject& hidden = Make("Menu");
    auto& first = Add<Button>("Play", &hidden);
    GameObject& shown = Make("Menu");
    auto& second = Add<Button>("Play", &shown);
    int firstClicks = 0, secondClicks = 0;
    first.OnClick().AddListener([&firstClicks] { ++firstClicks; });
    second.OnClick().AddListener([&secondClicks] { ++secondClicks; });

    hidden.SetActive(false);
    EXPECT_TRUE(InputDriver::Click("Canvas/Menu/Play").Ok());
    hidden.SetActive(true);
    EXPECT_TRUE(InputDriver::Click("Canvas/Menu/Play").Ok());

    EXPECT_EQ(firstClicks, 1);
    EXPECT_EQ(secondClicks, 1);
}

// Hud is created before Title but listed after it, because DontDestroyOnLoad moves it to the
// persistent scene, whose widgets come last. The button there is clickable without a Canvas above
// it.
TEST_F(UiTest, PersistentSceneWidgetsAreFoundAndListedLast) {
    GameObject& hud = UiScene().CreateGameObject("Hud");
    auto& back = GameObject::Create("Back", &hud).AddComponent<Button>();
    engine::DontDestroyOnLoad(hud);
    Add<Label>("Title", nullptr, "t");
    int clicks = 0;
    back.OnClick().AddListener([&clicks] { ++clicks; });

    EXPECT_TRUE(InputDriver::Click("Hud/Back").Ok());
    EXPECT_EQ(clicks, 1);
    EXPECT_THAT(VisiblePaths(), ElementsAre("Canvas/Title", "Hud/Back"));
}

// ---- Typing ----

TEST_F(UiTest, TypingRaisesValueChangedThenEndEdit) {
    auto& field = Add<InputField>("Name");
    field.OnValueChanged().AddListener(Note("changed"));
    field.OnEndEdit().AddListener(Note("end"));

    EXPECT_TRUE(InputDriver::Type("Canvas/Name", "Ada").Ok());
    // The same text again ends an edit without changing anything, so it adds "end:Ada" but no
    // second "changed:Ada".
    EXPECT_TRUE(InputDriver::Type("Canvas/Name", "Ada").Ok());
    EXPECT_TRUE(InputDriver::Type("Canvas/Name", "").Ok());

    EXPECT_EQ(field.GetText(), "");
    EXPECT_THAT(notices, ElementsAre("changed:Ada", "end:Ada", "end:Ada", "changed:", "end:"));
}

TEST_F(UiTest, TypingIsRefusedByANonInteractableField) {
    auto& field = Add<InputField>("Name");
    // Gives the refusal something to preserve: neither the failed typing here nor the attempt on
    // the button may touch this text or raise a notice.
    field.SetTextWithoutNotify("old");
    field.SetInteractable(false);
    field.OnValueChanged().AddListener(Note("changed"));
    field.OnEndEdit().AddListener(Note("end"));
    Add<Button>("Play");

    EXPECT_EQ(InputDriver::Type("Canvas/Name", "new").status, UiStatus::NotInteractable);
    EXPECT_EQ(InputDriver::Type("Canvas/Play", "new").status, UiStatus::WrongKind);
    EXPECT_EQ(field.GetText(), "old");
    EXPECT_TRUE(notices.empty());
}

TEST_F(UiTest, FieldTextFollowsContentTypeAndLimit) {
    using Type = InputField::ContentType;
    // One row per rule: typed goes to the driver, text is what the field must hold afterwards,
    // shown is what it must display. A limit of 0 means no limit.
    struct Case {
        Type type;
        int limit;
        std::string typed;
        std::string text;
        std::string shown;
    };
    // In the Pin row "12a345" loses the letter first and is cut to four after that, giving "1234".
    // The integer row keeps a minus only at the front, and the decimal row only the first point.
    // The password has six characters in seven bytes and shows six stars. Its literals are split
    // because "\xa9c" would be read as one long hex escape.
    const std::vector<Case> cases = {
        {Type::Standard, 0, "Hello world", "Hello world", "Hello world"},
        {Type::Standard, 3, "h\xc3\xa9llo", "h\xc3\xa9l", "h\xc3\xa9l"},  // the limit counts characters
        {Type::Password, 0,
         "s\xc3\xa9"
         "cret",
         "s\xc3\xa9"
         "cret",
         "******"},
        {Type::Pin, 4, "12a345", "1234", "****"},
        {Type::IntegerNumber, 0, "-12a3-4", "-1234", "-1234"},
        {Type::DecimalNumber, 0, "-3.1.4x", "-3.14", "-3.14"},
        {Type::Alphanumeric, 0, "a b-c_9", "abc9", "abc9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto& field = Add<InputField>("Field");
        field.SetContentType(c.type);
        field.SetCharacterLimit(c.limit);
        // Declared inside the loop, so a listener that never ran would leave it empty and fail the
        // row.
        std::string ended;
        field.OnEndEdit().AddListener([&ended](const std::string& text) { ended = text; });

        ASSERT_TRUE(InputDriver::Type("Canvas/Field", c.typed).Ok());
        EXPECT_EQ(field.GetText(), c.text);
        EXPECT_EQ(ended, c.text);
        EXPECT_EQ(field.ShownText(), c.shown);
        auto widgets = InputDriver::VisibleWidgets();
        // Stops the test if the count is wrong, since the next line indexes the list.
        ASSERT_EQ(widgets.size(), 1u);
        EXPECT_EQ(widgets[0].value, c.shown) << "the listing shows what the player sees";
        // The next row uses the same name and expects exactly one visible widget, so this field
        // has to be gone by then.
        engine::Destroy(&field.GetGameObject());
        Frames(1);
    }
}

TEST_F(UiTest, ACharacterValidatorSeesEachCharacterAfterTheFilterAndMayRefuseOrReplaceIt) {
    auto& field = Add<InputField>("Field");
    // Set before there is a validator, so the control character gets in and the recheck has
    // something to remove. The literal is split to keep "b" out of the hex escape.
    field.SetTextWithoutNotify(
        "a\x01"
        "b");
    std::vector<std::string> seen;
    // Each call is recorded as text kept so far, position and code point. The return value is the
    // character to store, and zero drops it.
    field.SetCharacterValidator([&seen](std::string_view text, int index, char32_t added) -> char32_t {
        seen.push_back(std::string(text) + "|" + std::to_string(index) + "|" + std::to_string(added));
        if (added == 0x01) return U'\0';
        if (added == U'x') return U'\u00e9';  // a replacement of another length
        return added;
    });
    // Installing the validator runs it over the held text at once. The character 1 is dropped at
    // position 1, so "b" (98) is offered at position 1 too and "ab" remains.
    EXPECT_EQ(field.GetText(), "ab") << "the text held is checked again";
    EXPECT_THAT(seen, ElementsAre("|0|97", "a|1|1", "a|1|98"));

    field.SetContentType(InputField::ContentType::Standard);
    field.SetCharacterLimit(3);
    field.OnValueChanged().AddListener(Note("changed"));
    // Drops whatever the two setters above may have recorded, so that only the typing is compared.
    seen.clear();
    // Five characters are checked: 233 is kept, "x" (120) becomes another 233, 1 is dropped, "y"
    // (121) is kept at position 2, and "z" (122) is offered at position 3 although three
    // characters are already there. The limit of 3 then removes it.
    ASSERT_TRUE(InputDriver::Type("Canvas/Field", "\xc3\xa9x\x01yz").Ok());
    // Positions count characters of the text kept so far; the limit cuts after the check.
    EXPECT_THAT(seen, ElementsAre("|0|233", "\xc3\xa9|1|120", "\xc3\xa9\xc3\xa9|2|1", "\xc3\xa9\xc3\xa9|2|121",
                                  "\xc3\xa9\xc3\xa9y|3|122"));
    EXPECT_EQ(field.GetText(), "\xc3\xa9\xc3\xa9y");
    // One notice for the whole typed text, not one per character, and it carries the final result.
    EXPECT_THAT(notices, ElementsAre("changed:\xc3\xa9\xc3\xa9y"));

    // A stray byte passes as it came when the check keeps it; no check, no change.
    field.SetCharacterValidator(nullptr);
    field.SetCharacterLimit(0);
    field.SetText(
        "\xff"
        "ok");
    EXPECT_EQ(field.GetText(),
              "\xff"
              "ok");
    // The byte 0xFF never occurs in valid UTF-8, so it stands for no character, yet it must
    // survive a validator that works on code points and returns its argument unchanged.
    field.SetCharacterValidator([](std::string_view, int, char32_t added) { return added; });
    EXPECT_EQ(field.GetText(),
              "\xff"
              "ok");
}

// ---- Dropdown ----

class DropdownTest : public UiTest {
protected:
    // "Medium" appears twice, at 1 and 3, so that choosing by text has a tie to settle, and only
    // the first has a sprite. The notice listener is attached last, so filling the options cannot
    // add to the list the tests compare.
    void SetUp() override {
        UiTest::SetUp();
        dropdown = &Add<Dropdown>("Quality");
        caption = &Add<Label>("Caption", &dropdown->GetGameObject());
        icon = &Add<Image>("Icon", &dropdown->GetGameObject());
        dropdown->SetCaptionText(caption);
        dropdown->SetCaptionImage(icon);
        dropdown->SetOptions({{"Low", ""}, {"Medium", "medium-icon"}, {"High", ""}, {"Medium", ""}});
        dropdown->OnValueChanged().AddListener(Note("quality"));
    }
    // These three are null until SetUp has run. The caption and the icon are children of the
    // dropdown, so the caption's path is "Canvas/Quality/Caption".
    Dropdown* dropdown = nullptr;
    Label* caption = nullptr;
    Image* icon = nullptr;
};

TEST_F(DropdownTest, ChoosesByTextAndByIndex) {
    // The first option is shown as soon as the options are set, without any choice being made.
    EXPECT_EQ(caption->GetText(), "Low");

    EXPECT_TRUE(InputDriver::Choose("Canvas/Quality", "High").Ok());
    EXPECT_EQ(dropdown->Value(), 2);
    EXPECT_EQ(caption->GetText(), "High");

    EXPECT_TRUE(InputDriver::Choose("Canvas/Quality", "Medium").Ok());
    EXPECT_EQ(dropdown->Value(), 1) << "the first option with that text";
    EXPECT_EQ(icon->SpriteId(), "medium-icon");
    EXPECT_TRUE(icon->Enabled());

    EXPECT_TRUE(InputDriver::Choose("Canvas/Quality", 0).Ok());
    // Choosing the option already selected succeeds but raises no notice, which is why "quality:0"
    // appears once below.
    EXPECT_TRUE(InputDriver::Choose("Canvas/Quality", 0).Ok());
    EXPECT_EQ(caption->GetText(), "Low");
    EXPECT_FALSE(icon->Enabled()) << "an option without a sprite hides the caption image";

    EXPECT_THAT(notices, ElementsAre("quality:2", "quality:1", "quality:0"));
}

TEST_F(DropdownTest, RefusesOptionsThatDoNotExist) {
    // Starts in the middle, so that clamping in place of refusal would show: -1 would move the
    // value to 0, and 4 or 99 would move it to 3.
    dropdown->SetValueWithoutNotify(1);
    for (int index : {-1, 4, 99})
        EXPECT_EQ(InputDriver::Choose("Canvas/Quality", index).status, UiStatus::InvalidArgument);
    auto result = InputDriver::Choose("Canvas/Quality", "Ultra");
    EXPECT_EQ(result.status, UiStatus::InvalidArgument);
    // The refusal lists the valid options in order, duplicates included.
    EXPECT_THAT(result.message, HasSubstr("Low|Medium|High|Medium"));
    EXPECT_EQ(InputDriver::Choose("Canvas/Quality/Caption", 0).status, UiStatus::WrongKind);

    EXPECT_EQ(dropdown->Value(), 1);
    EXPECT_EQ(caption->GetText(), "Medium");
    EXPECT_TRUE(notices.empty());
}

TEST_F(DropdownTest, ValueIsClampedToTheOptions) {
    // Unlike the driver, the setter accepts any index and clamps it. With four options 10 becomes
    // 3 and -5 becomes 0, and each is a change worth a notice.
    dropdown->SetValue(10);
    EXPECT_EQ(dropdown->Value(), 3);
    dropdown->SetValue(-5);
    EXPECT_EQ(dropdown->Value(), 0);
    dropdown->SetValueWithoutNotify(2);
    // The value was 2 and only index 0 is left. The clamp updates the caption but raises no
    // notice.
    dropdown->SetOptions({{"Only", ""}});
    EXPECT_EQ(dropdown->Value(), 0) << "fewer options clamp the value";
    EXPECT_EQ(caption->GetText(), "Only");
    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->ShownText(), "");
    EXPECT_EQ(caption->GetText(), "");
    // Filling an empty dropdown shows its first option straight away.
    dropdown->AddOptions(std::vector<std::string>{"A", "B"});
    EXPECT_EQ(caption->GetText(), "A");
    EXPECT_THAT(notices, ElementsAre("quality:3", "quality:0")) << "only the setter's changes are notices";
}

TEST_F(DropdownTest, RefreshShownValueRewritesTheCaption) {
    // Writing to the label directly leaves the dropdown unaware, so the caption stays wrong until
    // it is refreshed.
    caption->SetText("stale");
    dropdown->RefreshShownValue();
    EXPECT_EQ(caption->GetText(), "Low");
}

// ---- Toggles, sliders, scroll views ----

TEST_F(UiTest, ToggleSettersNotifyOnlyOnChange) {
    auto& toggle = Add<Toggle>("Music");
    toggle.OnValueChanged().AddListener(Note("music"));
    toggle.SetIsOn(true);
    toggle.SetIsOn(true);
    // Switches the toggle off silently, so that the driver's next call is a real change and gives
    // the second notice. Its repeat succeeds without one.
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_TRUE(InputDriver::SetToggle("Canvas/Music", true).Ok());
    EXPECT_TRUE(InputDriver::SetToggle("Canvas/Music", true).Ok());
    EXPECT_THAT(notices, ElementsAre("music:true", "music:true"));
    EXPECT_EQ(InputDriver::SetToggle("Canvas/Nothing", true).status, UiStatus::NotFound);
}

TEST_F(UiTest, ToggleGroupKeepsOneOn) {
    auto& group = Make("Modes").AddComponent<ToggleGroup>();
    auto& a = Add<Toggle>("A", &group.GetGameObject());
    auto& b = Add<Toggle>("B", &group.GetGameObject());
    a.SetGroup(&group);
    b.SetGroup(&group);
    // A is switched on silently before the listeners exist, so the list begins with the switch to
    // B.
    a.SetIsOnWithoutNotify(true);
    a.OnValueChanged().AddListener(Note("a"));
    b.OnValueChanged().AddListener(Note("b"));

    EXPECT_TRUE(InputDriver::SetToggle("Canvas/Modes/B", true).Ok());
    EXPECT_FALSE(a.IsOn());
    EXPECT_TRUE(b.IsOn());
    EXPECT_THAT(notices, ElementsAre("a:false", "b:true")) << "the others turn off first";

    // The click is accepted even though the group keeps its last toggle on. The final list shows
    // that this raised no notice either.
    EXPECT_TRUE(InputDriver::Click("Canvas/Modes/B").Ok());
    EXPECT_TRUE(b.IsOn()) << "the last toggle on stays on";

    // With switching off allowed, the same click now turns B off and may leave the group with none
    // on.
    group.SetAllowSwitchOff(true);
    EXPECT_TRUE(InputDriver::Click("Canvas/Modes/B").Ok());
    EXPECT_FALSE(b.IsOn());
    EXPECT_FALSE(group.AnyTogglesOn());
    EXPECT_THAT(notices, ElementsAre("a:false", "b:true", "b:false"));
}

TEST_F(UiTest, SliderValueIsClampedAndRounded) {
    auto& slider = Add<Slider>("Volume");
    slider.OnValueChanged().AddListener(Note("volume"));
    // Widens the default range of 0 to 1, so 25 is clamped to 10 and not to 1.
    slider.SetMaxValue(10);
    slider.SetValue(25);
    EXPECT_EQ(slider.Value(), 10);
    // Neither the same value again nor turning on whole numbers while at 10 changes anything, so
    // neither raises a notice.
    slider.SetValue(10);
    slider.SetWholeNumbers(true);
    slider.SetValue(2.4f);
    EXPECT_EQ(slider.Value(), 2);
    // The value 2 falls outside the new range and becomes 1. Here the clamp does raise a notice,
    // unlike a dropdown whose options shrink.
    slider.SetMaxValue(1);
    EXPECT_EQ(slider.Value(), 1) << "a smaller range clamps the value";
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 1.0f);
    slider.SetValueWithoutNotify(0);

    // NaN compares false with both ends of the range, so clamping alone would not catch it. The
    // old value stays, a line is logged and no notice is raised.
    slider.SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider.Value(), 0);
    EXPECT_TRUE(Logged("[ui] Slider 'Canvas/Volume': value NaN ignored"));

    EXPECT_THAT(notices, ElementsAre("volume:10", "volume:2", "volume:1"));
}

TEST_F(UiTest, SetSliderRefusesValuesOutsideTheRange) {
    auto& slider = Add<Slider>("Volume");
    // The range becomes -1 to 1, which makes -0.5 valid and leaves 1.5 outside. The driver refuses
    // where the setter would clamp, and it refuses NaN as well.
    slider.SetMinValue(-1);
    slider.OnValueChanged().AddListener(Note("volume"));

    EXPECT_TRUE(InputDriver::SetSlider("Canvas/Volume", -0.5f).Ok());
    EXPECT_EQ(InputDriver::SetSlider("Canvas/Volume", 1.5f).status, UiStatus::InvalidArgument);
    EXPECT_EQ(InputDriver::SetSlider("Canvas/Volume", std::numeric_limits<float>::quiet_NaN()).status,
              UiStatus::InvalidArgument);
    EXPECT_EQ(slider.Value(), -0.5f);
    EXPECT_THAT(notices, ElementsAre("volume:-0.5"));
}

TEST_F(UiTest, ScrollSetsTheVerticalPosition) {
    auto& scroll = Add<ScrollRect>("List");
    GameObject& content = Make("Content", &scroll.GetGameObject());
    scroll.SetContent(&content.GetTransform());
    std::vector<float> ys;
    scroll.OnValueChanged().AddListener([&ys](engine::Vector2 p) { ys.push_back(p.y); });

    EXPECT_TRUE(InputDriver::Scroll("Canvas/List", 0.25f).Ok());
    EXPECT_EQ(InputDriver::Scroll("Canvas/List", 1.5f).status, UiStatus::InvalidArgument);
    // Set from code, each axis is clamped on its own: 2 becomes 1 and -1 becomes 0. The listener
    // then sees a y of 0, while the refused 1.5 never reached it.
    scroll.SetNormalizedPosition({2.0f, -1.0f});

    EXPECT_EQ(scroll.NormalizedPosition(), (engine::Vector2{1.0f, 0.0f}));
    EXPECT_THAT(ys, ElementsAre(0.25f, 0.0f));
    EXPECT_EQ(scroll.Content(), &content.GetTransform());

    // A group on the widget's own object locks it just as one on a parent would. The position 0.5
    // is valid, so only the lock can cause the refusal.
    scroll.GetGameObject().AddComponent<CanvasGroup>().SetInteractable(false);
    EXPECT_EQ(InputDriver::Scroll("Canvas/List", 0.5f).status, UiStatus::NotInteractable);
}

// ---- Visible widgets ----

TEST_F(UiTest, VisibleWidgetsListScenesInLoadOrderThenDepthFirst) {
    Add<Label>("Title", nullptr, "Zentrik");
    GameObject& panel = Make("Panel");
    auto& play = Add<Button>("Play", &panel);
    // A button has no text of its own: the listing takes its value from this child label, which
    // also gets an entry itself. Legacy has no label, so its value is empty.
    Add<Label>("Label", &play.GetGameObject(), "Play");
    auto& legacy = Add<Button>("Legacy", &panel);
    legacy.SetInteractable(false);
    Add<Slider>("Volume").SetValue(0.5f);
    Add<Image>("Logo", nullptr, "logo").SetFillAmount(0.25f);

    // Loaded additively, so the first scene stays and its widgets come before those of the
    // overlay.
    LoadScene(
        "Overlay",
        [](Scene& scene) {
            GameObject& root = scene.CreateGameObject("Overlay");
            root.AddComponent<Canvas>();
            GameObject::Create("Toast", &root).AddComponent<engine::Text>("Saved");
        },
        LoadSceneMode::Additive);

    auto widgets = InputDriver::VisibleWidgets();
    std::vector<std::string> lines;
    // Joins every entry into one line with fixed separators, so an empty value or detail shows as
    // an extra space. Legacy lacks both and has three spaces before "locked". Widgets that take no
    // input end in "-".
    for (const auto& w : widgets)
        lines.push_back(w.path + " " + engine::WidgetKindName(w.kind) + " " + w.value + " " + w.detail + " " +
                        (w.takesInput ? (w.interactable ? "input" : "locked") : "-"));
    EXPECT_THAT(lines, ElementsAre("Canvas/Title Text Zentrik  -",          //
                                   "Canvas/Panel/Play Button Play  input",  //
                                   "Canvas/Panel/Play/Label Text Play  -",  //
                                   "Canvas/Panel/Legacy Button   locked",   //
                                   "Canvas/Volume Slider 0.5 0..1 input",   //
                                   "Canvas/Logo Image logo fill 0.25 -",    //
                                   "Overlay/Toast Text Saved  -"));
}

TEST_F(UiTest, HiddenWidgetsAreNotListed) {
    Add<Label>("Shown", nullptr, "a");
    Add<Label>("Disabled", nullptr, "b").SetEnabled(false);
    GameObject& inactive = Make("Inactive");
    Add<Label>("Child", &inactive, "c");
    inactive.SetActive(false);
    // The group's alpha of zero hides the child although every object and component involved is
    // active and enabled.
    GameObject& faded = Make("Faded");
    faded.AddComponent<CanvasGroup>().SetAlpha(0.0f);
    Add<Label>("Child", &faded, "d");
    GameObject& locked = Make("Locked");
    locked.AddComponent<CanvasGroup>().SetInteractable(false);
    Add<Button>("Child", &locked);
    GameObject& nested = Make("Nested");
    auto& nestedCanvas = nested.AddComponent<Canvas>();
    Add<Label>("Child", &nested, "e");

    EXPECT_THAT(VisiblePaths(), ElementsAre("Canvas/Shown", "Canvas/Locked/Child", "Canvas/Nested/Child"));
    auto widgets = InputDriver::VisibleWidgets();
    EXPECT_FALSE(widgets[1].interactable) << "a locked group leaves its widgets visible but not interactable";

    // Disabling a nested canvas hides only what lies below it. Disabling the outer one then hides
    // the rest.
    nestedCanvas.SetEnabled(false);
    EXPECT_THAT(VisiblePaths(), ElementsAre("Canvas/Shown", "Canvas/Locked/Child"));
    CanvasObject().GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_TRUE(VisiblePaths().empty());
}

TEST_F(UiTest, WidgetsOutsideLoadedScenesAreNotVisible) {
    auto& text = Add<Label>("Title", nullptr, "x");
    EXPECT_TRUE(text.IsVisible());
    // Starts as true, so the check for false also proves that the build callback ran.
    bool seenWhileBuilding = true;
    // Takes the place of the "Ui" scene, so Title is gone and only Built is listed. While the
    // callback runs the scene does not count as loaded, and its text is not yet visible.
    LoadScene("Next", [&seenWhileBuilding](Scene& scene) {
        auto& t = scene.CreateGameObject("Built").AddComponent<engine::Text>("y");
        seenWhileBuilding = t.IsVisible();
    });
    EXPECT_FALSE(seenWhileBuilding);
    EXPECT_THAT(VisiblePaths(), ElementsAre("Built"));
}

// ---- Event system ----

TEST_F(UiTest, EventSystemCurrentIsTheFirstActiveOne) {
    EventSystem* first = EventSystem::Current();
    ASSERT_NE(first, nullptr);
    // A second active system only earns a log line. The current one stays until it is switched
    // off, and it takes over again once it is reactivated with no other left.
    auto& second = UiScene().CreateGameObject("Second").AddComponent<EventSystem>();
    EXPECT_TRUE(Logged("more than one EventSystem is active"));
    EXPECT_EQ(EventSystem::Current(), first);

    first->GetGameObject().SetActive(false);
    EXPECT_EQ(EventSystem::Current(), &second);
    engine::Destroy(&second.GetGameObject());
    Frames(1);
    EXPECT_EQ(EventSystem::Current(), nullptr);
    first->GetGameObject().SetActive(true);
    EXPECT_EQ(EventSystem::Current(), first);
}

TEST_F(UiTest, EventSystemOnThePersistentSceneOutlivesSceneLoads) {
    GameObject& persistent = UiScene().CreateGameObject("Systems");
    // Here the scene's own EventSystem still comes first. Loading "Next" removes that one, and
    // since "Next" brings none, the click on Play succeeds only because the persistent system
    // takes over.
    persistent.AddComponent<EventSystem>();
    engine::DontDestroyOnLoad(persistent);
    LoadScene("Next", [](Scene& scene) { scene.CreateGameObject("Play").AddComponent<Button>(); });
    EXPECT_EQ(EventSystem::Current(), persistent.GetComponent<EventSystem>());
    EXPECT_TRUE(InputDriver::Click("Play").Ok());
}

// ---- Bad values from code ----

TEST_F(UiTest, NaNValuesAreRefusedWithAnErrorLine) {
    auto& image = Add<Image>("Logo");
    auto& group = Make("Panel").AddComponent<CanvasGroup>();
    auto& scroll = Add<ScrollRect>("List");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Moves the fill away from its starting value, so the check shows that NaN keeps the last good
    // value and does not reset it. Alpha and the scroll position are never set, so both must stay
    // at their initial 1.
    image.SetFillAmount(0.5f);
    image.SetFillAmount(nan);
    group.SetAlpha(nan);
    scroll.SetVerticalNormalizedPosition(nan);
    EXPECT_EQ(image.FillAmount(), 0.5f);
    EXPECT_EQ(group.Alpha(), 1.0f);
    EXPECT_EQ(scroll.VerticalNormalizedPosition(), 1.0f);
    // One error line for each of the three refused setters.
    EXPECT_EQ(Errors().size(), 3u);
    EXPECT_TRUE(Logged("[ui] Image 'Canvas/Logo': fill amount NaN ignored"));
}

}  // namespace
