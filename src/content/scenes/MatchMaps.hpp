#pragma once
// The scenes of a match, from the lobby's play button to the post-game scene:
//   "NetworkLoader" (built-in)   the road into a room: its canvas "Loader" (Title, Mode, Bar with Percentage
//                                and Helper, Back)
//   "MatchMaking", "BlankMatchMaking" (addressable, "maps")   the waiting maps the loader loads additively:
//                                a small arena with spawn points, and the canvas "Waiting" (Title, Hint);
//                                the blank one, for a new player's practice room, stays hidden
//   "MapPasser" (built-in)       between the waiting map and the map: the canvas "Passer" (Title, Bar with
//                                Percentage)
//   the maps "Cargo", "Foundry", "Harbor", "Dunes", "Cargo-Practice" (addressable, "maps"): ground and walls
//                                (colliders and navigation geometry), the spawn points "SpawnPoints/Spawn<n>",
//                                the match camera, and the HUD below
//   "MVP" and "MatchPlayer" (addressable, "scenes") the post-game scenes: see PostGameScenes.hpp
//
// The HUD of the maps, canvas "Hud":
//   Hud/Clock                     Text    the match clock "mm:ss"
//   Hud/Countdown/Count, /Start   Text    the start countdown's 3, 2, 1 and its "Fight!" (hidden until then)
//   Hud/Ending/Count              Text    the seconds before the match ends (hidden until then)
//   Hud/Scores/Title              Text    the score board of the mode below it
//   Hud/Feed/Line0 .. Line4       Text    eliminations, leavers, returns and respawns, oldest first
//   Hud/Feedback/Win, /Lose, /Position   the end feedback (hidden until the match ends)
// and the touch controls "Controls" (Move joystick; Fire, Jump, Reload, Respawn buttons).
#include <string>
#include <vector>

#include "engine/Math.hpp"

namespace engine {
class AssetCatalogue;
class GameObject;
class Scene;
class SceneManager;
}  // namespace engine

namespace zk {
class SceneLoader;
}

namespace content {

inline constexpr const char* kNetworkLoaderSceneName = "NetworkLoader";
inline constexpr const char* kMatchMakingSceneName = "MatchMaking";
inline constexpr const char* kBlankMatchMakingSceneName = "BlankMatchMaking";
inline constexpr const char* kMapPasserSceneName = "MapPasser";
inline constexpr const char* kMvpSceneName = "MVP";

// A solid box of a map: collider and navigation geometry.
struct MapBlock {
    const char* name;
    engine::Vector3 centre;
    engine::Vector3 size;
};

// The geometry of one map scene.
struct MatchMapLayout {
    std::string key;   // the scene's key (the game modes' map asset name)
    float width = 40;  // the floor, x
    float depth = 40;  // the floor, z
    std::vector<MapBlock> walls;
    int spawnPoints = 10;  // in two rows, team 0 at -z and team 1 at +z
};

// The five maps of the game modes, and the waiting maps' arena.
const std::vector<MatchMapLayout>& MatchMapLayouts();
const MatchMapLayout& WaitingMapLayout();
// The world position of spawn point `index` of the layout.
engine::Vector3 SpawnPointPosition(const MatchMapLayout& layout, int index);
// The modes whose match ends with a place rather than a team's win or loss (everyone alone).
bool IsPositionalMode(int modeId);

// "Main"'s way into a match: the process's game starter with its backend use cases, and the play button
// "Canvas/Play" (its "Mode" label shows the chosen mode's short name).
void AddMatchEntry(engine::Scene& scene, engine::GameObject& canvas, zk::SceneLoader& loader);

void BuildNetworkLoaderScene(engine::Scene& scene);
void BuildMapPasserScene(engine::Scene& scene);
void BuildMatchMakingScene(engine::Scene& scene);
void BuildBlankMatchMakingScene(engine::Scene& scene);
void BuildMatchMap(engine::Scene& scene, const MatchMapLayout& layout);

// The maps, the waiting maps and the post-game scenes as addressable scenes; the loader and the passing scene as built-in ones.
void AddMatchScenes(engine::AssetCatalogue& catalogue);
void RegisterBuiltInMatchScenes(engine::SceneManager& scenes);

}  // namespace content
