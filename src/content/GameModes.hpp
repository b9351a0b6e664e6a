#pragma once
// The lobby's game-mode catalogue as the designers set it: categories, modes, maps and the rule
// components attached to them. The lobby scene's builder calls AddGameModes on the picker's object.
namespace engine {
class GameObject;
}

namespace zk {
class GameModesDataContainer;
}

namespace content {

// Adds a GameModesDataContainer with the catalogue to `holder`, and the rule components it refers to on
// child objects of `holder` (they live and die with the lobby scene; the records outlive it).
zk::GameModesDataContainer& AddGameModes(engine::GameObject& holder);

}  // namespace content
