/*
 * Builds the small widgets that scene builders assemble, and the cover that closes over a scene
 * before a load. Each widget helper makes a named child under the given parent, adds its component
 * and hands back a reference, so the caller wires fields and clicks. AddSceneLoader joins the two
 * halves of a transition: an animated cover on a canvas of its own, and a loader that holds the
 * cover's animator and waits as long as the cover's timed states last.
 */
#include "content/scenes/SceneParts.hpp"

#include <memory>
#include <utility>

#include "engine/media/Animator.hpp"
#include "engine/media/AnimatorController.hpp"
#include "engine/ui/EventSystem.hpp"

namespace content::parts {

using engine::GameObject;

namespace {

// Above the screens, under the notifications.
constexpr int kCoverSortOrder = 50;

// Built once, on the first call, and shared as const by every cover. The states run Reveal, Idle,
// Covering, Covered: the two timed ones move on by themselves after 0.3 seconds, while Idle waits
// for the loader's start trigger. Covered has no way out, so a closed cover stays closed.
std::shared_ptr<const engine::AnimatorController> CoverController() {
    static const auto controller = [] {
        auto cover = std::make_shared<engine::AnimatorController>();
        cover->AddTrigger(zk::SceneLoader::kStartTrigger);
        cover->AddState({.name = "Reveal", .length = kTransitionSeconds});
        cover->AddState({.name = "Idle"});
        cover->AddState({.name = "Covering", .length = kTransitionSeconds});
        cover->AddState({.name = "Covered"});
        cover->AddTransition({.from = "Reveal", .to = "Idle", .afterLength = true});
        cover->AddTransition({.from = "Idle",
                              .to = "Covering",
                              .conditions = {engine::AnimatorCondition::Trigger(zk::SceneLoader::kStartTrigger)}});
        cover->AddTransition({.from = "Covering", .to = "Covered", .afterLength = true});
        return std::shared_ptr<const engine::AnimatorController>(std::move(cover));
    }();
    return controller;
}

}  // namespace

GameObject& Screen(engine::Scene& scene) {
    scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
    GameObject& canvas = scene.CreateGameObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    return canvas;
}

engine::Text& Label(GameObject& parent, const char* name, std::string text) {
    return GameObject::Create(name, &parent).AddComponent<engine::Text>(std::move(text));
}

engine::Button& Button(GameObject& parent, const char* name, const char* label) {
    GameObject& object = GameObject::Create(name, &parent);
    auto& button = object.AddComponent<engine::Button>();
    Label(object, "Label", label);
    return button;
}

engine::InputField& Input(GameObject& parent, const char* name, engine::InputField::ContentType type) {
    auto& input = GameObject::Create(name, &parent).AddComponent<engine::InputField>();
    input.SetContentType(type);
    return input;
}

GameObject& Panel(GameObject& parent, const char* name, bool active) {
    GameObject& panel = GameObject::Create(name, &parent);
    panel.SetActive(active);
    return panel;
}

// The click holds references it tests at run time, so a null or vanished object is skipped. Hiding
// comes first: if both arguments are the same object, it ends up shown.
void Switches(engine::Button& button, GameObject* show, GameObject* hide) {
    engine::Ref<GameObject> shown(show);
    engine::Ref<GameObject> hidden(hide);
    button.OnClick().AddPersistent(engine::Ref<engine::Object>(&button), [shown, hidden] {
        if (hidden) hidden->SetActive(false);
        if (shown) shown->SetActive(true);
    });
}

zk::SceneLoader& AddSceneLoader(engine::Scene& scene, GameObject& holder) {
    GameObject& transition = scene.CreateGameObject("Transition");
    transition.AddComponent<engine::Canvas>().SetSortOrder(kCoverSortOrder);
    GameObject& cover = GameObject::Create("Cover", &transition);
    cover.AddComponent<engine::Image>();
    auto& animator = cover.AddComponent<engine::Animator>();
    animator.SetController(CoverController());

    auto& loader = holder.AddComponent<zk::SceneLoader>();
    loader.m_Transition = &animator;
    // Must match the length of the Covering state; a shorter wait would end before the cover has
    // closed.
    loader.m_WaitTimeTransition = kTransitionSeconds;
    loader.m_WithTransition = true;
    return loader;
}

}  // namespace content::parts
