#pragma once
// Puts a match character's looks on a character template: the skin parts (head and body at three levels of
// detail under the "Model" child, each with its renderer and material) with the skin manager, the end-of-match
// slow motion, the death effect (dissolve) and the respawn effect (flash) with their drivers, the layer manager
// with the enemy outline, and the team colouring. Called once by the template builder, before the object wakes.
namespace engine {
class GameObject;
}  // namespace engine

namespace zk {

// Names of the effect shaders the effects swap in.
inline constexpr const char* kDissolveShader = "Zentrik/Dissolve";
inline constexpr const char* kFlashShader = "Zentrik/Flash";

void AttachCharacterEffects(engine::GameObject& root, bool isBot);

}  // namespace zk
