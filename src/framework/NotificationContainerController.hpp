#pragma once
// The notification panel: title, message, an optional action button with its own text, and a close control.
// It stays until the player closes it or presses the action.
#include <functional>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"
#include "framework/LocalizationController.hpp"
#include "framework/NotificationBridge.hpp"

namespace zk {

class NotificationContainerController : public Core {
public:
    using CloseCallback = std::function<void(int)>;

    // Designer-set: labels for plain texts, localised widgets for localised texts (they may write into the
    // same labels), the action button's object and its label.
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> message;
    engine::Ref<LocalizationController> titleLocalized;
    engine::Ref<LocalizationController> messageLocalized;
    engine::Ref<engine::GameObject> action;
    engine::Ref<engine::Text> actionText;

    int id = 0;
    CloseCallback onClose;
    NotificationActionPtr notificationAction;

    // Plain texts.
    void Configure(int panelId, const std::string& titleText, const std::string& messageText, CloseCallback close,
                   NotificationActionPtr panelAction);
    // Localised texts: the localised widgets build them from the records.
    void Configure(int panelId, const LocalizationParamsPtr& titleParams, const LocalizationParamsPtr& messageParams,
                   CloseCallback close, NotificationActionPtr panelAction);

    // Asks the presenter to close this panel; the close control is wired to it.
    void Close();
    // Replaces the two plain labels.
    void UpdateText(const std::string& titleText, const std::string& messageText);

private:
    void ConfigureActionButton();
    // The action button's press: the action's callback with an empty argument, then onClose(id).
    void OnActionPressed();
};

}  // namespace zk
