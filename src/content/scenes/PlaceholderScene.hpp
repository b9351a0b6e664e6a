#pragma once
// The placeholder first screen: a title, a name field, a Start button that answers in a status text,
// and a footer with the version and whether the network is reachable. The name is kept in the preferences.
namespace engine {
class Scene;
}

namespace content {

inline constexpr const char* kPlaceholderSceneName = "Placeholder";
// Preference key of the name typed into the field.
inline constexpr const char* kPlayerNameKey = "player.name";

void BuildPlaceholderScene(engine::Scene& scene);

// "Auth" and "Initial" until sign-in and the first-run choices come: the placeholder screen, and a log line
// naming the scene.
void BuildSignInPlaceholderScene(engine::Scene& scene);

}  // namespace content
