// The camera sensitivity of the local character by aiming mode, over whole frames: the aim button (Fire2)
// pressed and released through the input map, the controller list injected as the device reports it, the
// stored values read from the preference store (damaged ones too) and the settings screen's sliders.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "characters/SensitivityValuesManager.hpp"
#include "content/KitCharacterTemplate.hpp"
#include "content/KitDeclarations.hpp"
#include "engine/EventBus.hpp"
#include "engine/Preferences.hpp"
#include "engine/input/Input.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/StateManager.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/items/Item.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/cameras/SensitivityHandlers.hpp"
#include "matchcameras/KitSceneFixture.hpp"

namespace {

using engine::GameObject;
using engine::Preferences;
using engine::Vector2;
using zk::SensitivityValuesManager;
namespace kit = engine::kit;

// A decimal comma, as a German device would print numbers.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

class SensitivityTest : public cameratest::KitSceneTest {
protected:
    void SetUp() override {
        KitSceneTest::SetUp();
        SensitivityValuesManager::Loaded = false;  // class-wide: as a new process has it
    }

    // A kit character with the handler as the owning client has it: enabled before its first frame.
    zk::TouchRigSensitivityHandler& Character() {
        GameObject& root = GameObject::Create("Hero");
        root.SetActive(false);
        parts = content::BuildKitCharacter(root);
        auto& handler = root.AddComponent<zk::TouchRigSensitivityHandler>();
        handler.m_PlayerInput = parts.input;
        handler.m_Character = &root;
        handler.m_HasController = kit::PlayerInput::IsControllerConnected(engine::InputSystem::Get().JoystickNames());
        root.SetActive(true);
        Frames(1);
        return handler;
    }
    Vector2 Look() const { return parts.input->LookSensitivity(); }
    void Aim(bool down) {
        if (down)
            engine::InputSystem::Get().PressAction("Fire2");
        else
            engine::InputSystem::Get().ReleaseAction("Fire2");
        Frames(2);
    }
    // The equip ability's notice that a weapon is about to be equipped.
    void Equip(int animatorItemId) {
        GameObject& weapon = GameObject::Create("Weapon", parts.items);
        auto& item = weapon.AddComponent<kit::Item>();
        item.m_AnimatorItemID = animatorItemId;
        engine::EventBus::Execute(parts.root, kit::events::OnAbilityWillEquipItem.name, &item, 0);
    }

    content::KitCharacterParts parts;
};

void ExpectLook(Vector2 look, float x, float y) {
    EXPECT_NEAR(look.x, x, 1e-5f);
    EXPECT_NEAR(look.y, y, 1e-5f);
}

TEST_F(SensitivityTest, FirstRunOnTouchTurnsByTheDefaultsOfEachAimingModeAndWritesThem) {
    zk::TouchRigSensitivityHandler& handler = Character();
    ExpectLook(Look(), 0.25f, 0.25f);
    for (const char* key : SensitivityValuesManager::kKeys) EXPECT_TRUE(Preferences::HasKey(key)) << key;

    Aim(true);
    ExpectLook(Look(), 0.2f, 0.2f);
    Aim(false);
    ExpectLook(Look(), 0.25f, 0.25f);

    // A sniper weapon equipped while aiming changes nothing until the next aim starts.
    Aim(true);
    Equip(zk::SensitivityHandler::kSniperAnimatorItemId);
    EXPECT_TRUE(handler.IsSniper());
    ExpectLook(Look(), 0.2f, 0.2f);
    Aim(false);
    Aim(true);
    ExpectLook(Look(), 0.15f, 0.15f);

    // A settings change while aiming returns to the no-scope values.
    Preferences::SetFloat(SensitivityValuesManager::kNoScopeKey, 40);
    engine::EventBus::Execute(zk::SensitivityHandler::kSensitivityChangeEvent);
    ExpectLook(Look(), 0.4f, 0.25f);
    EXPECT_FLOAT_EQ(SensitivityValuesManager::SensitivityNoScope, 40);
    EXPECT_TRUE(SensitivityValuesManager::Loaded);
}

TEST_F(SensitivityTest, AZeroTouchValueNeverFreezesTheCameraButASniperZeroDoes) {
    SensitivityValuesManager::LoadValues(50, 0, 0, 0, 0, 0);
    Character();
    ExpectLook(Look(), 0.01f, 0.01f);
    Aim(true);
    ExpectLook(Look(), 0.01f, 0.01f);
    Aim(false);
    Equip(zk::SensitivityHandler::kSniperAnimatorItemId);
    Aim(true);
    ExpectLook(Look(), 0.0f, 0.0f);
}

TEST_F(SensitivityTest, AGamepadMapsThroughTheCurveAndConnectingOneReloadsTheStoredValues) {
    Character();
    ExpectLook(Look(), 0.25f, 0.25f);
    Preferences::SetFloat(SensitivityValuesManager::kNoScopeYKey, 16);

    // The player input checks the controllers once a second: the change arrives within the next check.
    engine::InputSystem::Get().SetJoystickNames({"Xbox Wireless Controller"});
    ASSERT_TRUE(Until([&] { return parts.input->ControllerConnected(); }, 200));
    ExpectLook(Look(), std::pow(25.0f, 1.5f) / 100, std::pow(16.0f, 1.5f) / 100);  // 1.25 and 0.64
    Aim(true);
    ExpectLook(Look(), std::pow(20.0f, 1.5f) / 100, std::pow(20.0f, 1.5f) / 100);
}

TEST_F(SensitivityTest, AFingerprintReaderIsNoController) {
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{"uinput-goodix"}, std::vector<std::string>{"Gamepad", "uinput-fpc"}}) {
        EXPECT_FALSE(kit::PlayerInput::IsControllerConnected(names)) << names.front();
    }
    engine::InputSystem::Get().SetJoystickNames({"uinput-goodix"});
    Character();
    Seconds(2.5f);
    EXPECT_FALSE(parts.input->ControllerConnected());
    ExpectLook(Look(), 0.25f, 0.25f);
}

// Stored values that are not numbers: each takes its default with one error line and the others stay; a number
// kept as text reads in the invariant form whatever the locale prints.
TEST_F(SensitivityTest, StoredValuesThatAreNotNumbersTakeTheirDefaultsWhateverTheLocale) {
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    Preferences::SetFloat(SensitivityValuesManager::kNoScopeKey, std::numeric_limits<float>::quiet_NaN());
    Preferences::SetFloat(SensitivityValuesManager::kNoScopeYKey, std::numeric_limits<float>::infinity());
    Preferences::SetString(SensitivityValuesManager::k2xScopeKey, "zwanzig");
    Preferences::SetString(SensitivityValuesManager::k2xScopeYKey, "12.5");
    Preferences::SetFloat(SensitivityValuesManager::kSniperScopeKey, 30);

    const zk::SensitivityValues v = SensitivityValuesManager::WriteDefaultsAndRead();
    std::locale::global(previous);
    EXPECT_FLOAT_EQ(v.m_NoScope, 25);
    EXPECT_FLOAT_EQ(v.m_NoScopeY, 25);
    EXPECT_FLOAT_EQ(v.m_2xScope, 20);
    EXPECT_FLOAT_EQ(v.m_2xScopeY, 12.5f);
    EXPECT_FLOAT_EQ(v.m_SniperScope, 30);
    EXPECT_EQ(Errors().size(), 3u);
    // The damaged keys now hold their defaults as numbers; the rest is as it was.
    EXPECT_FLOAT_EQ(Preferences::GetFloat(SensitivityValuesManager::kNoScopeKey), 25);
    EXPECT_FLOAT_EQ(Preferences::GetFloat(SensitivityValuesManager::k2xScopeKey), 20);
    EXPECT_EQ(Preferences::GetString(SensitivityValuesManager::k2xScopeYKey), "12.5");
}

TEST_F(SensitivityTest, AHandlerNeverTurnsByNaNFromStorage) {
    Preferences::SetFloat(SensitivityValuesManager::kNoScopeKey, std::numeric_limits<float>::quiet_NaN());
    Character();
    ExpectLook(Look(), 0.25f, 0.25f);
    EXPECT_TRUE(Logged("sensitivity_noscope"));
}

class SensitivityScreenTest : public SensitivityTest {
protected:
    zk::SensitivitySettingsService& Screen() {
        GameObject& screen = GameObject::Create("Sensitivity");
        screen.SetActive(false);
        auto& service = screen.AddComponent<zk::SensitivitySettingsService>();
        auto slider = [&screen](const char* name) {
            auto& s = GameObject::Create(name, &screen).AddComponent<engine::Slider>();
            s.SetMaxValue(100);
            return &s;
        };
        service.m_SliderGlobalSensitivity = slider("Global");
        service.m_SliderNoScopeSensitivity = slider("NoScope");
        service.m_SliderNoScopeYContainer = &GameObject::Create("NoScopeYRow", &screen);
        service.m_SliderNoScopeSensitivityY = slider("NoScopeY");
        service.m_Slider2XScopeSensitivity = slider("Scope2x");
        service.m_Slider2XScopeYContainer = &GameObject::Create("Scope2xYRow", &screen);
        service.m_Slider2XScopeSensitivityY = slider("Scope2xY");
        service.m_SliderSniperScopeSensitivity = slider("Sniper");
        screen.SetActive(true);
        return service;
    }
};

TEST_F(SensitivityScreenTest, WithoutAControllerTheVerticalKeysFollowTheHorizontalSliders) {
    zk::SensitivitySettingsService& screen = Screen();
    EXPECT_FALSE(screen.m_SliderNoScopeYContainer->ActiveSelf());
    EXPECT_FLOAT_EQ(screen.m_SliderNoScopeSensitivity->Value(), 25);
    int changes = 0;
    engine::EventBus::Register(zk::SensitivityHandler::kSensitivityChangeEvent, [&changes] { ++changes; });

    screen.m_SliderNoScopeSensitivity->SetValue(33);
    screen.m_SliderNoScopeSensitivityY->SetValue(90);  // hidden: not taken
    screen.More(screen.m_Slider2XScopeSensitivity.Get());
    screen.SetSettings();
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(Preferences::GetFloat(SensitivityValuesManager::kNoScopeYKey), 33);
    EXPECT_FLOAT_EQ(Preferences::GetFloat(SensitivityValuesManager::k2xScopeKey), 21);
    EXPECT_FLOAT_EQ(Preferences::GetFloat(SensitivityValuesManager::k2xScopeYKey), 21);
}

TEST_F(SensitivityScreenTest, WithAControllerTheVerticalSlidersShowAndAreStored) {
    engine::InputSystem::Get().SetJoystickNames({"Gamepad"});
    Frames(1);
    zk::SensitivitySettingsService& screen = Screen();
    EXPECT_TRUE(screen.m_SliderNoScopeYContainer->ActiveSelf());
    screen.m_SliderNoScopeSensitivityY->SetValue(90);
    screen.Less(screen.m_SliderNoScopeSensitivity.Get());
    screen.SetSettings();
    EXPECT_FLOAT_EQ(Preferences::GetFloat(SensitivityValuesManager::kNoScopeKey), 24);
    EXPECT_FLOAT_EQ(Preferences::GetFloat(SensitivityValuesManager::kNoScopeYKey), 90);
}

}  // namespace
