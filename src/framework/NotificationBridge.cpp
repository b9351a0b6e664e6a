/*
 * Delivers messages to two separate listener lists, one for plain strings and one for localisation
 * records. Sends walk a copy of the matching list, so a callback may add or remove listeners
 * without disturbing the loop. Both lists draw their ids from one counter, which lets Unlisten
 * work from the id alone, without being told the list.
 */
#include "framework/NotificationBridge.hpp"

#include <algorithm>

#include "engine/Log.hpp"

namespace zk {

namespace {

LocalizationParamsPtr OrEmpty(LocalizationParamsPtr params, const char* which) {
    if (params) return params;
    engine::Log::Error(std::string("[notifications] a localised notification came without a ") + which +
                       " record; an empty one is shown");
    return std::make_shared<LocalizationParams>("", "", "");
}

}  // namespace

NotificationBridge& NotificationBridge::Instance() {
    static NotificationBridge bridge;
    return bridge;
}

void NotificationBridge::Send(const std::string& title, const std::string& message) {
    // The typed empty pointer picks the action overload, so listeners get a false flash flag and
    // no action.
    Send(title, message, NotificationActionPtr());
}

void NotificationBridge::Send(const std::string& title, const std::string& message, bool flash) {
    // The list as it is now: listeners added or withdrawn by a listener count from the next send.
    const auto snapshot = listeners;
    for (const auto& entry : snapshot) entry.callback(title, message, flash, nullptr);
}

void NotificationBridge::Send(const std::string& title, const std::string& message,
                              const NotificationActionPtr& notificationAction) {
    const auto snapshot = listeners;
    for (const auto& entry : snapshot) entry.callback(title, message, false, notificationAction);
}

void NotificationBridge::Send(LocalizationParamsPtr title, LocalizationParamsPtr message) {
    SendLocalized(std::move(title), std::move(message), nullptr);
}

void NotificationBridge::Send(LocalizationParamsPtr title, LocalizationParamsPtr message,
                              const NotificationActionPtr& notificationAction) {
    SendLocalized(std::move(title), std::move(message), notificationAction);
}

void NotificationBridge::SendLocalized(LocalizationParamsPtr title, LocalizationParamsPtr message,
                                       const NotificationActionPtr& notificationAction) {
    // Listeners can then read both records without a null test.
    title = OrEmpty(std::move(title), "title");
    message = OrEmpty(std::move(message), "message");
    const auto snapshot = localizedListeners;
    // The flag is fixed to false, so a localised message cannot ask for a flash.
    for (const auto& entry : snapshot) entry.callback(title, message, false, notificationAction);
}

void NotificationBridge::SendTranslate(const std::string& title, const std::string& message) {
    const auto snapshot = localizedListeners;
    for (const auto& entry : snapshot)
        entry.callback(std::make_shared<LocalizationParams>(title, "", ""),
                       std::make_shared<LocalizationParams>(message, "", ""), false, nullptr);
}

NotificationBridge::ListenerId NotificationBridge::Listen(Listener listener) {
    if (!listener) {
        engine::Log::Error("[notifications] empty listener; not added");
        return 0;
    }
    // The counter is raised first, so ids start at 1 and 0 stays free for a refusal. Example: a
    // plain listener gets 1, a localised one 2, the next plain one 3.
    listeners.push_back({++m_NextId, std::move(listener)});
    return m_NextId;
}

NotificationBridge::ListenerId NotificationBridge::Listen(LocalizedListener listener) {
    if (!listener) {
        engine::Log::Error("[notifications] empty localised listener; not added");
        return 0;
    }
    localizedListeners.push_back({++m_NextId, std::move(listener)});
    return m_NextId;
}

bool NotificationBridge::Unlisten(ListenerId id) {
    if (id == 0) return false;
    auto same = [id](const auto& entry) { return entry.id == id; };
    // Ids are unique over both lists, so at most one entry goes and the sum is 0 or 1.
    return std::erase_if(listeners, same) + std::erase_if(localizedListeners, same) > 0;
}

// The counter is not reset, so an id from before cannot match a listener added later.
void NotificationBridge::Dispose() {
    listeners.clear();
    localizedListeners.clear();
}

}  // namespace zk
