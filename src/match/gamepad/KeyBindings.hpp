#pragma once
// Keyboard key rebinding. Twelve match actions (KeyboardMap) can be bound to keys: the player selects a row,
// presses a key, and the binding is stored under the action's name + "_key" (JUMP_key = "LeftShift"). When
// the match scene starts (`playing`), the stored bindings are copied into the keyboard rig's axes, which the
// match input reads.
//
// A stored binding that is not a key name (damaged, from another version) reads as the rig's own key of that
// axis side, with one "[input]" error line per key; the other bindings are untouched. Bindings are stored only
// from captured keys. No conflict is checked: two actions may share a key.
// Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/input/KeyCode.hpp"
#include "framework/Controller.hpp"

namespace engine {
class Text;
class Image;
}  // namespace engine

namespace zk {

enum class KeyboardMap {
    NONE = 0,
    UP = 1,
    DOWN = 2,
    LEFT = 3,
    RIGHT = 4,
    RUN = 5,
    JUMP = 6,
    RELOAD = 7,
    CROUCH = 8,
    ULTIMATE_CHARACTER_ATTACK = 9,
    ULTIMATE_WEAPON_ATTACK = 10,
    PREVIOUS_WEAPON = 11,
    NEXT_WEAPON = 12,
};

// An action's row of the binding table: its name, the rig axis and the side it drives.
struct KeyboardMapRow {
    KeyboardMap m_Map = KeyboardMap::NONE;
    const char* m_Name = "NONE";
    const char* m_Axe = "";
    bool m_Positive = true;
};

// The twelve bindable actions in table order.
const std::vector<KeyboardMapRow>& KeyboardMapRows();
const KeyboardMapRow& RowOf(KeyboardMap map);
// "JUMP"; "NONE" for NONE.
const char* KeyboardMapName(KeyboardMap map);

class KeyboardKeySettingController;

class KeyboardSettingsController final : public Controller {
public:
    engine::Ref<engine::GameObject> pressAnyKey;
    KeyboardMap selectedActionId = KeyboardMap::NONE;
    bool playing = false;
    bool listening = false;
    std::vector<std::function<void(KeyboardMap)>> onChangeds;

    // The key bound to an action: the stored binding; else the rig's key of that axis side; else Space.
    static engine::KeyCode GetKeyCode(KeyboardMap key, std::string_view axe, bool positive);
    static void SetKeyCode(KeyboardMap key, engine::KeyCode code);
    static void SetKey(KeyboardMap kMap, engine::KeyCode kCode) { SetKeyCode(kMap, kCode); }
    // A key code name ("LeftShift"); nothing when it is not one.
    static std::optional<engine::KeyCode> GetKey(std::string_view serialized);
    // The preference key of an action's binding.
    static std::string StoreKey(KeyboardMap key);

    static engine::KeyCode GetUp();
    static engine::KeyCode GetDown();
    static engine::KeyCode GetLeft();
    static engine::KeyCode GetRight();
    static engine::KeyCode GetRun();
    static engine::KeyCode GetJump();
    static engine::KeyCode GetReload();
    static engine::KeyCode GetCrouch();
    static engine::KeyCode GetUltimateCharacter();
    static engine::KeyCode GetUltimateWeapon();
    static engine::KeyCode GetEquipPrevious();
    static engine::KeyCode GetEquipNext();
    // changeRig: write the key into the rig (nothing stored); else store the binding (the rig untouched).
    // Without a rig nothing happens.
    static void SetUp(engine::KeyCode code, bool changeRig);
    static void SetDown(engine::KeyCode code, bool changeRig);
    static void SetLeft(engine::KeyCode code, bool changeRig);
    static void SetRight(engine::KeyCode code, bool changeRig);
    static void SetRun(engine::KeyCode code, bool changeRig);
    static void SetJump(engine::KeyCode code, bool changeRig);
    static void SetReload(engine::KeyCode code, bool changeRig);
    static void SetCrouch(engine::KeyCode code, bool changeRig);
    static void SetUltimateCharacterAttack(engine::KeyCode code, bool changeRig);
    static void SetUltimateWeaponAttack(engine::KeyCode code, bool changeRig);
    static void SetPreviousWeapon(engine::KeyCode code, bool changeRig);
    static void SetNextWeapon(engine::KeyCode code, bool changeRig);

    // Copies the twelve bindings into the rig.
    static void Load();
    // Starts capturing for the action, or cancels when it is the one being captured.
    void OnSelect(KeyboardMap action);
    [[nodiscard]] KeyboardMap Selected() const { return selectedActionId; }
    void AddKeyBoardSettings(KeyboardKeySettingController& row);
    // Keys that arrive as no key event of their own and are polled: left/right Shift, left/right Control.
    static std::vector<engine::KeyCode> GetBuguedKeys();
    using Controller::Initialize;
    void Initialize(const ParamsPtr& /*params*/) override {}

    // Ends the capture with the key (what a key press does while listening).
    void EndCapture(engine::KeyCode key);

protected:
    // Creation: in the match scene, the bindings go into the rig.
    void Awake() override;
    // Every frame while listening: the first key pressed this frame ends the capture.
    void Update() override;

private:
    static void SetAxisKey(KeyboardMap map, engine::KeyCode code, bool changeRig);
};

class KeyboardKeySettingController final : public engine::Behaviour {
public:
    KeyboardMap m_Map = KeyboardMap::NONE;
    std::string m_Axe;
    bool m_Positive = true;
    engine::Ref<KeyboardSettingsController> m_KeyboardSettingsController;
    engine::Ref<engine::Text> m_KeyText;
    engine::Ref<engine::Image> m_Image;
    engine::Color m_SelectedColor{1.0f, 0.8f, 0.2f, 1.0f};
    engine::Color m_InitialColor;
    std::function<void(KeyboardMap)> m_OnSelected;
    bool m_Selected = false;
    std::function<void(KeyboardMap)> m_OnChanged;

    // The label shows the bound key; the image's colour is kept as the unselected one.
    void Init();
    // The row's button: selects its action.
    void Select();
    void OnSelected(std::function<void(KeyboardMap)> callback) { m_OnSelected = std::move(callback); }
    // A binding changed: this row's refreshes its label.
    void OnChanged(KeyboardMap mapChanged);

protected:
    // Creation: registers with the controller, then Init.
    void Awake() override;
    // Each physics step: the selected colour while the controller captures this row's action.
    void FixedUpdate() override;
};

}  // namespace zk
