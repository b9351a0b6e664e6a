/*
 * Turns held keys into input actions through a table of named axes. Enabled rigs stand in one
 * shared list, and Current hands out the front one, whose keys other code looks up or rewrites by
 * axis name and side. Sample reads the same table, so a rewritten key counts from the next sample
 * on. DefaultAxes looks up the action ids when it is called, so the action map must be filled
 * before that.
 */
#include "match/gamepad/KeyboardRig.hpp"

#include <algorithm>

#include "engine/input/Input.hpp"

namespace zk {

namespace {

// The action of a rig axis: its name as the action map holds it, or with underscores for its spaces.
int ActionFor(std::string_view name) {
    // "Change Speeds" is looked up as written, then as "Change_Speeds". With neither in the map
    // the id is -1, and Sample passes over that axis.
    engine::InputSystem& input = engine::InputSystem::Get();
    if (const engine::InputAction* action = input.FindAction(name)) return action->id;
    std::string underscored(name);
    std::replace(underscored.begin(), underscored.end(), ' ', '_');
    const engine::InputAction* action = input.FindAction(underscored);
    return action ? action->id : -1;
}

}  // namespace

std::vector<KeyboardRig*>& KeyboardRig::Rigs() {
    static std::vector<KeyboardRig*> rigs;
    return rigs;
}

// With A enabled before B, A is current. Disabling A makes B current, and enabling A again queues
// it behind B.
KeyboardRig* KeyboardRig::Current() { return Rigs().empty() ? nullptr : Rigs().front(); }

std::vector<KeyboardRigAxis> KeyboardRig::DefaultAxes() {
    using engine::KeyCode;
    const struct {
        const char* name;
        KeyCode positive;
        KeyCode negative;
    } axes[] = {
        {"Vertical", KeyCode::W, KeyCode::S},
        {"Horizontal", KeyCode::D, KeyCode::A},
        {"Change Speeds", KeyCode::LeftShift, KeyCode::None},
        {"Jump", KeyCode::Space, KeyCode::None},
        {"Reload", KeyCode::R, KeyCode::None},
        {"Crouch", KeyCode::C, KeyCode::None},
        {"UltimateCharacter", KeyCode::Q, KeyCode::None},
        {"UltimateWeapon", KeyCode::E, KeyCode::None},
        {"Equip Previous Item", KeyCode::Z, KeyCode::None},
        {"Equip Next Item", KeyCode::V, KeyCode::None},
        {"Fire1", KeyCode::Mouse0, KeyCode::None},
        {"Fire2", KeyCode::Mouse1, KeyCode::None},
        {"Interact", KeyCode::F, KeyCode::None},
        {"Switch Camera Target", KeyCode::Tab, KeyCode::None},
    };
    std::vector<KeyboardRigAxis> out;
    for (const auto& a : axes) out.push_back({a.name, ActionFor(a.name), a.positive, a.negative});
    return out;
}

KeyboardRigAxis* KeyboardRig::Axis(std::string_view name) {
    // The match is exact, spaces and case included. The result points into m_Axes, so adding or
    // removing axes can leave it dangling.
    auto it = std::find_if(m_Axes.begin(), m_Axes.end(), [name](const KeyboardRigAxis& a) { return a.m_Name == name; });
    return it == m_Axes.end() ? nullptr : &*it;
}

std::optional<engine::KeyCode> KeyboardRig::Key(std::string_view axis, bool positive) {
    const KeyboardRigAxis* a = Axis(axis);
    // No value means no such axis; KeyCode::None means the axis exists but that side has no key.
    if (!a) return std::nullopt;
    return positive ? a->m_PositiveKey : a->m_NegativeKey;
}

bool KeyboardRig::SetKey(std::string_view axis, bool positive, engine::KeyCode key) {
    KeyboardRigAxis* a = Axis(axis);
    if (!a) return false;
    (positive ? a->m_PositiveKey : a->m_NegativeKey) = key;
    return true;
}

void KeyboardRig::Sample(engine::InputSystem& input) {
    for (const KeyboardRigAxis& a : m_Axes) {
        if (a.m_ActionId < 0) continue;
        const float plus = a.m_PositiveKey != engine::KeyCode::None && input.GetKey(a.m_PositiveKey) ? 1.0f : 0.0f;
        const float minus = a.m_NegativeKey != engine::KeyCode::None && input.GetKey(a.m_NegativeKey) ? 1.0f : 0.0f;
        // S alone on "Vertical" gives 0 - 1 = -1. W and S together are equal, so nothing is
        // contributed.
        if (plus != minus) input.Contribute(a.m_ActionId, plus - minus);
    }
}

void KeyboardRig::OnEnable() {
    TouchControl::OnEnable();
    Rigs().push_back(this);
}

void KeyboardRig::OnDisable() {
    TouchControl::OnDisable();
    std::erase(Rigs(), this);
}

}  // namespace zk
