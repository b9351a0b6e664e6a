// What the controls keep in the preferences file: the rig, the control layout and the crosshair colour.
#include <clocale>
#include <locale>

#include "engine/kit/hud/CrosshairsMonitor.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/controls/CrossHairSelectorHandler.hpp"
#include "match/controls/LayoutEditor.hpp"
#include "match/hud/MatchHud.hpp"
#include "matchcontrols/ControlsSupport.hpp"

namespace controlstest {
namespace {

using StoredControlsTest = ControlsTest;

// Gives streams a decimal comma without needing an installed system locale: under it a stream
// writes 0.5 as 0,5.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// Adds a listener that counts rig announcements, and puts its token with the caller's others. The
// listener holds a reference to count, so a test may set it back to 0 and go on counting with the
// same registration.
int CountRigChanges(std::vector<engine::EventToken>& tokens, int& count) {
    tokens.push_back(engine::EventBus::Register("OnRigChanged", [&count] { ++count; }));
    return 0;
}

// The listener is registered before the scene is built, because a new HUD announces its rig once
// while it starts, even when the stored rig has not changed. The stored number is 1 for PRO and 0
// for NORMAL; the fallback of -1 tells a missing key from a stored 0.
TEST_F(StoredControlsTest, ANewHudKeepsTheStoredRigAndStartsOnProWhenNoneIsStored) {
    int changes = 0;
    CountRigChanges(m_Tokens, changes);
    ControlsScene();
    EXPECT_EQ(m_Controls.rig->Rig(), zk::RigType::PRO);
    EXPECT_EQ(engine::Preferences::GetInt("rig_type", -1), 1);
    EXPECT_EQ(changes, 1);

    m_Controls.rig->SetRig(zk::RigType::NORMAL);
    Frames(2);
    EXPECT_FALSE(Shown("WeaponControls/Aim"));
    EXPECT_FALSE(Shown("WeaponControls/Fire"));
    Reopen();
    // Set back after the reopening, so that only the announcement of the second HUD is counted.
    changes = 0;
    ControlsScene();  // the next match's HUD
    EXPECT_EQ(m_Controls.rig->Rig(), zk::RigType::NORMAL);
    EXPECT_EQ(engine::Preferences::GetInt("rig_type", -1), 0);
    EXPECT_FALSE(Shown("WeaponControls/Fire"));
    EXPECT_EQ(changes, 1);
}

// The listener is added after the scene is built, so the announcement at start is not counted. A
// change is only announced on the next frame: PRO to NORMAL and back within one frame ends where
// it began and stays silent, while a single click shows up one frame later and stores 0.
TEST_F(StoredControlsTest, TheRigButtonFlipsTheRigOnTheNextFrameAndTwoFlipsInAFrameDoNothing) {
    ControlsScene();
    int changes = 0;
    CountRigChanges(m_Tokens, changes);
    m_Controls.rig->Change();
    m_Controls.rig->Change();
    Frames(2);
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(engine::InputDriver::Click("WeaponControls/Rig"));
    EXPECT_EQ(changes, 0);
    Frames(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(engine::Preferences::GetInt("rig_type", -1), 0);
}

TEST_F(StoredControlsTest, TheLayoutEditorsDragIsStoredAndTheNextMatchPlacesTheControlThere) {
    ControlsScene();
    GameObject& jump = Object("Controls/Jump");
    const Vector3 start = jump.GetTransform().LocalPosition();
    // The editor's copy of the store over the same controls writes the whole layout when a drag ends.
    GameObject& editor = GameObject::Create("Editor");
    // The editor stays inactive until its store has the lists of controls and the jump button has
    // its drag handler, so nothing starts with half of its wiring.
    editor.SetActive(false);
    auto& layout = editor.AddComponent<zk::MobileLayoutHandler>();
    // Both stores work on the same control objects, so the editor's writes describe the controls
    // that the match shows.
    layout.m_DefaultControlPositionIdentifiers = m_Controls.layout->m_DefaultControlPositionIdentifiers;
    layout.m_ControlPositionObjects = m_Controls.layout->m_ControlPositionObjects;
    auto& drag = jump.AddComponent<zk::DragAndDropUI>();
    editor.SetActive(true);
    Frames(1);

    // The drag is fed to the handler directly, so no drag threshold takes part. From (100, 100) to
    // (60, 140) is 40 left and 40 up, which takes the button from its default (760, -120) to (720,
    // -80).
    engine::PointerEventData data;
    data.position = {100, 100};
    drag.OnBeginDrag(data);
    data.position = {60, 140};
    drag.OnDrag(data);
    EXPECT_EQ(jump.GetTransform().LocalPosition(), (Vector3{start.x - 40, start.y + 40, 0}));
    // Past the right edge: the control stays where it was.
    data.position = {4000, 140};
    // The whole move is refused, not clamped to the edge: the button keeps the place of the last
    // good drag, and that place is what the end of the drag stores.
    drag.OnDrag(data);
    EXPECT_EQ(jump.GetTransform().LocalPosition(), (Vector3{start.x - 40, start.y + 40, 0}));
    drag.OnEndDrag(data);
    // The match's copy never writes; the editor's wrote all five keys of every control.
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("Jump_position__x"), start.x - 40);
    EXPECT_TRUE(engine::Preferences::HasKey("Move_size__y"));
    EXPECT_TRUE(engine::Preferences::HasKey("Move_position__z"));

    Reopen();
    ControlsScene();
    EXPECT_EQ(Object("Controls/Jump").GetTransform().LocalPosition(), (Vector3{start.x - 40, start.y + 40, 0}));
    // The store's own answer is checked as well as the object's place, since the two could differ
    // if the layout were applied but not remembered.
    EXPECT_EQ(
        m_Controls.layout->GetControlerPosition(*Object("Controls/Jump").GetComponent<zk::ControlPositionObject>()),
        (Vector3{start.x - 40, start.y + 40, 0}));
}

// One bad value throws away the whole stored layout, not just the control it belongs to. Each case
// stores a good place for Reload next to the damage, and Reload must still come back to its
// default (860, -40) instead of (300, 100).
TEST_F(StoredControlsTest, AStoredLayoutThatDoesNotReadGivesTheDefaultsWithOneLogLine) {
    struct Case {
        const char* what;
        void (*store)();
    };
    const Case cases[] = {
        {"an older layout of strings", [] { engine::Preferences::SetString("Jump_position__x", "760"); }},
        {"a value that is not finite", [] { engine::Preferences::SetFloat("Jump_size__x", NAN); }},
        {"a place off the screen", [] { engine::Preferences::SetFloat("Jump_position__x", 5000); }},
        {"no size",
         [] {
             // Both sides are zero here, which would leave a button that cannot be seen or
             // pressed.
             engine::Preferences::SetFloat("Fire_size__x", 0);
             engine::Preferences::SetFloat("Fire_size__y", 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty store; otherwise the damage of the case before would
        // still be there and hide what this one does.
        engine::Preferences::DeleteAll();
        engine::Preferences::SetFloat("Reload_position__x", 300);  // the rest of an otherwise good layout
        engine::Preferences::SetFloat("Reload_position__y", 100);
        c.store();
        // The rig lies in the same store under its own key, and it must survive the rejection of
        // the layout.
        engine::Preferences::SetInt("rig_type", 0);  // other settings stay
        ControlsScene();
        int lines = 0;
        for (const auto& line : LogLines())
            if (line.text.find("the stored control layout does not read") != std::string::npos) ++lines;
        // The log is not emptied between the cases, so inside the loop only a lower bound holds.
        // The exact count, four lines for four loads, is checked after the loop.
        EXPECT_GE(lines, 1);
        EXPECT_EQ(Object("Controls/Jump").GetTransform().LocalPosition(), (Vector3{760, -120, 0}));
        EXPECT_EQ(Object("WeaponControls/Reload").GetTransform().LocalPosition(), (Vector3{860, -40, 0}));
        EXPECT_EQ(m_Controls.rig->Rig(), zk::RigType::NORMAL);
        // The buttons the layouts move come back to their defaults too.
        EXPECT_EQ(m_Controls.layout->GetControlerPosition(
                      *Object("WeaponControls/Reload").GetComponent<zk::ControlPositionObject>()),
                  (Vector3{860, -40, 0}));
    }
    int lines = 0;
    for (const auto& line : LogLines())
        if (line.text.find("the stored control layout does not read") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 4);  // one per load
}

// As soon as x is stored the vector counts as stored, and its missing parts read as 0, not as the
// default: Jump stands at (100, 0, 0) and not at (100, -120, 0). Crouch has no key at all and
// keeps its default.
TEST_F(StoredControlsTest, AVectorWithOnlyItsXStoredReadsTheOtherPartsAsZero) {
    engine::Preferences::SetFloat("Jump_position__x", 100);
    ControlsScene();
    EXPECT_EQ(Object("Controls/Jump").GetTransform().LocalPosition(), (Vector3{100, 0, 0}));
    EXPECT_EQ(Object("Controls/Crouch").GetTransform().LocalPosition(), (Vector3{860, -330, 0}));
}

// Resizing has two steps: a change of the slider's value resizes the selected control at once, and
// only the release of the slider writes the layout to the store.
TEST_F(StoredControlsTest, TheEditorsSliderResizesTheSelectedControlAndStoresOnRelease) {
    ControlsScene();
    GameObject& editorObject = GameObject::Create("Editor");
    editorObject.SetActive(false);
    GameObject& sliderObject = GameObject::Create("Size", &editorObject);
    auto& slider = sliderObject.AddComponent<engine::Slider>();
    slider.SetMinValue(50);
    slider.SetMaxValue(400);
    auto& scale = sliderObject.AddComponent<zk::SliderScale>();
    auto& layout = editorObject.AddComponent<zk::MobileLayoutHandler>();
    layout.m_DefaultControlPositionIdentifiers = m_Controls.layout->m_DefaultControlPositionIdentifiers;
    layout.m_ControlPositionObjects = m_Controls.layout->m_ControlPositionObjects;
    // The store and the settings controller must share one slider: selecting a control loads its
    // size into the slider, and the slider's value then sizes that control.
    layout.m_ScaleSlider = &slider;
    auto& editor = editorObject.AddComponent<zk::MobileLayoutSettingsController>();
    editor.m_ScaleSlider = &slider;
    editorObject.SetActive(true);
    Frames(1);

    GameObject& jump = Object("Controls/Jump");
    GameObject& reload = Object("WeaponControls/Reload");
    auto* jumpImage = jump.GetComponent<engine::Image>();
    auto* reloadImage = reload.GetComponent<engine::Image>();
    // Selecting comes before any use of the slider. It sets the value to the jump button's present
    // size of 150, so the change to 200 starts from the right control.
    editor.SetSelected(&jump, jumpImage, jump.GetComponent<zk::ControlPositionObject>(), true);
    EXPECT_FLOAT_EQ(slider.Value(), 150);
    slider.SetValue(200);
    EXPECT_EQ(jump.GetComponent<engine::RectTransform>()->Size(), (Vector2{200, 200}));
    EXPECT_FALSE(engine::Preferences::HasKey("Jump_size__x"));
    engine::PointerEventData up;
    // Setting the value by code involves no pointer, so the release has to be sent by hand to
    // trigger the write.
    scale.OnPointerUp(up);
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("Jump_size__x"), 200);
    editor.SetSelected(&reload, reloadImage, reload.GetComponent<zk::ControlPositionObject>(), true);
    EXPECT_EQ(jumpImage->GetColor(), zk::MobileLayoutSettingsController::kClearColor);
    EXPECT_EQ(reloadImage->GetColor(), zk::MobileLayoutSettingsController::kSelectedColor);

    // A reset both restores the size on the screen and writes the default over the stored 200, so
    // the next load does not bring the old size back.
    layout.Reset();
    EXPECT_EQ(jump.GetComponent<engine::RectTransform>()->Size(), (Vector2{150, 150}));
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("Jump_size__x"), 150);
}

TEST_F(StoredControlsTest, TheCrosshairColourIsStoredWithAPointWhateverTheLocaleAndReadInBothForms) {
    // A device whose numbers are written with a decimal comma, for the C library and for the streams.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the string that setlocale returns may be overwritten by the next
    // call.
    const std::string kept = before ? before : "C";
    // setlocale returns null when a locale is not installed, so a second one with a comma is
    // tried. If both are missing the test goes on with the streams' comma alone and says so at its
    // end.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    // The locale takes ownership of the facet and deletes it. The call returns the former global
    // locale, which is put back at the end so that later tests read and write numbers as before.
    const std::locale keptGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    EmptyScene();
    GameObject& row = GameObject::Create("Colours");
    row.SetActive(false);
    auto& selector = row.AddComponent<zk::CrossHairColorSelectorController>();
    std::vector<zk::CrossHairColor*> choices;
    const engine::Color colours[] = {{0, 0, 0, 1}, {1, 0.5f, 0, 1}, {0.25f, 1, 0.75f, 1}};
    // Each choice is a toggle with an image whose colour is the one it stands for. All are wired
    // to the selector while the row is inactive, because the first choice switches itself on when
    // the row starts.
    for (int id = 0; id < 3; ++id) {
        GameObject& toggleObject = GameObject::Create("Colour" + std::to_string(id), &row);
        auto& toggle = toggleObject.AddComponent<engine::Toggle>();
        auto& image = GameObject::Create("Image", &toggleObject).AddComponent<engine::Image>();
        image.SetColor(colours[id]);
        auto& choice = toggleObject.AddComponent<zk::CrossHairColor>();
        choice.m_Id = id;
        choice.m_ActivateToggle = &toggle;
        choice.m_CrossHairImage = &image;
        choice.m_CrossHairColorSelectorController = &selector;
        choices.push_back(&choice);
    }
    int announced = 0;
    const engine::EventToken token = zk::CrossHairColorSelectorController::OnChangedEvents().Add([&] { ++announced; });
    row.SetActive(true);
    Frames(1);
    EXPECT_TRUE(choices[0]->m_ActivateToggle->IsOn());
    EXPECT_EQ(zk::CrossHairColorSelectorController::GetCrossHairColor(), (engine::Color{0, 0, 0, 1}));

    choices[1]->m_ActivateToggle->SetIsOn(true);
    // The text holds red, green and blue joined by hyphens, without the alpha. A number written
    // with the locale's comma would give 1-0,5-0, which the reader rejects.
    EXPECT_EQ(engine::Preferences::GetString("crosshair-color-rgb"), "1-0.5-0");
    EXPECT_EQ(engine::Preferences::GetInt("crosshair-color"), 1);
    EXPECT_GE(announced, 1);
    EXPECT_FALSE(choices[0]->m_ActivateToggle->IsOn());
    EXPECT_TRUE(choices[1]->m_ActivateToggle->IsOn());
    // Turning the chosen one off turns it on again.
    choices[1]->m_ActivateToggle->SetIsOn(false);
    EXPECT_TRUE(choices[1]->m_ActivateToggle->IsOn());
    // The comma locales are still in force, so this checks reading as well as writing: 0.5 must
    // not be cut off at its point.
    Reopen();
    EXPECT_EQ(zk::CrossHairColorSelectorController::GetCrossHairColor(), (engine::Color{1, 0.5f, 0, 1}));

    struct Case {
        const char* stored;
        engine::Color read;
    };
    // The text may hold parts from 0 to 1 or parts up to 255. In the second case 127.5 / 255 gives
    // 0.5, while the parts of the third case are taken as they are. Alpha is 1 in both forms.
    for (const Case& c : {Case{"255-255-255", {1, 1, 1, 1}}, Case{"255-0-127.5", {1, 0, 0.5f, 1}},
                          Case{"0.25-1-0.75", {0.25f, 1, 0.75f, 1}}}) {
        engine::Preferences::SetString("crosshair-color-rgb", c.stored);
        EXPECT_EQ(zk::CrossHairColorSelectorController::GetCrossHairColor(), c.read) << c.stored;
    }
    // Too few parts, a decimal comma, words, a value that is not a number and a negative part:
    // each gives the default black and not a half-read colour.
    for (const char* damaged : {"1-0.5", "1,0-0-0", "red-green-blue", "nan-0-0", "-1-0-0"}) {
        engine::Preferences::SetString("crosshair-color-rgb", damaged);
        EXPECT_EQ(zk::CrossHairColorSelectorController::GetCrossHairColor(), (engine::Color{0, 0, 0, 1})) << damaged;
    }
    EXPECT_TRUE(Logged("the stored crosshair colour '1-0.5' does not read"));
    // The listener refers to a local counter, so it is removed before the test returns.
    zk::CrossHairColorSelectorController::OnChangedEvents().Remove(token);
    std::setlocale(LC_NUMERIC, kept.c_str());
    std::locale::global(keptGlobal);
    if (!comma) GTEST_LOG_(INFO) << "no comma C locale installed: the streams' comma locale was checked";
}

TEST_F(StoredControlsTest, TheMatchCrosshairTakesTheSettingsChoiceAtOnceAndStartsWithItInTheNextRun) {
    // The same HUD is built next to the settings page and later alone in the match, so one
    // function serves both scenes.
    auto matchHud = [](engine::Scene& scene) {
        GameObject& hud = scene.CreateGameObject("Hud");
        hud.AddComponent<engine::Canvas>();
        zk::AddMatchHudMonitors(hud);
    };
    LoadScene("Settings", [&](engine::Scene& scene) {
        scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
        GameObject& canvas = scene.CreateGameObject("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        zk::AddTouchControlsSettings(GameObject::Create("Controls", &canvas));
        matchHud(scene);
    });
    Frames(1);
    // Looked up anew at each use: the HUD is built again after the reopening, and a kept pointer
    // would belong to the old one.
    auto crosshairs = [] { return Object("Hud/Crosshairs").GetComponent<kit::CrosshairsMonitor>(); };
    const float alpha = zk::CrossHairSelectorHandler::kAlpha;
    // Nothing stored: the settings' default, black.
    EXPECT_EQ(crosshairs()->DefaultColor(), (engine::Color{0, 0, 0, alpha}));
    // No frame runs between the toggle and the checks, so the HUD has to take the colour inside
    // the change event. It uses the chosen red, green and blue with its own alpha in place of the
    // 1 that the selector gives.
    ASSERT_TRUE(engine::InputDriver::SetToggle("Canvas/Controls/Crosshair/Colour2", true));  // red
    EXPECT_EQ(crosshairs()->DefaultColor(), (engine::Color{1, 0, 0, alpha}));
    EXPECT_EQ(Object("Hud/Crosshairs").GetComponent<engine::Image>()->GetColor(), (engine::Color{1, 0, 0, alpha}));
    ASSERT_TRUE(engine::InputDriver::SetToggle("Canvas/Controls/Crosshair/Colour3", true));  // green
    EXPECT_EQ(crosshairs()->DefaultColor(), (engine::Color{0, 1, 0, alpha}));

    Reopen();  // the next run's match
    LoadScene("Match", matchHud);
    Frames(1);
    EXPECT_EQ(crosshairs()->DefaultColor(), (engine::Color{0, 1, 0, alpha}));
    // A HUD gone hears the choice no more: the next change reaches the new one alone.
    EXPECT_EQ(zk::CrossHairColorSelectorController::OnChangedEvents().Count(), 1u);
}

// Goes through the settings page as a player would and then builds the match from the store alone:
// rig, crosshair colour, and the place and size of the jump button must all arrive there.
TEST_F(StoredControlsTest, WhatTheSettingsPageChoosesIsWhatTheNextMatchPlays) {
    LoadScene("Settings", [](engine::Scene& scene) {
        scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
        GameObject& canvas = scene.CreateGameObject("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        zk::AddTouchControlsSettings(GameObject::Create("Controls", &canvas));
    });
    Frames(1);
    ASSERT_TRUE(engine::InputDriver::Click("Canvas/Controls/FireLayout/Basic"));
    ASSERT_TRUE(engine::InputDriver::SetToggle("Canvas/Controls/Crosshair/Colour2", true));
    // A finger drags the editor's jump button 100 pixels left; the size slider makes it bigger.
    const Vector2 from = Centre("Canvas/Controls/Editor/Jump");
    ASSERT_TRUE(engine::InputSystem::Get().TouchDown(0, from).Ok());
    Frames(1);
    // Five steps of 20 pixels, each with its own frame, so that the event system sees a press that
    // turns into a drag and not one jump.
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(engine::InputSystem::Get().TouchMove(0, {from.x - 20.0f * static_cast<float>(i), from.y}).Ok());
        Frames(1);
    }
    Up();
    Frames(1);
    // The place actually reached is kept for the comparison in the match, because the part of the
    // 100 pixels used up by the threshold is not fixed here. At least 60 must arrive, so x is 700
    // or less, and a level drag leaves y at -120.
    const Vector3 dragged = Object("Canvas/Controls/Editor/Jump").GetTransform().LocalPosition();
    EXPECT_LE(dragged.x, 760 - 60);  // the drag begins past the threshold
    EXPECT_FLOAT_EQ(dragged.y, -120);
    // The drag has left the jump button selected, so the slider sizes that button. The release
    // sent below is what stores the 200.
    ASSERT_TRUE(engine::InputDriver::SetSlider("Canvas/Controls/Editor/Size", 200));
    engine::PointerEventData release;
    Object("Canvas/Controls/Editor/Size").GetComponent<zk::SliderScale>()->OnPointerUp(release);

    Reopen();  // the next run
    ControlsScene();
    Hero();
    EXPECT_TRUE(Shown("WeaponControls/AimAndFire"));  // BASIC
    EXPECT_FALSE(Shown("WeaponControls/AimUnaimAndFire"));
    // Compared with the place read on the settings page, so the editor and the match must use the
    // same coordinates for a control.
    EXPECT_EQ(Object("Controls/Jump").GetTransform().LocalPosition(), dragged);
    EXPECT_EQ(Object("Controls/Jump").GetComponent<engine::RectTransform>()->Size(), (Vector2{200, 200}));
    EXPECT_EQ(zk::CrossHairColorSelectorController::GetCrossHairColor(), (engine::Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace controlstest
