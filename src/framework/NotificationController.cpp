/*
 * Listens to the notification bridge and turns messages into panels under its own object. A
 * message goes through OpenPanel and WithContainer, which make the panel and find its component;
 * the panel is then configured with the current notificationId, and Record stores it under that id
 * and moves the counter on. The panel's close callback brings the id back to OnCloseNotification,
 * which looks it up and destroys the panel. A message dropped on the way uses up no id.
 */
#include "framework/NotificationController.hpp"

#include <utility>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "framework/FlashNotificationContainerController.hpp"
#include "framework/NotificationContainerController.hpp"

namespace zk {

namespace {

// Both pointers are set or both are null, so callers test only container.
template <typename T>
struct OpenedPanel {
    engine::GameObject* panel = nullptr;
    T* container = nullptr;
};

// The container component of a panel just opened from a template (on it or below it). A panel without one
// is destroyed with an error line, and nothing is returned.
template <typename T>
OpenedPanel<T> WithContainer(engine::GameObject* panel, const char* kind, const engine::TemplateRef& panelTemplate,
                             const char* containerName) {
    if (!panel) return {};
    T* container = panel->GetComponent<T>();
    if (!container) container = panel->GetComponentInChildren<T>(true);
    if (container) return {panel, container};
    engine::Log::Error(std::string("[notifications] the ") + kind + " template '" + panelTemplate.key + "' has no " +
                       containerName + "; the message is dropped");
    // The panel has no id and is not recorded, so a close by id could not remove it.
    engine::Destroy(panel);
    return {};
}

}  // namespace

// Panels are made as children of this object, so they outlast a scene load with it.
void NotificationController::Awake() { engine::DontDestroyOnLoad(GetGameObject()); }

void NotificationController::Start() {
    NotificationBridge& bridge = NotificationBridge::Instance();
    // Empties the bridge first, so a message does not also open a panel on a controller that
    // listened before. Listeners of other code go as well and must be added after this. Example:
    // on a new bridge a first controller gets ids 1 and 2, a second 3 and 4; destroying the first
    // then withdraws nothing, since 1 and 2 are already gone.
    bridge.Dispose();
    engine::Ref<NotificationController> self(this);
    m_Listener = bridge.Listen(NotificationBridge::Listener([self](const std::string& title, const std::string& message,
                                                                   std::optional<bool> flash,
                                                                   const NotificationActionPtr& notificationAction) {
        if (self) self->OnNotification(title, message, flash, notificationAction);
    }));
    m_LocalizedListener = bridge.Listen(NotificationBridge::LocalizedListener(
        [self](const LocalizationParamsPtr& title, const LocalizationParamsPtr& message, std::optional<bool> flash,
               const NotificationActionPtr& notificationAction) {
            if (self) self->OnNotificationLocalized(title, message, flash, notificationAction);
        }));
}

void NotificationController::OnDestroy() {
    NotificationBridge& bridge = NotificationBridge::Instance();
    bridge.Unlisten(m_Listener);
    bridge.Unlisten(m_LocalizedListener);
    m_Listener = m_LocalizedListener = 0;
}

std::function<void(int)> NotificationController::CloseCallback() {
    // Panels keep this function, so it holds a reference it can test: a close after the controller
    // is gone does nothing.
    engine::Ref<NotificationController> self(this);
    return [self](int panelId) {
        if (self) self->OnCloseNotification(panelId);
    };
}

engine::GameObject* NotificationController::OpenPanel(const engine::TemplateRef& panelTemplate, const char* kind) {
    if (!panelTemplate.IsSet()) {
        engine::Log::Error(std::string("[notifications] no ") + kind + " template is set on '" +
                           GetGameObject().Path() + "'; the message is dropped");
        return nullptr;
    }
    engine::InstantiateOptions options;
    options.parent = &GetGameObject();
    options.worldSpace = false;
    engine::GameObject* panel = engine::Engine::Current().GetTemplates().Instantiate(panelTemplate, options);
    if (!panel) {
        engine::Log::Error(std::string("[notifications] the ") + kind + " template '" + panelTemplate.key +
                           "' could not be made; the message is dropped");
        return nullptr;
    }
    // A name of its own, so that each open panel has its own path.
    panel->SetName(panel->Name() + " " + std::to_string(notificationId));
    panel->SetActive(true);
    return panel;
}

// Call after Configure, which must get the same number: with the counter at 4 the panel is told 4
// and stored under 4, and the next one gets 5. Closed ids are not used again.
void NotificationController::Record(engine::GameObject& panel) {
    containerClonePool[notificationId] = engine::Ref<engine::GameObject>(&panel);
    ++notificationId;
}

void NotificationController::OnNotification(const std::string& title, const std::string& message,
                                            std::optional<bool> flash,
                                            const NotificationActionPtr& notificationAction) {
    // Only an explicit false opens the standard panel; true or no value gives the flash one.
    if (flash.has_value() && !*flash) {
        auto opened = WithContainer<NotificationContainerController>(
            OpenPanel(m_NotificationTemplate, "notification"), "notification", m_NotificationTemplate,
            "NotificationContainerController");
        if (!opened.container) return;
        opened.container->Configure(notificationId, title, message, CloseCallback(), notificationAction);
        Record(*opened.panel);
        return;
    }
    auto opened = WithContainer<FlashNotificationContainerController>(
        OpenPanel(m_FlashNotificationTemplate, "flash notification"), "flash notification", m_FlashNotificationTemplate,
        "FlashNotificationContainerController");
    if (!opened.container) return;
    // The flash panel is given no title or action: Send("", "Saved", true) passes on only "Saved".
    opened.container->Configure(notificationId, message, CloseCallback());
    Record(*opened.panel);
}

// The flag is ignored: a localised message gets the standard panel, with an id from the same
// counter as plain ones.
void NotificationController::OnNotificationLocalized(const LocalizationParamsPtr& title,
                                                     const LocalizationParamsPtr& message, std::optional<bool>,
                                                     const NotificationActionPtr& notificationAction) {
    auto opened = WithContainer<NotificationContainerController>(OpenPanel(m_NotificationTemplate, "notification"),
                                                                 "notification", m_NotificationTemplate,
                                                                 "NotificationContainerController");
    if (!opened.container) return;
    opened.container->Configure(notificationId, title, message, CloseCallback(), notificationAction);
    Record(*opened.panel);
}

void NotificationController::OnCloseNotification(int panelId) {
    auto it = containerClonePool.find(panelId);
    // A second close of the same id ends here.
    if (it == containerClonePool.end()) return;
    engine::GameObject* panel = it->second.Get();
    // Erased before the panel is destroyed, so a close asked for during destruction finds nothing.
    // The pointer is read first because erasing invalidates the iterator.
    containerClonePool.erase(it);
    if (panel) engine::Destroy(panel);
}

void NotificationController::CloseNotification(int panelId) { OnCloseNotification(panelId); }

}  // namespace zk
