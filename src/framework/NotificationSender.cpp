/*
 * Makes new title and message records from two fixed label keys on every call and hands them to
 * the bridge.
 */
#include "framework/NotificationSender.hpp"

#include <memory>

#include "framework/NotificationBridge.hpp"

namespace zk {

void NotificationSender::Send() {
    NotificationBridge::Instance().Send(std::make_shared<LocalizationParams>(kTitleKey, "", ""),
                                        std::make_shared<LocalizationParams>(kMessageKey, "", ""));
}

}  // namespace zk
