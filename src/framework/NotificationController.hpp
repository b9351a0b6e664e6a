#pragma once
// The presenter of user-facing messages: it survives scene changes and opens a panel (a copy of a template,
// as a child of its own object) for every message the bridge delivers. The most recently started presenter
// is the only one that receives messages: starting empties the bridge's lists.
//
// Plain messages with the flash flag false open a notification panel (title, message, action); with the flag
// true (or absent) a flash panel with the message alone. Localised messages always open a notification panel.
// Several panels may be open at once; newer ones lie over older ones; nothing is queued or limited.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Templates.hpp"
#include "framework/Core.hpp"
#include "framework/NotificationBridge.hpp"

namespace zk {

class NotificationController : public Core {
public:
    // Designer-set: the panel templates (carrying a NotificationContainerController and a
    // FlashNotificationContainerController).
    engine::TemplateRef m_NotificationTemplate;
    engine::TemplateRef m_FlashNotificationTemplate;

    // The panels this presenter has opened and not closed, by id.
    std::map<int, engine::Ref<engine::GameObject>> containerClonePool;
    // The id of the next panel.
    int notificationId = 0;

    void OnNotification(const std::string& title, const std::string& message, std::optional<bool> flash,
                        const NotificationActionPtr& notificationAction);
    void OnNotificationLocalized(const LocalizationParamsPtr& title, const LocalizationParamsPtr& message,
                                 std::optional<bool> flash, const NotificationActionPtr& notificationAction);
    // Destroy the panel opened under that id (at the end of the frame); nothing for an unknown id.
    void OnCloseNotification(int panelId);
    void CloseNotification(int panelId);

protected:
    // When the object is first active: marks it to survive scene changes.
    void Awake() override;
    // Before the first update: empties the bridge's lists and listens to both.
    void Start() override;
    // When destroyed: withdraws its own listeners, so the bridge never calls a presenter that is gone.
    void OnDestroy() override;

private:
    // A new panel from the template, active, as the last child of this object; nullptr (and an error line)
    // when the template cannot be made.
    engine::GameObject* OpenPanel(const engine::TemplateRef& panelTemplate, const char* kind);
    void Record(engine::GameObject& panel);
    [[nodiscard]] std::function<void(int)> CloseCallback();

    NotificationBridge::ListenerId m_Listener = 0;
    NotificationBridge::ListenerId m_LocalizedListener = 0;
};

}  // namespace zk
