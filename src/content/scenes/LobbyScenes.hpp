#pragma once
// The scenes after Loading, as addressable scenes of the "scenes" label:
//   "Main", the lobby's first form: the process-wide pieces the lobby carries (the invalid-session handler,
//   the WebSocket channel's enabler, the REST client with the session renewal the handler uses), sign-out,
//   quit and the language screen. The lobby's own widgets come with the lobby.
//   "Teaser" (an account without heroes) and "Heros" (no army selected): they say where the player is.
//
//   Canvas/Title                   Text    "Zentrik"
//   Canvas/Lobby                   Text    "Lobby"
//   Canvas/Player                  Text    the player's nickname
//   Canvas/SignOut, Canvas/Quit, Canvas/Language   Button
//   Canvas/LanguageScreen/English, Canvas/LanguageScreen/Espanol, Canvas/LanguageScreen/Back   Button
namespace engine {
class Scene;
}

namespace content {

inline constexpr const char* kMainSceneName = "Main";
inline constexpr const char* kTeaserSceneName = "Teaser";
inline constexpr const char* kHerosSceneName = "Heros";

void BuildMainScene(engine::Scene& scene);
void BuildTeaserScene(engine::Scene& scene);
void BuildHerosScene(engine::Scene& scene);

}  // namespace content
