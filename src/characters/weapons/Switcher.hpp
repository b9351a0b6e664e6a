#pragma once
// A developer switch for the look mode of the player input: the dropdown's choice 0 selects the engine-smoothed
// look (EngineSmoothed), 1 the smoothed (Smoothed), 2 the raw (Raw) and 3 the manual one (Manual); any other
// choice changes nothing. The player input is the scene's first enabled one (the local player's: the other
// copies' inputs are off), looked up each frame until found, and again once it is gone or off. Main thread only.
#include <optional>

#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"

namespace engine {
class Dropdown;
namespace kit {
class PlayerInput;
enum class LookVectorMode;
}  // namespace kit
}  // namespace engine

namespace zk {

class Switcher : public engine::Behaviour {
public:
    // --- Designer-set.
    engine::Ref<engine::Dropdown> m_Dropdown;

    [[nodiscard]] engine::kit::PlayerInput* PlayerInput() const { return m_PlayerInput.Get(); }
    // The look mode a dropdown choice selects, or nothing.
    static std::optional<engine::kit::LookVectorMode> ModeOf(int choice);
    // The dropdown's value-changed listener.
    void OnValueChanged(int choice);

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    engine::Ref<engine::kit::PlayerInput> m_PlayerInput;
    engine::Ref<engine::Dropdown> m_Listened;
    engine::EventToken m_Token = 0;
};

}  // namespace zk
