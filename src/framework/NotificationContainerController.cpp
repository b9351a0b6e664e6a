/*
 * Fills a notification panel and turns its button presses into a request to close. Either
 * Configure sets the texts, then stores the id, close callback and action before setting up the
 * action button, which depends on that action. The panel does not destroy itself: a press runs the
 * action, then Close passes the id to the stored callback and leaves the rest to it.
 */
#include "framework/NotificationContainerController.hpp"

#include <any>
#include <exception>
#include <utility>

#include "engine/Log.hpp"

namespace zk {

void NotificationContainerController::Configure(int panelId, const std::string& titleText,
                                                const std::string& messageText, CloseCallback close,
                                                NotificationActionPtr panelAction) {
    UpdateText(titleText, messageText);
    id = panelId;
    onClose = std::move(close);
    notificationAction = std::move(panelAction);
    ConfigureActionButton();
}

void NotificationContainerController::Configure(int panelId, const LocalizationParamsPtr& titleParams,
                                                const LocalizationParamsPtr& messageParams, CloseCallback close,
                                                NotificationActionPtr panelAction) {
    // A missing widget costs only its own text; the rest of the panel is still set up. A widget
    // may write its text later, as it can wait for the text table.
    if (LocalizationController* widget = titleLocalized.Get())
        widget->Initialize(titleParams);
    else
        engine::Log::Error("[notifications] panel '" + GetGameObject().Path() + "' has no localised title widget");
    if (LocalizationController* widget = messageLocalized.Get())
        widget->Initialize(messageParams);
    else
        engine::Log::Error("[notifications] panel '" + GetGameObject().Path() + "' has no localised message widget");
    id = panelId;
    onClose = std::move(close);
    notificationAction = std::move(panelAction);
    ConfigureActionButton();
}

void NotificationContainerController::ConfigureActionButton() {
    engine::GameObject* button = action.Get();
    if (!button) return;  // a panel without an action button ignores the action
    if (!notificationAction) {
        // A panel configured again may still show an earlier action, so the button is hidden and
        // its text dropped.
        button->SetActive(false);
        if (engine::Text* label = actionText.Get()) label->SetText("");
        return;
    }
    button->SetActive(true);
    if (engine::Text* label = actionText.Get()) label->SetText(notificationAction->Text());
    auto* widget = button->GetComponent<engine::Button>();
    if (!widget) {
        engine::Log::Error("[notifications] the action object '" + button->Path() + "' has no button");
        return;
    }
    // Every earlier press handler goes, the designer-set ones too: only the action may run.
    widget->OnClick().Clear();
    engine::Ref<NotificationContainerController> self(this);
    widget->OnClick().AddListener([self] {
        if (self) self->OnActionPressed();
    });
}

void NotificationContainerController::OnActionPressed() {
    // Taken before the callback, which may destroy this panel, and tested after it so that Close
    // is not called on a gone object.
    engine::Ref<NotificationContainerController> self(this);
    // Copies: the callback may configure the panel again.
    NotificationActionPtr pressed = notificationAction;
    // Without a callable action the press just closes the panel.
    if (pressed && pressed->Action()) {
        try {
            pressed->Action()(std::any());
        } catch (const std::exception& e) {
            // The panel stays open, as it would had the press never reached onClose.
            engine::Log::Error("[notifications] the action '" + pressed->Text() + "' of notification " +
                               std::to_string(id) + " failed: " + e.what());
            return;
        } catch (...) {
            // For thrown values not derived from std::exception, which have no what() to log.
            engine::Log::Error("[notifications] the action '" + pressed->Text() + "' of notification " +
                               std::to_string(id) + " failed");
            return;
        }
    }
    if (!self) return;
    Close();
}

void NotificationContainerController::Close() {
    if (!onClose) return;
    // A copy, because the call may destroy the panel or configure it again, replacing onClose
    // while it runs.
    CloseCallback close = onClose;
    close(id);
}

void NotificationContainerController::UpdateText(const std::string& titleText, const std::string& messageText) {
    // Unlike a missing localised widget, a missing label is passed over without a log line.
    if (engine::Text* label = title.Get()) label->SetText(titleText);
    if (engine::Text* label = message.Get()) label->SetText(messageText);
}

}  // namespace zk
