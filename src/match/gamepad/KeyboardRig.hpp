#pragma once
// The keyboard part of the touch rig: named axes, each with a positive and a negative key, that feed an action
// of the action map at the start of every frame (+1 while the positive key is held, -1 for the negative one,
// 0 for both or neither). The match input reads those actions as it reads the on-screen controls, so a key
// bound here moves, jumps or reloads the character. The rebinding screen writes the keys (KeyBindings).
// Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.hpp"
#include "engine/input/TouchControls.hpp"

namespace zk {

struct KeyboardRigAxis {
    std::string m_Name;  // "Vertical", "Change Speeds", "UltimateCharacter"...
    int m_ActionId = -1;
    engine::KeyCode m_PositiveKey = engine::KeyCode::None;
    engine::KeyCode m_NegativeKey = engine::KeyCode::None;
};

class KeyboardRig final : public engine::TouchControl {
public:
    // The rig the game reads: the first enabled one; nullptr when none is.
    [[nodiscard]] static KeyboardRig* Current();
    // The match's axes and their default keys.
    static std::vector<KeyboardRigAxis> DefaultAxes();

    std::vector<KeyboardRigAxis> m_Axes;

    // An axis by name; nullptr when the rig has none of that name.
    [[nodiscard]] KeyboardRigAxis* Axis(std::string_view name);
    // The axis's key of that side; nothing when the rig has no such axis.
    [[nodiscard]] std::optional<engine::KeyCode> Key(std::string_view axis, bool positive);
    // Writes the key of that side; false when the rig has no such axis.
    bool SetKey(std::string_view axis, bool positive, engine::KeyCode key);

    void Sample(engine::InputSystem& input) override;

protected:
    // When enabled: joins the rigs (and the input system's controls).
    void OnEnable() override;
    void OnDisable() override;

private:
    static std::vector<KeyboardRig*>& Rigs();
};

}  // namespace zk
