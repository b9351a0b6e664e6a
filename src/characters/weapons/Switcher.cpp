/*
 * Ties a dropdown to the look mode of the active player input. Awake subscribes to the dropdown,
 * Update keeps a reference to an enabled input, and a changed choice is written to whichever input
 * is held at that moment.
 */
#include "characters/weapons/Switcher.hpp"

#include "engine/Engine.hpp"
#include "engine/SceneManager.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

using engine::kit::LookVectorMode;

std::optional<LookVectorMode> Switcher::ModeOf(int choice) {
    switch (choice) {
        case 0:
            return LookVectorMode::EngineSmoothed;
        case 1:
            return LookVectorMode::Smoothed;
        case 2:
            return LookVectorMode::Raw;
        case 3:
            return LookVectorMode::Manual;
        default:
            return std::nullopt;
    }
}

void Switcher::Awake() {
    // The token belongs to this dropdown, so it is kept apart from the public field, which may be
    // reassigned before OnDestroy unsubscribes.
    m_Listened = m_Dropdown;
    if (engine::Dropdown* dropdown = m_Listened.Get())
        m_Token = dropdown->OnValueChanged().AddListener(this, &Switcher::OnValueChanged);
}

void Switcher::OnDestroy() {
    if (engine::Dropdown* dropdown = m_Listened.Get()) dropdown->OnValueChanged().RemoveListener(m_Token);
}

void Switcher::Update() {
    // The scene search runs only while no enabled input is held.
    if (m_PlayerInput && m_PlayerInput->Enabled()) return;
    // Every copy of a character carries a player input; only the one that drives the local player reads input.
    m_PlayerInput = nullptr;
    for (engine::kit::PlayerInput* input : engine::Scenes().FindObjectsOfType<engine::kit::PlayerInput>())
        if (input->Enabled()) {
            m_PlayerInput = input;
            return;
        }
}

void Switcher::OnValueChanged(int choice) {
    engine::kit::PlayerInput* input = m_PlayerInput.Get();
    const std::optional<LookVectorMode> mode = ModeOf(choice);
    // A choice made while no input is held is dropped.
    if (input && mode) input->m_LookVectorMode = *mode;
}

}  // namespace zk
