#pragma once
// The one action button a notification may carry: its text and the callback the button runs.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace zk {

class NotificationAction {
public:
    // Takes one argument of any type; the button passes an empty one.
    using Callback = std::function<void(const std::any&)>;

    NotificationAction(std::string text, Callback action) : text(std::move(text)), action(std::move(action)) {}

    [[nodiscard]] const std::string& Text() const { return text; }
    [[nodiscard]] const Callback& Action() const { return action; }

private:
    std::string text;
    Callback action;
};

// "No action" is nullptr.
using NotificationActionPtr = std::shared_ptr<NotificationAction>;

}  // namespace zk
