#pragma once
// What the game's content declares to the character kit and the input map at start-up: the kit state names the
// match code switches, and the player's input map (action ids and names, axes and buttons). The kit refuses a
// state or an action that was not declared, so every name the match code uses is here.
#include <span>

namespace engine {
class InputSystem;
namespace kit {
class StateManager;
}
}  // namespace engine

namespace content {

// The kit states of the match: team colours, the deathmatch look, the sprint's foot effects, the dual-weapon
// ultimate, the zoom of the main camera, the mobile and controller switches and the dash camera.
std::span<const char* const> KitStateNames();

struct InputActionDeclaration {
    int id;
    const char* name;
    bool axis;
};
// The player's input map: the ids of the map asset, then the actions the match reads by name that the map's
// table does not number (given ids from 100 on).
std::span<const InputActionDeclaration> InputActions();

// Declares both; a name or id that is refused (taken already) is one error line each.
void DeclareKitStates(engine::kit::StateManager& states);
void DeclareInputActions(engine::InputSystem& input);

}  // namespace content
