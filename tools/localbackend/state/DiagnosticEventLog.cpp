/*
 * Keeps a bounded first-in, first-out queue behind one mutex and hands readers a copy, so a reader
 * never looks into the queue while another thread changes it.
 */
#include "localbackend/state/DiagnosticEventLog.hpp"

namespace localbackend {

void DiagnosticEventLog::Record(DiagnosticEvent event) {
    std::lock_guard lock(m_Mutex);
    if (m_Capacity == 0) return;
    // The oldest event leaves before the push, so the size never passes m_Capacity.
    if (m_Events.size() == m_Capacity) m_Events.pop_front();
    m_Events.push_back(std::move(event));
}

std::vector<DiagnosticEvent> DiagnosticEventLog::All() const {
    std::lock_guard lock(m_Mutex);
    return {m_Events.begin(), m_Events.end()};
}

std::size_t DiagnosticEventLog::Count() const {
    std::lock_guard lock(m_Mutex);
    return m_Events.size();
}

void DiagnosticEventLog::Clear() {
    std::lock_guard lock(m_Mutex);
    m_Events.clear();
}

}  // namespace localbackend
