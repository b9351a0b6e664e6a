/*
 * Drives the start countdown on the HUD: Initialize() shows the container with the count,
 * SetText() changes the count, Toggle() swaps it for the start text, and Finish() hides the
 * container.
 */
#include "match/hud/MatchStartCountdown.hpp"

namespace zk {

void MatchStartCountdown::Initialize() {
    engine::GameObject* container = m_Container.Get();
    // A container already shown is left alone, so a repeated call does not undo Toggle().
    if (!container || container->ActiveSelf()) return;
    container->SetActive(true);
    if (engine::Text* count = m_CountText.Get()) count->SetEnabled(true);
    if (engine::Text* start = m_StartText.Get()) start->SetEnabled(false);
}

void MatchStartCountdown::SetText(const std::string& text) {
    if (engine::Text* count = m_CountText.Get()) count->SetText(text);
}

void MatchStartCountdown::Toggle() {
    if (engine::Text* count = m_CountText.Get()) count->SetEnabled(false);
    if (engine::Text* start = m_StartText.Get()) start->SetEnabled(true);
}

void MatchStartCountdown::Finish() {
    if (engine::GameObject* container = m_Container.Get()) container->SetActive(false);
}

}  // namespace zk
