/*
 * Lays out a one-canvas screen in code and hooks two listeners to it. The name field starts from
 * the stored preference and writes back to it when editing ends, while the Start button reads the
 * field itself, so the greeting follows what is typed there. The sign-in variant only logs the
 * scene's name first and then builds the same screen.
 */
#include "content/scenes/PlaceholderScene.hpp"

#include <string>

#include "engine/Application.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "engine/Scene.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Widgets.hpp"

namespace content {

using engine::GameObject;

void BuildPlaceholderScene(engine::Scene& scene) {
    scene.CreateGameObject("Main Camera");
    scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();

    GameObject& canvas = scene.CreateGameObject("Canvas");
    canvas.AddComponent<engine::Canvas>();

    auto& title = GameObject::Create("Title", &canvas).AddComponent<engine::Text>("Zentrik");
    title.SetFontSize(48);

    auto& name = GameObject::Create("Name", &canvas).AddComponent<engine::InputField>();
    name.SetCharacterLimit(16);
    // Filled in without notifying, so that loading the stored name does not count as an edit.
    name.SetTextWithoutNotify(engine::Preferences::GetString(kPlayerNameKey));
    name.OnEndEdit().AddPersistent(engine::Ref<engine::Object>(&name), [](const std::string& text) {
        engine::Preferences::SetString(kPlayerNameKey, text);
    });

    GameObject& startObject = GameObject::Create("Start", &canvas);
    auto& start = startObject.AddComponent<engine::Button>();
    GameObject::Create("Label", &startObject).AddComponent<engine::Text>("Start");

    auto& status = GameObject::Create("Status", &canvas).AddComponent<engine::Text>("Press Start");
    engine::Ref<engine::Text> statusRef(&status);
    engine::Ref<engine::InputField> nameRef(&name);
    // The listener outlives this function, so it holds Refs and tests them on click. Without the
    // status text it does nothing; without the field the name counts as empty. "Ana" gives
    // "Started. Welcome, Ana!", an empty field just "Started".
    start.OnClick().AddPersistent(engine::Ref<engine::Object>(&status), [statusRef, nameRef] {
        if (!statusRef) return;
        std::string who = nameRef ? nameRef->GetText() : std::string();
        statusRef->SetText(who.empty() ? "Started" : "Started. Welcome, " + who + "!");
    });

    // Read once while building; the footer does not follow later changes of the network.
    const bool online = engine::Application::InternetReachability() != engine::NetworkReachability::NotReachable;
    GameObject::Create("Footer", &canvas)
        .AddComponent<engine::Text>("v" + engine::Application::Version() + (online ? " online" : " offline"));
}

void BuildSignInPlaceholderScene(engine::Scene& scene) {
    engine::Log::Info("[scenes] '" + scene.Name() + "' is a placeholder until sign-in comes");
    BuildPlaceholderScene(scene);
}

}  // namespace content
