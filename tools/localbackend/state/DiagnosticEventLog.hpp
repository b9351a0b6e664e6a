#pragma once
// The diagnostic events posted to "/register-event", kept in arrival order for tests to read. Thread-safe.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace localbackend {

struct DiagnosticEvent {
    std::string event;
    std::string description;
    std::string userId;
};

class DiagnosticEventLog {
public:
    // Keeps the newest `capacity` events (0: none are kept).
    explicit DiagnosticEventLog(std::size_t capacity) : m_Capacity(capacity) {}

    void Record(DiagnosticEvent event);
    std::vector<DiagnosticEvent> All() const;
    std::size_t Count() const;
    void Clear();

private:
    const std::size_t m_Capacity;
    mutable std::mutex m_Mutex;
    std::deque<DiagnosticEvent> m_Events;
};

}  // namespace localbackend
