/*
 * Keeps tab selection in two independent ways. MenuTabController stores an index and calls its own
 * list of callbacks, while a TabController click is broadcast through the static event and each
 * registered tab decides for itself whether it is now the selected one.
 */
#include "lobby/shell/Tabs.hpp"

#include <utility>

#include "engine/Log.hpp"

namespace zk {

engine::Event<int, int> TabController::_onChange;

void MenuTabController::OnChange(std::function<void(int)> onChange) {
    if (!m_OnChange) {
        engine::Log::Warning("[tabs] a callback added after the tab group was disposed is never called");
        return;
    }
    m_OnChange->push_back(std::move(onChange));
}

void MenuTabController::Dispose() { m_OnChange.reset(); }

void MenuTabController::ChangeIndex(int index) {
    m_SelectedTabIndex = index;
    if (m_MyEvent) m_MyEvent->Invoke();
    // Dispose silences only the callback list; m_MyEvent above is still invoked.
    if (!m_OnChange) return;
    // A copy: a callback may add another.
    const auto callbacks = m_OnChange;
    for (std::size_t i = 0; i < callbacks->size(); ++i) (*callbacks)[i](index);
}

void TabController::Start() {
    // Fields are set after the component is added, so the first look waits for the start step.
    OnChange(0, m_TabId);
    _onChange.Add(this, &TabController::OnChange);
    m_Registered = true;
}

void TabController::OnDestroy() {
    if (m_Registered) _onChange.Remove(this, &TabController::OnChange);
    m_Registered = false;
}

void TabController::Change() { _onChange.Invoke(m_Index, m_TabId); }

void TabController::OnChange(int index, int tabId) {
    // For index 1 of group 7, (1, 7) selects the tab, (2, 7) deselects it and (1, 8) changes
    // nothing.
    if (tabId != m_TabId) return;
    m_Active = index == m_Index;
    if (m_TabImage) m_TabImage->SetSpriteId(m_Active ? m_ActiveTab : m_InactiveTab);
    if (m_Child) m_Child->SetActive(m_Active);
}

void TabController::Initialize(const ParamsPtr& /*params*/) {}

}  // namespace zk
