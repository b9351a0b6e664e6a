#pragma once
// The first scene the app opens: the launch sequence (IntroService) with its intro video, the no-internet
// text with its retry button, the update question with its re-update button, and the process-wide
// components the game keeps from here on: the notification presenter, the engine-log forwarder, the three
// asset caches and the item-name catalogue.
//
//   Canvas/Title                 Text    "Zentrik"
//   Canvas/Version               Text    the application's version
//   Canvas/NoInternet/Message    Text    "No internet connection"        (shown while offline)
//   Canvas/NoInternet/Retry      Button  "Retry"
//   Canvas/NeedUpdate/Message    Text    "A new version is required to play"   (shown while an update is due)
//   Canvas/NeedUpdate/Update     Button  "Update"
namespace engine {
class Scene;
class Templates;
}  // namespace engine

namespace content {

inline constexpr const char* kIntroSceneName = "Intro";
// The template of the UI event system the update question makes for its buttons.
inline constexpr const char* kIntroEventSystemTemplate = "IntroEventSystem";
// The intro clip and its length in seconds of game time.
inline constexpr const char* kIntroClipId = "intro";
inline constexpr float kIntroClipLength = 1.5f;

void BuildIntroScene(engine::Scene& scene);
// Registers the event-system template.
void RegisterIntroTemplates(engine::Templates& templates);

}  // namespace content
