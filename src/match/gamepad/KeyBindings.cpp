/*
 * Resolves which key an action uses, stores the player's choices and captures new ones from the
 * settings screen. A key is looked up in the preferences, then in the current keyboard rig, and
 * falls back to Space; Load pushes the resolved keys into the rig. For a rebind, a row's Select
 * reaches OnSelect, Update waits for a key press, EndCapture stores it, and the matching row
 * refreshes its label through the same lookup. The table in KeyboardMapRows links an action to its
 * preference name, rig axis and direction.
 */
#include "match/gamepad/KeyBindings.hpp"

#include <algorithm>
#include <set>

#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/gamepad/KeyboardRig.hpp"

namespace zk {

namespace {

using engine::KeyCode;

// Bindings already reported as unreadable: one line per key and process.
std::set<std::string>& Reported() {
    // SetKeyCode removes its key from this set, so a binding that becomes unreadable again after a
    // rebind is logged once more.
    static std::set<std::string> reported;
    return reported;
}

}  // namespace

const std::vector<KeyboardMapRow>& KeyboardMapRows() {
    // Two actions can share an axis and differ only in direction: UP is "Vertical" with true, DOWN
    // is "Vertical" with false. The name column also forms the preference key, so changing a name
    // loses the binding stored under the old one.
    static const std::vector<KeyboardMapRow> rows{
        {KeyboardMap::UP, "UP", "Vertical", true},
        {KeyboardMap::DOWN, "DOWN", "Vertical", false},
        {KeyboardMap::LEFT, "LEFT", "Horizontal", false},
        {KeyboardMap::RIGHT, "RIGHT", "Horizontal", true},
        {KeyboardMap::RUN, "RUN", "Change Speeds", true},
        {KeyboardMap::JUMP, "JUMP", "Jump", true},
        {KeyboardMap::RELOAD, "RELOAD", "Reload", true},
        {KeyboardMap::CROUCH, "CROUCH", "Crouch", true},
        {KeyboardMap::ULTIMATE_CHARACTER_ATTACK, "ULTIMATE_CHARACTER_ATTACK", "UltimateCharacter", true},
        {KeyboardMap::ULTIMATE_WEAPON_ATTACK, "ULTIMATE_WEAPON_ATTACK", "UltimateWeapon", true},
        {KeyboardMap::PREVIOUS_WEAPON, "PREVIOUS_WEAPON", "Equip Previous Item", true},
        {KeyboardMap::NEXT_WEAPON, "NEXT_WEAPON", "Equip Next Item", true},
    };
    return rows;
}

const KeyboardMapRow& RowOf(KeyboardMap map) {
    // An action outside the table gets this default-built row. It is static like the table, so the
    // returned reference stays valid.
    static const KeyboardMapRow none;
    for (const KeyboardMapRow& row : KeyboardMapRows())
        if (row.m_Map == map) return row;
    return none;
}

const char* KeyboardMapName(KeyboardMap map) { return RowOf(map).m_Name; }

// ---- KeyboardSettingsController: reading and storing

std::string KeyboardSettingsController::StoreKey(KeyboardMap key) { return std::string(KeyboardMapName(key)) + "_key"; }

std::optional<KeyCode> KeyboardSettingsController::GetKey(std::string_view serialized) {
    return engine::KeyCodeFromName(serialized);
}

// For UP this tries the preference "UP_key", then the rig's positive key on "Vertical", then
// Space. A stored name that cannot be parsed is treated like an absent one.
KeyCode KeyboardSettingsController::GetKeyCode(KeyboardMap key, std::string_view axe, bool positive) {
    const std::string storeKey = StoreKey(key);
    if (engine::Preferences::HasKey(storeKey)) {
        const std::string stored = engine::Preferences::GetString(storeKey);
        if (std::optional<KeyCode> code = GetKey(stored)) return *code;
        if (Reported().insert(storeKey).second)
            engine::Log::Error("[input] the stored key binding " + storeKey + " = \"" + stored +
                               "\" is not a key; the default key is used");
    }
    if (KeyboardRig* rig = KeyboardRig::Current())
        if (std::optional<KeyCode> code = rig->Key(axe, positive)) return *code;
    return KeyCode::Space;
}

void KeyboardSettingsController::SetKeyCode(KeyboardMap key, KeyCode code) {
    if (key == KeyboardMap::NONE) return;
    engine::Preferences::SetString(StoreKey(key), engine::KeyCodeName(code));
    Reported().erase(StoreKey(key));
}

// changeRig picks the destination: true changes only the live rig, false only the stored
// preference. Without a current rig neither is written.
void KeyboardSettingsController::SetAxisKey(KeyboardMap map, KeyCode code, bool changeRig) {
    KeyboardRig* rig = KeyboardRig::Current();
    if (!rig) return;
    const KeyboardMapRow& row = RowOf(map);
    if (changeRig)
        rig->SetKey(row.m_Axe, row.m_Positive, code);
    else
        SetKeyCode(map, code);
}

namespace {
// Takes axis and direction from the table, so the getters below cannot disagree with the setters,
// which use the same row.
KeyCode Bound(KeyboardMap map) {
    const KeyboardMapRow& row = RowOf(map);
    return KeyboardSettingsController::GetKeyCode(map, row.m_Axe, row.m_Positive);
}
}  // namespace

KeyCode KeyboardSettingsController::GetUp() { return Bound(KeyboardMap::UP); }
KeyCode KeyboardSettingsController::GetDown() { return Bound(KeyboardMap::DOWN); }
KeyCode KeyboardSettingsController::GetLeft() { return Bound(KeyboardMap::LEFT); }
KeyCode KeyboardSettingsController::GetRight() { return Bound(KeyboardMap::RIGHT); }
KeyCode KeyboardSettingsController::GetRun() { return Bound(KeyboardMap::RUN); }
KeyCode KeyboardSettingsController::GetJump() { return Bound(KeyboardMap::JUMP); }
KeyCode KeyboardSettingsController::GetReload() { return Bound(KeyboardMap::RELOAD); }
KeyCode KeyboardSettingsController::GetCrouch() { return Bound(KeyboardMap::CROUCH); }
KeyCode KeyboardSettingsController::GetUltimateCharacter() { return Bound(KeyboardMap::ULTIMATE_CHARACTER_ATTACK); }
KeyCode KeyboardSettingsController::GetUltimateWeapon() { return Bound(KeyboardMap::ULTIMATE_WEAPON_ATTACK); }
KeyCode KeyboardSettingsController::GetEquipPrevious() { return Bound(KeyboardMap::PREVIOUS_WEAPON); }
KeyCode KeyboardSettingsController::GetEquipNext() { return Bound(KeyboardMap::NEXT_WEAPON); }

void KeyboardSettingsController::SetUp(KeyCode c, bool r) { SetAxisKey(KeyboardMap::UP, c, r); }
void KeyboardSettingsController::SetDown(KeyCode c, bool r) { SetAxisKey(KeyboardMap::DOWN, c, r); }
void KeyboardSettingsController::SetLeft(KeyCode c, bool r) { SetAxisKey(KeyboardMap::LEFT, c, r); }
void KeyboardSettingsController::SetRight(KeyCode c, bool r) { SetAxisKey(KeyboardMap::RIGHT, c, r); }
void KeyboardSettingsController::SetRun(KeyCode c, bool r) { SetAxisKey(KeyboardMap::RUN, c, r); }
void KeyboardSettingsController::SetJump(KeyCode c, bool r) { SetAxisKey(KeyboardMap::JUMP, c, r); }
void KeyboardSettingsController::SetReload(KeyCode c, bool r) { SetAxisKey(KeyboardMap::RELOAD, c, r); }
void KeyboardSettingsController::SetCrouch(KeyCode c, bool r) { SetAxisKey(KeyboardMap::CROUCH, c, r); }
void KeyboardSettingsController::SetUltimateCharacterAttack(KeyCode c, bool r) {
    SetAxisKey(KeyboardMap::ULTIMATE_CHARACTER_ATTACK, c, r);
}
void KeyboardSettingsController::SetUltimateWeaponAttack(KeyCode c, bool r) {
    SetAxisKey(KeyboardMap::ULTIMATE_WEAPON_ATTACK, c, r);
}
void KeyboardSettingsController::SetPreviousWeapon(KeyCode c, bool r) {
    SetAxisKey(KeyboardMap::PREVIOUS_WEAPON, c, r);
}
void KeyboardSettingsController::SetNextWeapon(KeyCode c, bool r) { SetAxisKey(KeyboardMap::NEXT_WEAPON, c, r); }

void KeyboardSettingsController::Load() {
    // Every binding is read before any is written, so a rig key written early cannot stand in for a later
    // action's default.
    const KeyCode up = GetUp(), down = GetDown(), right = GetRight(), left = GetLeft(), run = GetRun(),
                  jump = GetJump(), crouch = GetCrouch(), reload = GetReload(), ultimate = GetUltimateCharacter(),
                  weaponUltimate = GetUltimateWeapon(), next = GetEquipNext(), previous = GetEquipPrevious();
    // Passing true sends these writes to the rig only, so a default that came from the rig or from
    // Space is not saved as the player's choice.
    SetUp(up, true);
    SetDown(down, true);
    SetRight(right, true);
    SetLeft(left, true);
    SetRun(run, true);
    SetJump(jump, true);
    SetCrouch(crouch, true);
    SetReload(reload, true);
    SetUltimateCharacterAttack(ultimate, true);
    SetUltimateWeaponAttack(weaponUltimate, true);
    SetPreviousWeapon(previous, true);
    SetNextWeapon(next, true);
}

// ---- KeyboardSettingsController: capture

void KeyboardSettingsController::Awake() {
    // Only with playing set does creation push the bindings into the rig.
    if (playing) Load();
}

void KeyboardSettingsController::OnSelect(KeyboardMap action) {
    // Selecting another action while listening switches the capture to it; selecting the same one
    // again cancels. A finished capture resets the selection to NONE, so the same row can start
    // anew.
    if (action != selectedActionId) {
        listening = true;
        selectedActionId = action;
        if (engine::GameObject* ask = pressAnyKey.Get()) ask->SetActive(true);
        return;
    }
    selectedActionId = KeyboardMap::NONE;
    if (engine::GameObject* ask = pressAnyKey.Get()) ask->SetActive(false);
    listening = false;
}

void KeyboardSettingsController::AddKeyBoardSettings(KeyboardKeySettingController& row) {
    // The row's callback holds a raw pointer to this controller, which must therefore outlive any
    // use of it. The other direction goes through a Ref, and a row that no longer resolves is
    // skipped.
    row.OnSelected([this](KeyboardMap action) { OnSelect(action); });
    engine::Ref<KeyboardKeySettingController> ref(&row);
    onChangeds.emplace_back([ref](KeyboardMap changed) {
        if (KeyboardKeySettingController* r = ref.Get()) r->OnChanged(changed);
    });
}

// Update leaves these out of its main loop and tries them last, so a letter pressed in the same
// frame as Left Shift wins.
std::vector<KeyCode> KeyboardSettingsController::GetBuguedKeys() {
    return {KeyCode::LeftShift, KeyCode::RightShift, KeyCode::LeftControl, KeyCode::RightControl};
}

void KeyboardSettingsController::EndCapture(KeyCode key) {
    if (!listening || selectedActionId == KeyboardMap::NONE || key == KeyCode::None) return;
    // Stored before the callbacks run, because a row's OnChanged reads the key back through
    // GetKeyCode.
    SetKeyCode(selectedActionId, key);
    // Looping over a copy keeps the iteration valid if a callback adds a row. The selection is
    // cleared only afterwards, since it is the callbacks' argument.
    const std::vector<std::function<void(KeyboardMap)>> callbacks = onChangeds;
    for (const auto& callback : callbacks)
        if (callback) callback(selectedActionId);
    selectedActionId = KeyboardMap::NONE;
    if (engine::GameObject* ask = pressAnyKey.Get()) ask->SetActive(false);
    listening = false;
}

void KeyboardSettingsController::Update() {
    if (!listening) return;
    // The keyboard's key events first (every key but the pointer buttons), then the keys polled apart.
    const std::vector<KeyCode> polled = GetBuguedKeys();
    // The first key found in code order ends the search, so a capture takes one key. Mouse buttons
    // 0 to 2 are skipped, so clicking a row is not taken as its new key.
    for (int k = 1; k < engine::kKeyCodeCount; ++k) {
        const auto key = static_cast<KeyCode>(k);
        if (key == KeyCode::Mouse0 || key == KeyCode::Mouse1 || key == KeyCode::Mouse2) continue;
        if (std::find(polled.begin(), polled.end(), key) != polled.end()) continue;
        if (engine::Input::GetKeyDown(key)) return EndCapture(key);
    }
    for (KeyCode key : polled)
        if (engine::Input::GetKeyDown(key)) return EndCapture(key);
}

// ---- KeyboardKeySettingController

void KeyboardKeySettingController::Awake() {
    if (KeyboardSettingsController* controller = m_KeyboardSettingsController.Get())
        controller->AddKeyBoardSettings(*this);
    Init();
}

void KeyboardKeySettingController::Init() {
    if (engine::Text* label = m_KeyText.Get())
        label->SetText(engine::KeyCodeName(KeyboardSettingsController::GetKeyCode(m_Map, m_Axe, m_Positive)));
    // This is the colour FixedUpdate restores; calling Init while the row is highlighted would
    // record the selected colour instead.
    if (engine::Image* image = m_Image.Get()) m_InitialColor = image->GetColor();
}

void KeyboardKeySettingController::Select() {
    if (m_OnSelected) m_OnSelected(m_Map);
}

void KeyboardKeySettingController::OnChanged(KeyboardMap mapChanged) {
    // The controller notifies its registered rows of any change, so each row filters for its own
    // action.
    if (mapChanged != m_Map) return;
    if (engine::Text* label = m_KeyText.Get())
        label->SetText(engine::KeyCodeName(KeyboardSettingsController::GetKeyCode(m_Map, m_Axe, m_Positive)));
}

void KeyboardKeySettingController::FixedUpdate() {
    engine::Image* image = m_Image.Get();
    const KeyboardSettingsController* controller = m_KeyboardSettingsController.Get();
    if (!image || !controller) return;
    // The highlight is derived from the controller's selection at each fixed step, so a cancelled
    // or finished capture resets it without a notification.
    image->SetColor(controller->selectedActionId == m_Map ? m_SelectedColor : m_InitialColor);
}

}  // namespace zk
