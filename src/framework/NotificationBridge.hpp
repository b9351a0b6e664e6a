#pragma once
// The one channel for user-facing messages. Any code sends a title and a message, plain or as localisation
// records, optionally with an action button; the presenter (NotificationController) listens and opens a
// panel for each. A message sent while nothing listens is lost, silently.
//
//   NotificationBridge::Instance().Send("Error", "No connection");
//   NotificationBridge::Instance().Send("", "Saved", true);                             // a flash notice
//   NotificationBridge::Instance().SendTranslate("ranked_title", "ranked_body");        // keys of "UI"
//   NotificationBridge::Instance().Send(title, message,
//       std::make_shared<NotificationAction>("Retry", [](const std::any&) { Retry(); }));
//
// Each send calls the listeners of its list synchronously, in the order they were added, over the list as
// it was when the send began. A listener that throws stops the delivery to the ones after it and the
// exception reaches the sender. Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/NotificationAction.hpp"
#include "framework/Params.hpp"

namespace zk {

using LocalizationParamsPtr = std::shared_ptr<LocalizationParams>;

class NotificationBridge {
public:
    // (title, message, flash flag, action or nullptr). Every send sets the flag: false unless a flash is asked for.
    using Listener =
        std::function<void(const std::string&, const std::string&, std::optional<bool>, const NotificationActionPtr&)>;
    using LocalizedListener = std::function<void(const LocalizationParamsPtr&, const LocalizationParamsPtr&,
                                                 std::optional<bool>, const NotificationActionPtr&)>;
    using ListenerId = std::uint64_t;

    // The bridge, created on first use; lives for the process.
    static NotificationBridge& Instance();

    NotificationBridge(const NotificationBridge&) = delete;
    NotificationBridge& operator=(const NotificationBridge&) = delete;

    // To the plain listeners.
    void Send(const std::string& title, const std::string& message);
    void Send(const std::string& title, const std::string& message, bool flash);
    void Send(const std::string& title, const std::string& message, const NotificationActionPtr& notificationAction);
    // To the localised listeners; every listener gets these same records. A missing record is replaced by an
    // empty one, with an error line.
    void Send(LocalizationParamsPtr title, LocalizationParamsPtr message);
    void Send(LocalizationParamsPtr title, LocalizationParamsPtr message,
              const NotificationActionPtr& notificationAction);
    // To the localised listeners: each string is a key of the "UI" table, wrapped in a record with empty prefix
    // and suffix, a fresh pair for each listener.
    void SendTranslate(const std::string& title, const std::string& message);

    // Appends a listener to the matching list; the id withdraws it (Unlisten). An empty callback is refused
    // with an error line (id 0).
    ListenerId Listen(Listener listener);
    ListenerId Listen(LocalizedListener listener);
    // Withdraws one listener of either list; false when it is not there.
    bool Unlisten(ListenerId id);
    // Empties both lists.
    void Dispose();

    [[nodiscard]] std::size_t ListenerCount() const { return listeners.size(); }
    [[nodiscard]] std::size_t LocalizedListenerCount() const { return localizedListeners.size(); }

private:
    NotificationBridge() = default;

    template <typename F>
    struct Entry {
        ListenerId id;
        F callback;
    };

    void SendLocalized(LocalizationParamsPtr title, LocalizationParamsPtr message,
                       const NotificationActionPtr& notificationAction);

    std::vector<Entry<Listener>> listeners;
    std::vector<Entry<LocalizedListener>> localizedListeners;
    ListenerId m_NextId = 0;
};

}  // namespace zk
