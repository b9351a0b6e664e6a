/*
 * Turns the flag's check mark on or off; without an m_IconCheck object both calls do nothing.
 */
#include "framework/LanguageFlagController.hpp"

namespace zk {

void LanguageFlagController::Select() {
    if (engine::GameObject* check = m_IconCheck.Get()) check->SetActive(true);
}

void LanguageFlagController::Unselect() {
    if (engine::GameObject* check = m_IconCheck.Get()) check->SetActive(false);
}

}  // namespace zk
