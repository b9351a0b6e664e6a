#pragma once
// "Initial", the first-run scene: the language (one flag per offered language, the selected one checked at
// once) and the region, chosen automatically by ping (Continue) or by hand from the list (Choose server).
// Either choice marks the first run done ("has_initial") and opens "Auth".
//
//   Canvas/Title                                  Text    "Zentrik"
//   Canvas/Language/Prompt                        Text    "Choose your language"
//   Canvas/Language/English, Canvas/Language/Espanol   Button (each with its Check mark)
//   Canvas/Language/Continue                      Button  "Continue": the automatic region choice
//   Canvas/Language/ChooseServer                  Button  "Choose server": the region list
//   Canvas/Searching/Message                      Text    "Finding the fastest server..."
//   Canvas/Regions/Slot <key>                     Button  one per region: flag, Key, Ping
namespace engine {
class Scene;
}

namespace content {

inline constexpr const char* kInitialSceneName = "Initial";

void BuildInitialScene(engine::Scene& scene);

}  // namespace content
