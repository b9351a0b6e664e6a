/*
 * Builds the player's side of looking and aiming in a match scene: the camera states, the keyboard
 * rig, the small input HUD and the settings panel that tunes them. AddMatchCamerasAndInput runs in
 * a fixed order, since AddCameras keeps pointers to the label and speed lines made just before it,
 * and the settings helpers fill a panel that must already exist. Each helper creates its widgets
 * first and then hands their addresses to the component that works with them. AttachCharacterInput
 * is separate and is called for one character at a time.
 */
#include "content/scenes/MatchInputParts.hpp"

#include <string>

#include "characters/weapons/Switcher.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/camera/CameraControllerHandler.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "match/cameras/CameraStates.hpp"
#include "match/cameras/InGameSettingsManager.hpp"
#include "match/cameras/ObserverCameraController.hpp"
#include "match/cameras/SensitivityHandlers.hpp"
#include "match/gamepad/GameControllers.hpp"
#include "match/gamepad/KeyBindings.hpp"
#include "match/gamepad/KeyboardRig.hpp"

namespace content {

using engine::GameObject;
using namespace parts;

namespace {

// Every slider row shares this upper limit, so a starting value or a preset above 100 would not
// fit its slider.
constexpr float kSliderMax = 100;

// Sets the range before the value, so a start of 50 is applied against 100 and not against
// whatever limit the slider was made with. The value goes in without notifying, because building
// the panel is not a change made by the player.
engine::Slider& SliderRow(GameObject& parent, const char* name, float value) {
    auto& slider = GameObject::Create(name, &parent).AddComponent<engine::Slider>();
    slider.SetMaxValue(kSliderMax);
    slider.SetWholeNumbers(true);
    slider.SetValueWithoutNotify(value);
    return slider;
}

// All the camera states sit on the main camera and share its one CameraController, so they act on
// the same view. The label and the speed lines belong to the input HUD and must be created before
// this call.
void AddCameras(GameObject& mainCamera, engine::Text& label, GameObject& speedLines) {
    auto& controller = mainCamera.AddComponent<engine::kit::CameraController>();
    auto& handler = mainCamera.AddComponent<engine::kit::CameraControllerHandler>();
    auto& observer = mainCamera.AddComponent<zk::ObserverCameraController>();
    observer.m_CameraController = &controller;
    observer.m_CameraControllerHandler = &handler;
    observer.m_TargetLabel = &label;
    mainCamera.AddComponent<zk::LocalCameraFollow>().m_CameraController = &controller;
    mainCamera.AddComponent<zk::DashCameraState>().m_CameraController = &controller;
    mainCamera.AddComponent<zk::FullSpeedCameraState>().m_CameraController = &controller;
    auto& lines = mainCamera.AddComponent<zk::SpeedLinesCameraState>();
    lines.m_CameraController = &controller;
    lines.m_SpeedLines = &speedLines;
    mainCamera.AddComponent<zk::EnableAimAssistOnMobile>().m_camera = &mainCamera;
}

// Look and aim sensitivities with their presets.
void AddLookSettings(GameObject& panel) {
    GameObject& look = GameObject::Create("Look", &panel);
    auto& manager = look.AddComponent<zk::InGameSettingsManager>();
    // The starting values 10, 5, 10 and 1 are those of the Medium preset below; change both
    // together to keep the panel and that button in agreement.
    manager.m_SliderNormalSensitivity = &SliderRow(look, "LookSensitivity", 10);
    manager.m_SliderAimSensitivity = &SliderRow(look, "AimSensitivity", 5);
    manager.m_SliderSensitivitym_NormalMultiplier = &SliderRow(look, "LookMultiplier", 10);
    manager.m_SliderSensitivityAimMultiplier = &SliderRow(look, "AimMultiplier", 1);
    OnClick(Button(look, "Apply", "Apply"), manager, &zk::InGameSettingsManager::ApplyAndClose);

    GameObject& presets = GameObject::Create("Presets", &look);
    auto& bar = presets.AddComponent<zk::ToggleBar>();
    bar.inGameSettingsManager = &manager;
    const struct {
        const char* name;
        zk::PreSensitivityConfig config;
    } kPresets[] = {{"Low", {5, 3, 10, 1}}, {"Medium", {10, 5, 10, 1}}, {"High", {20, 10, 10, 2}}};
    // Counts in step with bar.toggles, so Low is 0, Medium 1 and High 2, and the index passed to
    // Select is the toggle's place in the list.
    int index = 0;
    for (const auto& preset : kPresets) {
        engine::Button& button = Button(presets, preset.name, preset.name);
        auto& toggle = button.GetGameObject().AddComponent<zk::ToggleBarButton>();
        toggle.index = index;
        toggle.button = &button;
        // Each image starts with the bar's unselected look; no preset is marked as chosen while
        // the panel is built.
        toggle.image = &button.GetGameObject().AddComponent<engine::Image>(bar.unSelectedToggle);
        toggle.toggleBar = &bar;
        toggle.config = preset.config;
        bar.toggles.emplace_back(&toggle);
        // The click comes long after this loop has ended, so the index is copied into the lambda
        // and the bar is held through a Ref that is tested before use.
        button.OnClick().AddListener([ref = engine::Ref<zk::ToggleBar>(&bar), index] {
            if (ref) ref->Select(index);
        });
        ++index;
    }
}

// The six camera sensitivities by aiming mode.
void AddCameraSettings(GameObject& panel) {
    GameObject& camera = GameObject::Create("Camera", &panel);
    auto& service = camera.AddComponent<zk::SensitivitySettingsService>();
    service.m_SliderGlobalSensitivity = &SliderRow(camera, "Global", 50);
    service.m_SliderNoScopeSensitivity = &SliderRow(camera, "NoScope", 25);
    // The vertical slider gets an object of its own around it, which the service receives next to
    // the slider; the 2x scope row below is built the same way.
    GameObject& noScopeY = GameObject::Create("NoScopeYRow", &camera);
    service.m_SliderNoScopeYContainer = &noScopeY;
    service.m_SliderNoScopeSensitivityY = &SliderRow(noScopeY, "NoScopeY", 25);
    service.m_Slider2XScopeSensitivity = &SliderRow(camera, "Scope2x", 20);
    GameObject& scopeY = GameObject::Create("Scope2xYRow", &camera);
    service.m_Slider2XScopeYContainer = &scopeY;
    service.m_Slider2XScopeSensitivityY = &SliderRow(scopeY, "Scope2xY", 20);
    service.m_SliderSniperScopeSensitivity = &SliderRow(camera, "SniperScope", 15);
    OnClick(Button(camera, "Save", "Save"), service, &zk::SensitivitySettingsService::SetSettings);
}

// One row per bindable action: its button selects it, its label shows the bound key.
void AddKeySettings(GameObject& root, GameObject& panel) {
    // The controller sits on the canvas root and not on the panel, so closing the panel does not
    // deactivate it.
    auto& keys = root.AddComponent<zk::KeyboardSettingsController>();
    keys.playing = true;
    GameObject& rows = GameObject::Create("Keys", &panel);
    // One prompt serves all the rows, and it starts hidden.
    engine::Text& ask = Label(rows, "PressAnyKey", "Press a key");
    ask.GetGameObject().SetActive(false);
    keys.pressAnyKey = &ask.GetGameObject();
    for (const zk::KeyboardMapRow& row : zk::KeyboardMapRows()) {
        engine::Button& button = Button(rows, row.m_Name, "");
        GameObject& object = button.GetGameObject();
        auto& setting = object.AddComponent<zk::KeyboardKeySettingController>();
        setting.m_Map = row.m_Map;
        setting.m_Axe = row.m_Axe;
        setting.m_Positive = row.m_Positive;
        setting.m_KeyboardSettingsController = &keys;
        // The true includes inactive objects in the search, which matters because the label lies
        // under a panel that can be closed while this runs.
        setting.m_KeyText = object.GetComponentInChildren<engine::Text>(true);
        setting.m_Image = &object.AddComponent<engine::Image>("ui/settings/key_row");
        OnClick(button, setting, &zk::KeyboardKeySettingController::Select);
    }
}

}  // namespace

void AddMatchCamerasAndInput(engine::Scene& scene, GameObject& mainCamera,
                             const std::vector<engine::CanvasGroup*>& touchControls) {
    // The keyboard rig before the key bindings, which are copied into it when the scene wakes.
    GameObject& rig = scene.CreateGameObject("KeyboardRig");
    rig.AddComponent<zk::KeyboardRig>().m_Axes = zk::KeyboardRig::DefaultAxes();

    GameObject& layout = scene.CreateGameObject("MobileLayout");
    // Null groups are skipped, and each remaining group gets a manager of its own on the same
    // layout object.
    for (engine::CanvasGroup* group : touchControls)
        if (group) layout.AddComponent<zk::MobileLayoutManager>().m_MobileControlsCanvasGroup = group;

    GameObject& hud = scene.CreateGameObject("InputHud");
    hud.AddComponent<engine::Canvas>();
    GameObject& icon = GameObject::Create("ControllerIcon", &hud);
    auto& iconGroup = icon.AddComponent<engine::CanvasGroup>();
    // The icon starts transparent while its object stays active; the monitor is given the group to
    // work through.
    iconGroup.SetAlpha(0);
    icon.AddComponent<engine::Image>("ui/hud/gamepad");
    Label(icon, "Label", "Gamepad connected");
    hud.AddComponent<zk::GameControllerEnabledMonitor>().m_ControllerIconCanvasGroup = &iconGroup;
    engine::Text& spectating = Label(hud, "Spectating", "");
    spectating.GetGameObject().SetActive(false);
    GameObject& speedLines = GameObject::Create("SpeedLines", &hud);
    speedLines.AddComponent<engine::Image>("ui/hud/speed_lines");
    speedLines.SetActive(false);
    AddCameras(mainCamera, spectating, speedLines);

    GameObject& settings = scene.CreateGameObject("InputSettings");
    settings.AddComponent<engine::Canvas>();
    GameObject& panel = Panel(settings, "Panel", false);
    // Open names the panel as the object to show, Close names it as the one to hide.
    Switches(Button(settings, "Open", "Controls"), &panel, nullptr);
    Switches(Button(panel, "Close", "Close"), nullptr, &panel);
    AddLookSettings(panel);
    AddCameraSettings(panel);
    AddKeySettings(settings, panel);
    // The developer's switch of the player input's look mode.
    GameObject& lookMode = GameObject::Create("LookMode", &panel);
    auto& modes = lookMode.AddComponent<engine::Dropdown>();
    // A dropdown reports its choice by position, here 0 to 3, so reordering these names changes
    // what a choice means.
    modes.AddOptions(std::vector<std::string>{"Engine smoothed", "Smoothed", "Raw", "Manual"});
    lookMode.AddComponent<zk::Switcher>().m_Dropdown = &modes;
}

// Bots leave at once, so they get neither the Player tag nor a sensitivity handler.
void AttachCharacterInput(GameObject& root, engine::kit::PlayerInput* input, bool isBot) {
    if (isBot) return;
    root.SetTag("Player");
    auto& handler = root.AddComponent<zk::TouchRigSensitivityHandler>();
    handler.SetEnabled(false);  // the owner's client turns it on
    handler.m_PlayerInput = input;
    handler.m_Character = &root;
    // The view is looked up on the root, so it has to be there before this call.
    handler.m_NetworkView = root.GetComponent<engine::rooms::NetworkView>();
}

}  // namespace content
