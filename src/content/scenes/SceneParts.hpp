#pragma once
// The pieces the sign-in, loading and lobby scene builders are made of: a canvas, labels, buttons, inputs,
// panels, and the scene loader with its transition cover.
#include <functional>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Scene.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/SceneLoader.hpp"

namespace content::parts {

// Seconds the transition cover takes to close over a scene (and to reveal the next one).
inline constexpr float kTransitionSeconds = 0.3f;

// "EventSystem" and "Canvas" roots; returns the canvas object.
engine::GameObject& Screen(engine::Scene& scene);
engine::Text& Label(engine::GameObject& parent, const char* name, std::string text);
// A button with a "Label" child.
engine::Button& Button(engine::GameObject& parent, const char* name, const char* label);
engine::InputField& Input(engine::GameObject& parent, const char* name,
                          engine::InputField::ContentType type = engine::InputField::ContentType::Standard);
engine::GameObject& Panel(engine::GameObject& parent, const char* name, bool active);

// The button runs target.method().
template <typename T>
void OnClick(engine::Button& button, T& target, void (T::*method)()) {
    button.OnClick().AddPersistent(engine::Ref<T>(&target), method);
}
// The button shows `show` and hides `hide` (either may be null).
void Switches(engine::Button& button, engine::GameObject* show, engine::GameObject* hide);

// The scene's SceneLoader on `holder`, with a transition cover ("Transition/Cover") that closes in
// kTransitionSeconds before every load it makes.
zk::SceneLoader& AddSceneLoader(engine::Scene& scene, engine::GameObject& holder);

}  // namespace content::parts
