// Key rebinding in the match scene's settings panel, driven as the presenter drives it (clicks on the rows,
// injected keys over whole frames), stored in a real preferences file and read again by the next run's scene,
// whose keyboard rig then plays the action with the new key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/KitDeclarations.hpp"
#include "content/scenes/MatchInputParts.hpp"
#include "engine/Preferences.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/InputDriver.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/gamepad/KeyBindings.hpp"
#include "match/gamepad/KeyboardRig.hpp"
#include "support/EngineFixture.hpp"

namespace {

using engine::GameObject;
using engine::InputDriver;
using engine::KeyCode;
using engine::Preferences;
using zk::KeyboardMap;
using zk::KeyboardSettingsController;

class KeyBindingTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        file = std::filesystem::path(::testing::TempDir()) / ("zk-keys-" + std::to_string(::getpid()) + ".db");
        std::filesystem::remove(file);
        Preferences::Use(engine::PreferenceStore::OpenFile(file.string()));
        content::DeclareKitStates(engine::kit::StateManager::Get());
        content::DeclareInputActions(engine::InputSystem::Get());
    }
    void TearDown() override {
        Preferences::Use(nullptr);
        std::filesystem::remove(file);
        EngineFixture::TearDown();
    }

    // The match scene's input parts, as the map builds them.
    void LoadMatch(const std::string& name = "Match") {
        LoadScene(name, [](engine::Scene& scene) {
            scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
            GameObject& camera = scene.CreateGameObject("Main Camera");
            camera.SetTag(engine::Camera::kMainCameraTag);
            camera.AddComponent<engine::Camera>();
            GameObject& controls = scene.CreateGameObject("Controls");
            auto& group = controls.AddComponent<engine::CanvasGroup>();
            content::AddMatchCamerasAndInput(scene, camera, {&group});
        });
        Frames(1);
    }
    // A key pressed for a frame and let go, as the presenter's `key NAME` does.
    void Tap(KeyCode key) {
        engine::InputSystem::Get().KeyDown(key);
        Frames(1);
        engine::InputSystem::Get().KeyUp(key);
        Frames(1);
    }
    static std::string RowText(const char* row) {
        GameObject* object = InputDriver::FindObject(std::string("InputSettings/Panel/Keys/") + row);
        return object ? object->GetComponentInChildren<engine::Text>()->GetText() : "<no row>";
    }
    static void ClickRow(const char* row) {
        ASSERT_TRUE(InputDriver::Click(std::string("InputSettings/Panel/Keys/") + row));
    }
    static bool Asking() { return InputDriver::FindObject("InputSettings/Panel/Keys/PressAnyKey") != nullptr; }

    std::filesystem::path file;
};

TEST_F(KeyBindingTest, ARowTakesTheNextKeyIsStoredAndTheNextRunPlaysTheActionWithIt) {
    LoadMatch();
    ASSERT_TRUE(InputDriver::Click("InputSettings/Open"));
    Frames(1);
    // A fresh install shows the rig's own keys.
    EXPECT_EQ(RowText("JUMP"), "Space");
    EXPECT_EQ(RowText("LEFT"), "A");

    ClickRow("JUMP");
    EXPECT_TRUE(Asking());
    Tap(KeyCode::LeftShift);  // a key that arrives as no key event of its own: polled
    EXPECT_FALSE(Asking());
    EXPECT_EQ(Preferences::GetString("JUMP_key"), "LeftShift");
    EXPECT_EQ(RowText("JUMP"), "LeftShift");

    // Selecting a row twice cancels the capture and stores nothing.
    ClickRow("RELOAD");
    ClickRow("RELOAD");
    EXPECT_FALSE(Asking());
    Tap(KeyCode::T);
    EXPECT_FALSE(Preferences::HasKey("RELOAD_key"));

    // The same key for two actions keeps both bindings.
    ClickRow("CROUCH");
    Tap(KeyCode::LeftShift);
    EXPECT_EQ(Preferences::GetString("CROUCH_key"), "LeftShift");
    EXPECT_EQ(Preferences::GetString("JUMP_key"), "LeftShift");

    // The next run: the same file, a new match scene whose rig takes the stored keys.
    Preferences::Use(engine::PreferenceStore::OpenFile(file.string()));
    LoadMatch("NextRun");
    zk::KeyboardRig* rig = zk::KeyboardRig::Current();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->Key("Jump", true), KeyCode::LeftShift);
    EXPECT_EQ(rig->Key("Reload", true), KeyCode::R);
    engine::InputPlayer& player = *engine::Input::GetPlayer(0);
    engine::InputSystem::Get().KeyDown(KeyCode::LeftShift);
    Frames(1);
    EXPECT_TRUE(player.GetButtonDown("Jump"));
    EXPECT_TRUE(player.GetButton("Crouch"));
    engine::InputSystem::Get().KeyUp(KeyCode::LeftShift);
    engine::InputSystem::Get().KeyDown(KeyCode::Space);
    Frames(1);
    EXPECT_FALSE(player.GetButton("Jump"));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(KeyBindingTest, AStoredBindingThatIsNotAKeyFallsBackToTheRigsKeyWithOneLineAndTheOthersStay) {
    Preferences::SetString("JUMP_key", "Shfit");
    Preferences::SetString("UP_key", "");
    Preferences::SetString("RELOAD_key", "T");
    Preferences::SetFloat("sensitivity_noscope", 33);
    LoadMatch();
    zk::KeyboardRig* rig = zk::KeyboardRig::Current();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->Key("Jump", true), KeyCode::Space);
    EXPECT_EQ(rig->Key("Vertical", true), KeyCode::W);
    EXPECT_EQ(rig->Key("Reload", true), KeyCode::T);
    // The rows read the bindings again: still one line per damaged binding.
    ASSERT_TRUE(InputDriver::Click("InputSettings/Open"));
    Frames(1);
    EXPECT_EQ(RowText("JUMP"), "Space");
    EXPECT_EQ(RowText("RELOAD"), "T");
    EXPECT_EQ(Errors().size(), 2u);
    EXPECT_TRUE(Logged("JUMP_key"));
    EXPECT_TRUE(Logged("UP_key"));
    // The rest of the settings are as they were, and the damaged value is kept until a key is captured.
    EXPECT_FLOAT_EQ(Preferences::GetFloat("sensitivity_noscope"), 33);
    EXPECT_EQ(Preferences::GetString("JUMP_key"), "Shfit");

    ClickRow("JUMP");
    Tap(KeyCode::J);
    EXPECT_EQ(Preferences::GetString("JUMP_key"), "J");
    EXPECT_EQ(RowText("JUMP"), "J");
}

TEST(KeyboardMap, EveryActionsStoreKeyIsItsNameAndDrivesItsTableAxis) {
    const struct {
        KeyboardMap map;
        const char* key;
        const char* axe;
        bool positive;
    } rows[] = {
        {KeyboardMap::UP, "UP_key", "Vertical", true},
        {KeyboardMap::LEFT, "LEFT_key", "Horizontal", false},
        {KeyboardMap::RUN, "RUN_key", "Change Speeds", true},
        {KeyboardMap::ULTIMATE_WEAPON_ATTACK, "ULTIMATE_WEAPON_ATTACK_key", "UltimateWeapon", true},
        {KeyboardMap::PREVIOUS_WEAPON, "PREVIOUS_WEAPON_key", "Equip Previous Item", true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(KeyboardSettingsController::StoreKey(row.map), row.key);
        EXPECT_STREQ(zk::RowOf(row.map).m_Axe, row.axe);
        EXPECT_EQ(zk::RowOf(row.map).m_Positive, row.positive);
    }
    EXPECT_EQ(zk::KeyboardMapRows().size(), 12u);
    EXPECT_EQ(KeyboardSettingsController::GetKey("NotAKey"), std::nullopt);
}

}  // namespace
