/*
 * Shows a countdown container, writes its text and hides it again; with no container set, showing
 * and hiding do nothing and IsShown is false.
 */
#include "match/hud/MatchEndingCountdown.hpp"

namespace zk {

void MatchEndingCountdown::Initialize() {
    if (m_Container && !m_Container->ActiveSelf()) m_Container->SetActive(true);
}

void MatchEndingCountdown::SetText(const std::string& text) {
    if (m_CountText) m_CountText->SetText(text);
}

void MatchEndingCountdown::Finish() {
    if (m_Container) m_Container->SetActive(false);
}

bool MatchEndingCountdown::IsShown() const { return m_Container && m_Container->ActiveSelf(); }

}  // namespace zk
