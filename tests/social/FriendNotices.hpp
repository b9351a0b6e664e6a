/*
 * Records each notice the client raises, in order of arrival, by listening on the notification
 * bridge from construction to destruction, so that a test can check its texts or run its action
 * later.
 */
#pragma once
// The notices the client shows while a test runs, in order: each with its title, text and action button.
#include <optional>
#include <string>
#include <vector>

#include "framework/NotificationBridge.hpp"

namespace socialtest {

class NoticeLog {
public:
    struct Notice {
        std::string title;
        std::string message;
        zk::NotificationActionPtr action;
    };

    NoticeLog()
        : m_Listener(zk::NotificationBridge::Instance().Listen([this](const std::string& title,
                                                                      const std::string& message, std::optional<bool>,
                                                                      const zk::NotificationActionPtr& action) {
              m_Notices.push_back({title, message, action});
          })) {}
    ~NoticeLog() { zk::NotificationBridge::Instance().Unlisten(m_Listener); }
    // The listener holds this object's address, so a copy would gather nothing and would unlisten
    // the same id again.
    NoticeLog(const NoticeLog&) = delete;
    NoticeLog& operator=(const NoticeLog&) = delete;

    [[nodiscard]] bool empty() const { return m_Notices.empty(); }
    [[nodiscard]] std::size_t size() const { return m_Notices.size(); }
    // Needs at least one notice, so check empty() first.
    [[nodiscard]] const Notice& back() const { return m_Notices.back(); }
    const Notice& operator[](std::size_t i) const { return m_Notices[i]; }

private:
    // Declared before the listener id, so it exists when listening begins.
    std::vector<Notice> m_Notices;
    zk::NotificationBridge::ListenerId m_Listener = 0;
};

}  // namespace socialtest
