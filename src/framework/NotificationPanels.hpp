#pragma once
// The standard notification presenter and its two panel templates, for the scene builders. The panels are
// plain UI widgets under a canvas on the persistent scene, so anything that lists the visible widgets (the
// text presenter, a test) shows every open notification, and a player can press its buttons by path:
//
//   Notifications/NotificationPanel 0/Title      Text   the title
//   Notifications/NotificationPanel 0/Message    Text   the message
//   Notifications/NotificationPanel 0/Action     Button the action's text (hidden without an action)
//   Notifications/NotificationPanel 0/Close      Button "Close"
//   Notifications/FlashNotificationPanel 1/Message   Text   the flash message (fades, gone after 4 s)
//
// Title and Message carry a LocalizationController that writes localised texts into the same label.
//
//   NotificationPanels::RegisterTemplates(engine.GetTemplates());     // once, with the other templates
//   NotificationPanels::CreatePresenter(scene);                       // in the first scene's builder
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Templates.hpp"
#include "framework/NotificationController.hpp"

namespace zk {

class NotificationPanels {
public:
    NotificationPanels() = delete;

    static constexpr const char* kNotificationTemplate = "NotificationPanel";
    static constexpr const char* kFlashNotificationTemplate = "FlashNotificationPanel";
    static constexpr const char* kPresenterName = "Notifications";
    static constexpr const char* kCloseText = "Close";
    // Above the screens' own canvases.
    static constexpr int kSortOrder = 100;

    // Registers both panel templates under the names above.
    static void RegisterTemplates(engine::Templates& templates);
    // The two templates' builders, for registering under other names.
    static void BuildNotificationPanel(engine::GameObject& root);
    static void BuildFlashNotificationPanel(engine::GameObject& root);

    // A root object "Notifications" in the scene with a canvas and a NotificationController set to the
    // standard templates. It moves to the persistent scene when the scene wakes.
    static NotificationController& CreatePresenter(engine::Scene& scene);
};

}  // namespace zk
