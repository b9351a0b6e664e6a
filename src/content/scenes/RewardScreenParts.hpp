#pragma once
// Pieces shared by the lobby's reward screens (battle pass, roulette, reward tracks, game modes): a pop-up over
// the canvas with a Close button.
#include <string>
#include <utility>

#include "content/scenes/SceneParts.hpp"
#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Templates.hpp"
#include "framework/DependencyInjector.hpp"
#include "lobby/shell/Popups.hpp"

namespace content::parts {

// A closed pop-up "<name>" under the canvas (its manager beside it, on "<name>Manager"), titled, with "Close".
inline zk::PopupManager& ScreenPopup(engine::GameObject& canvas, const std::string& name, const char* title) {
    engine::GameObject& container = Panel(canvas, name.c_str(), false);
    auto& popup = engine::GameObject::Create(name + "Manager", &canvas).AddComponent<zk::PopupManager>();
    popup.m_PopupContainer = &container;
    Label(container, "Title", title);
    OnClick(Button(container, "Close", "Close"), popup, &zk::PopupManager::Close);
    return popup;
}

// A hidden copy of the template `key` (registered once with `builder`) under `parent`: the original the
// screen's copies are made from.
inline engine::GameObject& PlacedTemplate(const char* key, engine::TemplateBuilder builder,
                                          engine::GameObject& parent) {
    engine::Templates& templates = engine::Engine::Current().GetTemplates();
    if (!templates.IsRegistered(key)) templates.Register(key, std::move(builder));
    engine::InstantiateOptions options;
    options.parent = &parent;
    options.active = false;
    return *templates.Instantiate(key, options);
}

}  // namespace content::parts
