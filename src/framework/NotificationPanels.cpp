/*
 * Builds the two panel templates and the presenter that opens them. RegisterTemplates stores the
 * builders under the same names that CreatePresenter gives the presenter, so registration must
 * come before the first message opens a panel. Each builder puts the container component on the
 * root, then creates the child widgets and stores references to them in the container.
 */
#include "framework/NotificationPanels.hpp"

#include "engine/ui/Widgets.hpp"
#include "framework/FlashNotificationContainerController.hpp"
#include "framework/LocalizationController.hpp"
#include "framework/NotificationContainerController.hpp"

namespace zk {

namespace {

// A label with a localised widget that writes into it.
engine::Text& AddLabel(engine::GameObject& parent, const char* name, LocalizationController** localized) {
    engine::GameObject& object = engine::GameObject::Create(name, &parent);
    auto& text = object.AddComponent<engine::Text>();
    // A null out-pointer means a plain label. Otherwise the localising widget sits on the same
    // object and writes into this very Text, so localised and plain messages share one label.
    if (localized) {
        auto& widget = object.AddComponent<LocalizationController>();
        widget.m_Text = &text;
        *localized = &widget;
    }
    return text;
}

}  // namespace

void NotificationPanels::RegisterTemplates(engine::Templates& templates) {
    templates.Register(kNotificationTemplate, &BuildNotificationPanel);
    templates.Register(kFlashNotificationTemplate, &BuildFlashNotificationPanel);
}

void NotificationPanels::BuildNotificationPanel(engine::GameObject& root) {
    auto& container = root.AddComponent<NotificationContainerController>();
    LocalizationController* titleLocalized = nullptr;
    LocalizationController* messageLocalized = nullptr;
    container.title = &AddLabel(root, "Title", &titleLocalized);
    container.message = &AddLabel(root, "Message", &messageLocalized);
    container.titleLocalized = titleLocalized;
    container.messageLocalized = messageLocalized;

    engine::GameObject& action = engine::GameObject::Create("Action", &root);
    action.AddComponent<engine::Button>();
    // The container gets the whole Action object, not only its button, so hiding it takes the
    // child label along.
    container.action = &action;
    container.actionText = &AddLabel(action, "Label", nullptr);

    engine::GameObject& close = engine::GameObject::Create("Close", &root);
    auto& closeButton = close.AddComponent<engine::Button>();
    AddLabel(close, "Label", nullptr).SetText(kCloseText);
    // The listener is bound to the container on this root, which therefore has to exist before the
    // button is wired.
    closeButton.OnClick().AddPersistent(engine::Ref<NotificationContainerController>(&container),
                                        &NotificationContainerController::Close);
}

void NotificationPanels::BuildFlashNotificationPanel(engine::GameObject& root) {
    auto& container = root.AddComponent<FlashNotificationContainerController>();
    container.message = &AddLabel(root, "Message", nullptr);
}

NotificationController& NotificationPanels::CreatePresenter(engine::Scene& scene) {
    engine::GameObject& object = scene.CreateGameObject(kPresenterName);
    object.AddComponent<engine::Canvas>().SetSortOrder(kSortOrder);
    auto& presenter = object.AddComponent<NotificationController>();
    presenter.m_NotificationTemplate = engine::TemplateRef{kNotificationTemplate};
    presenter.m_FlashNotificationTemplate = engine::TemplateRef{kFlashNotificationTemplate};
    return presenter;
}

}  // namespace zk
