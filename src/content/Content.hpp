#pragma once
// The designers' part: registers every built-in scene and template with the engine.
namespace engine {
class Engine;
}

namespace content {

// The scene the app loads first.
const char* FirstScene();

// Scenes, templates and the localisation tables.
void RegisterAll(engine::Engine& engine);

}  // namespace content
