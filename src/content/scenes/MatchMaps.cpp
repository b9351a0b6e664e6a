/*
 * Holds the match's maps as data and turns each layout into a playable scene, and also builds the
 * loader, the waiting maps, the map passer and the lobby's play button. A map build reads the
 * chosen mode from shared data, makes the camera, ground, controls and canvas, collects their
 * pointers in a MatchParts, and lets AddGame wire them into the spawner and the networked game.
 * Many objects are created inactive, filled in and only then activated, so that their components
 * wake with their fields set. The scene view ids are handed out here as well and must stay
 * distinct.
 */
#include "content/scenes/MatchMaps.hpp"

#include <string>

#include "backend/APIRequest.hpp"
#include "backend/LoadingScreen.hpp"
#include "backend/ZentrikEnvironment.hpp"
#include "characters/hub/NetworkLayerManager.hpp"
#include "characters/spawn/NetworkObjectPool.hpp"
#include "characters/ultimates/BotUltimates.hpp"
#include "content/Catalogue.hpp"
#include "content/KitDeclarations.hpp"
#include "content/scenes/LobbyScenes.hpp"
#include "content/scenes/MatchCharacterKeeper.hpp"
#include "content/scenes/MatchHudPanels.hpp"
#include "content/scenes/MatchInputParts.hpp"
#include "content/scenes/MatchWorldObjects.hpp"
#include "content/scenes/MatchWorldScene.hpp"
#include "content/scenes/PostGameScenes.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/media/AudioListener.hpp"
#include "engine/nav/NavMeshBox.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/Camera.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/DependencyInjector.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/GameModeData.hpp"
#include "lobby/play/PlayButtonController.hpp"
#include "match/MatchRepository.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/boards/BaseDefenseScoreController.hpp"
#include "match/boards/BattleRoyaleScoreController.hpp"
#include "match/boards/DeathmatchScoreController.hpp"
#include "match/boards/NetworkScoreControllers.hpp"
#include "match/boards/RoundScoreController.hpp"
#include "match/bots/ExternalTreePool.hpp"
#include "match/controls/MatchControls.hpp"
#include "match/flow/ExitRoom.hpp"
#include "match/flow/GameStarterService.hpp"
#include "match/flow/RoomController.hpp"
#include "match/game/NetworkGame.hpp"
#include "match/game/NetworkMapPasserController.hpp"
#include "match/hud/HudShell.hpp"
#include "match/hud/LocalFeedbackController.hpp"
#include "match/hud/LocalFeedbackDataPools.hpp"
#include "match/hud/MatchEndingCountdown.hpp"
#include "match/hud/MatchFeed.hpp"
#include "match/hud/MatchHud.hpp"
#include "match/hud/MatchStartCountdown.hpp"
#include "match/hud/board/PlayerBoard.hpp"
#include "match/loader/NetworkLoader.hpp"
#include "match/postgame/PostGameResults.hpp"
#include "match/reconnect/ReconnectHandler.hpp"
#include "match/spawn/NetworkSpawn.hpp"
#include "match/world/Base.hpp"
#include "match/world/TriggerCollisionEvent.hpp"
#include "match/world/Turret.hpp"
#include "social/TeamServices.hpp"

namespace content {

using engine::GameObject;
using engine::Vector3;
using namespace parts;

namespace {

// The catalogue's sizes are multiples of this: 1024 * 1024 gives 1,048,576 for a map, 512 * 1024
// gives 524,288 for a waiting map.
constexpr std::int64_t kKiB = 1024;
// Blocks are placed by their centre, so one of this height stands on the floor at y = 1.5. The rim
// works that out, but the layouts write 1.5 by hand beside this constant, so a new height needs
// both changed.
constexpr float kWallHeight = 3;
// Spawn triggers are 2 wide, so a spacing of 4 leaves a gap of 2 between neighbours and a
// character in one trigger does not reach into the next by standing at its point.
constexpr float kSpawnSpacing = 4;
// On a floor 40 deep the rows stand at z = 16 and -16, in front of the base defense bases, whose
// near faces are at 18 and -18.
constexpr float kSpawnInset = 4;  // from the floor's edge

// The maps: crates and walls that break the lines of fire and make the bots walk round.
const std::vector<MatchMapLayout>& Layouts() {
    // Each entry gives the scene key, the width, the depth, the blocks and the number of spawn
    // points. A block's centre height is half its size in y, which rests it on the floor at y = 0.
    // Keep blocks away from the two spawn rows, which lie 4 in from the north and south edges.
    static const std::vector<MatchMapLayout> layouts = {
        {"Cargo",
         40,
         40,
         {{"ContainerWest", {-9, 1.5f, 0}, {2, kWallHeight, 10}},
          {"ContainerEast", {9, 1.5f, 0}, {2, kWallHeight, 10}},
          {"CrateNorth", {0, 1, 6}, {4, 2, 2}},
          {"CrateSouth", {0, 1, -6}, {4, 2, 2}}},
         10},
        {"Foundry",
         36,
         48,
         {{"Furnace", {0, 2, 0}, {6, 4, 6}},
          {"BeltWest", {-10, 1, 8}, {8, 2, 1.5f}},
          {"BeltEast", {10, 1, -8}, {8, 2, 1.5f}}},
         10},
        {"Harbor",
         50,
         30,
         {{"Warehouse", {0, 2, 0}, {10, 4, 4}},
          {"BollardWest", {-15, 0.75f, 3}, {1.5f, 1.5f, 1.5f}},
          {"BollardEast", {15, 0.75f, -3}, {1.5f, 1.5f, 1.5f}},
          {"StackWest", {-8, 1.5f, -6}, {3, kWallHeight, 3}},
          {"StackEast", {8, 1.5f, 6}, {3, kWallHeight, 3}}},
         10},
        {"Dunes",
         60,
         60,
         {{"RidgeWest", {-14, 1, 0}, {2, 2, 24}},
          {"RidgeEast", {14, 1, 0}, {2, 2, 24}},
          {"Rock", {0, 1.5f, 0}, {5, kWallHeight, 5}}},
         10},
        {"Cargo-Practice", 30, 30, {{"Crate", {0, 1, 0}, {3, 2, 3}}, {"Target", {6, 1, 6}, {1, 2, 1}}}, 10},
    };
    // Returned by reference to a static, because AddMatchScenes keeps pointers to the entries for
    // as long as the scenes can be built.
    return layouts;
}

// Characters arrive here before the map: open ground with a few crates to walk round.
const MatchMapLayout kWaitingArena{
    "WaitingArena", 24, 24, {{"CrateWest", {-5, 1, 0}, {2, 2, 2}}, {"CrateEast", {5, 1, 0}, {2, 2, 2}}}, 10};

// The collider and the navigation box get the same size, so what stops a character is also what
// the bots' paths go round. The kind decides whether the box is ground to walk on or something to
// avoid.
GameObject& Block(GameObject& parent, const char* name, Vector3 centre, Vector3 size, engine::NavMeshBox::Kind kind) {
    GameObject& block = GameObject::Create(name, &parent);
    block.GetTransform().SetPosition(centre);
    block.AddComponent<engine::BoxCollider>().SetSize(size);
    block.AddComponent<engine::NavMeshBox>(size, kind);
    return block;
}

void AddGround(engine::Scene& scene, const MatchMapLayout& layout) {
    GameObject& map = scene.CreateGameObject("Map");
    map.SetTag("Map");  // the see-through ultimate finds the map's renderers by it
    // One thick and centred at -0.5, the floor has its top at y = 0, the height that the blocks
    // and the spawn points count from.
    Block(map, "Floor", {0, -0.5f, 0}, {layout.width, 1, layout.depth}, engine::NavMeshBox::Kind::Walkable);
    GameObject& walls = GameObject::Create("Walls", &map);
    // The rim keeps characters on the floor.
    const float halfW = layout.width / 2;
    const float halfD = layout.depth / 2;
    const float y = kWallHeight / 2;
    // The rim is 1 thick and is pushed out by half of that, so its inner face meets the floor's
    // edge: at depth 40 the centre is 20.5 and the face is at 20. The extra 2 in width closes the
    // corners beside the east and west walls.
    Block(walls, "RimNorth", {0, y, halfD + 0.5f}, {layout.width + 2, kWallHeight, 1},
          engine::NavMeshBox::Kind::Obstacle);
    Block(walls, "RimSouth", {0, y, -halfD - 0.5f}, {layout.width + 2, kWallHeight, 1},
          engine::NavMeshBox::Kind::Obstacle);
    Block(walls, "RimEast", {halfW + 0.5f, y, 0}, {1, kWallHeight, layout.depth}, engine::NavMeshBox::Kind::Obstacle);
    Block(walls, "RimWest", {-halfW - 0.5f, y, 0}, {1, kWallHeight, layout.depth}, engine::NavMeshBox::Kind::Obstacle);
    for (const MapBlock& wall : layout.walls)
        Block(walls, wall.name, wall.centre, wall.size, engine::NavMeshBox::Kind::Obstacle);
}

// Scene view ids (the room's range 1..999): high, clear of the room objects the master client numbers from 1.
struct SceneViews {
    // The spawner's id comes just before those of its points.
    int spawner;
    // Point i takes firstPoint + i, so ten points on a map use 951 to 960.
    int firstPoint;
};
constexpr SceneViews kWaitingViews{900, 901};
// The waiting map and the map keep separate ranges. A map can have at most 19 points before its
// ids reach the bases' at 970.
constexpr SceneViews kMapViews{950, 951};
// Team 0 takes 970 and team 1 takes 971.
constexpr int kBaseViews = 970;  // the two team bases of base defense
constexpr int kPasserView = 990;

// What the scene builders read of the mode chosen in the lobby.
struct ModeFacts {
    int id = 0;
    std::string name;
    bool teams = false;       // two teams: team 0 spawns at -z, team 1 at +z
    bool positional = false;  // everyone alone: the match ends with a place
};

// Reads the mode that the lobby stored in shared data. With nothing stored the defaults come back:
// id 0, an empty name, and both teams and positional false. That is the one case in which neither
// flag is set; for a stored mode exactly one of them is true.
ModeFacts SelectedMode() {
    ModeFacts facts;
    const auto mode = zk::SharedData<zk::GameModeData>::Instance().GetStored(zk::SharedDataKeys::GameModeData);
    if (!mode) return facts;
    facts.id = mode->m_ModeId;
    facts.name = mode->m_GameModeName;
    facts.positional = IsPositionalMode(facts.id);
    facts.teams = !facts.positional;
    return facts;
}

// Even points belong to team A and odd ones to team B. SpawnPointPosition uses the same parity to
// pick the side of the map, so the two must change together or a team's points would be split over
// both ends.
zk::SpawnTeam PointTeam(const ModeFacts& mode, int index) {
    if (!mode.teams) return zk::SpawnTeam::NO_TEAM;
    return index % 2 == 0 ? zk::SpawnTeam::TEAM_A : zk::SpawnTeam::TEAM_B;
}

// The ids come from constants and a point's index, not from a counter at run time, so clients that
// build the same layout give the same object the same id. Two objects of one scene must never
// share one.
engine::rooms::NetworkView& SceneView(GameObject& object, int id) {
    auto& view = object.AddComponent<engine::rooms::NetworkView>();
    view.SetViewId(id);
    return view;
}

// Networked spawn points: each marks itself taken while a character stands in its trigger.
std::vector<zk::NetworkSpawn*> AddSpawnPoints(engine::Scene& scene, const MatchMapLayout& layout, const ModeFacts& mode,
                                              const SceneViews& views) {
    // The list keeps the order of the indices, and AddGame copies it into the spawner in that
    // order.
    std::vector<zk::NetworkSpawn*> spawns;
    GameObject& points = scene.CreateGameObject("SpawnPoints");
    points.SetActive(false);  // the points wake once their views and triggers are set
    for (int i = 0; i < layout.spawnPoints; ++i) {
        GameObject& point = GameObject::Create("Spawn" + std::to_string(i), &points);
        point.GetTransform().SetPosition(SpawnPointPosition(layout, i));
        // Team 1 faces the other way, towards the middle.
        if (i % 2 == 1) point.GetTransform().SetRotation(engine::Quaternion::Euler(0, 180, 0));
        auto& trigger = point.AddComponent<engine::BoxCollider>();
        // A box of 2 with its centre raised by 1 reaches from the floor to y = 2, around a
        // character standing on the point.
        trigger.SetSize({2, 2, 2});
        trigger.SetCenter({0, 1, 0});
        trigger.SetIsTrigger(true);
        auto& relay = point.AddComponent<zk::TriggerCollisionEvent>();
        auto& view = SceneView(point, views.firstPoint + i);
        auto& spawn = point.AddComponent<zk::NetworkSpawn>();
        spawn.m_SpawnTeam = PointTeam(mode, i);
        // The spawn is added after its view and its trigger relay, so that both can be handed over
        // here while the points are still inactive.
        spawn.m_NetworkView = &view;
        spawn.m_TriggerCollisionEvent = &relay;
        spawns.push_back(&spawn);
    }
    points.SetActive(true);
    return spawns;
}

engine::Camera& AddCamera(engine::Scene& scene, const MatchMapLayout& layout) {
    GameObject& camera = scene.CreateGameObject("Main Camera");
    camera.SetTag(engine::Camera::kMainCameraTag);
    // Height and distance from the middle are both half the depth, so the pitch of 45 degrees aims
    // at the centre of the floor: on Cargo the camera is at (0, 20, -20).
    camera.GetTransform().SetPosition({0, layout.depth / 2, -layout.depth / 2});
    camera.GetTransform().SetRotation(engine::Quaternion::Euler(45, 0, 0));
    return camera.AddComponent<engine::Camera>();
}

// The waiting map and the match map both pass these on to the networked game; a canvas and its
// group belong together.
struct Controls {
    engine::Canvas* movement = nullptr;
    engine::CanvasGroup* movementGroup = nullptr;
    engine::Canvas* weapons = nullptr;
    engine::CanvasGroup* weaponsGroup = nullptr;
};

// The on-screen controls, movement and weapons apart (match/controls); the presenter's `stick`, `touch` and
// `press` drive the same actions.
Controls AddControls(engine::Scene& scene) {
    const zk::MatchControls rig = zk::AddMatchControls(scene);
    return {rig.movement, rig.movementGroup, rig.weapons, rig.weaponsGroup};
}

struct Hud {
    engine::Canvas* canvas = nullptr;
    engine::CanvasGroup* group = nullptr;
    zk::MatchStartCountdown* start = nullptr;
    zk::MatchEndingCountdown* ending = nullptr;
    GameObject* awaiting = nullptr;
};

// The score board of the mode, under Hud/Scores.
void AddScoreBoard(GameObject& scores, const ModeFacts& mode) {
    // Every branch makes two parts: a board that holds the widgets, and a network controller that
    // is pointed at it through m_ScoreController. Modes without a branch of their own, including
    // id 0 when no mode is stored, get the kill board at the end.
    Label(scores, "Title", "Scores");
    if (mode.id == 3) {  // base defense
        auto& board = scores.AddComponent<zk::BaseDefenseScoreController>();
        board.m_BaseHealth = 10000;  // the room server's bases
        board.m_LocalBaseHealth = &GameObject::Create("OwnBase", &scores).AddComponent<engine::Slider>();
        board.m_EnemyBaseHealth = &GameObject::Create("EnemyBase", &scores).AddComponent<engine::Slider>();
        board.m_LocalBaseHealthCounter = &Label(scores, "OwnBaseHealth", "");
        board.m_EnemyBaseHealthCounter = &Label(scores, "EnemyBaseHealth", "");
        scores.AddComponent<zk::NetworkBaseDefenseScoreController>().m_ScoreController = &board;
    } else if (mode.id == 4) {  // rounds
        auto& board = scores.AddComponent<zk::RoundScoreController>();
        // Each side gets two round images, added in step, so index i means the same round mark on
        // the left and on the right.
        for (int i = 0; i < 2; ++i) {
            board.m_TeamLeftScores.emplace_back(
                &GameObject::Create("OwnRound" + std::to_string(i), &scores).AddComponent<engine::Image>());
            board.m_TeamRightScores.emplace_back(
                &GameObject::Create("EnemyRound" + std::to_string(i), &scores).AddComponent<engine::Image>());
        }
        scores.AddComponent<zk::NetworkRoundScoreController>().m_ScoreController = &board;
    } else if (mode.id == 6) {  // mini royale
        auto& board = scores.AddComponent<zk::BattleRoyaleScoreController>();
        board.m_LocalScore = &Label(scores, "Own", "0");
        board.m_PlayersAlive = &Label(scores, "Alive", "0");
        scores.AddComponent<zk::NetworkBattleRoyaleScoreController>().m_ScoreController = &board;
    } else {  // kills: own score against the best other team's
        auto& board = scores.AddComponent<zk::DeathmatchScoreController>();
        board.m_LocalScore = &Label(scores, "Own", "0");
        board.m_EnemyScore = &Label(scores, "Enemy", "0");
        scores.AddComponent<zk::NetworkDeatchmatchScoreController>().m_ScoreController = &board;
    }
}

Hud AddHud(engine::Scene& scene, const ModeFacts& mode) {
    Hud parts;
    GameObject& hud = scene.CreateGameObject("Hud");
    parts.canvas = &hud.AddComponent<engine::Canvas>();
    parts.group = &hud.AddComponent<engine::CanvasGroup>();

    // Only id 6 counts as battle royale here, though other modes are also played alone; in those,
    // teams is false and battleRoyale is false too.
    const MatchHudPanels panels = AddMatchHudPanels(hud, {.teams = mode.teams, .battleRoyale = mode.id == 6});
    parts.start = panels.start;
    parts.ending = panels.ending;

    parts.awaiting = &Panel(hud, "Awaiting", false);
    Label(*parts.awaiting, "Text", "Get ready");

    AddScoreBoard(GameObject::Create("Scores", &hud), mode);
    zk::AddMatchHudMonitors(hud);
    AddInteractionPrompt(hud);
    // The board shows while its action is held ("press PlayerBoard" in the presenter).
    if (auto* input = hud.GetComponent<zk::HUDController>(); input && panels.board) {
        // Showing and hiding listen to the same action; the two entries differ in the event they
        // raise.
        for (zk::HUDInput* entry : {&input->m_PlayerBoardShow, &input->m_PlayerBoardHide})
            entry->m_Input = "PlayerBoard";
        input->m_PlayerBoardShow.m_Event.AddPersistent(panels.board, &zk::PlayerBoardController::Show);
        input->m_PlayerBoardHide.m_Event.AddPersistent(panels.board, &zk::PlayerBoardController::Hide);
    }
    return parts;
}

// The cover shown from the loader's or the passer's unloading until the match is revealed.
GameObject& AddShowMap(engine::Scene& scene) {
    // Created inactive and handed to the networked game as m_ShowMap, so nothing covers the scene
    // while it is being built.
    GameObject& cover = scene.CreateGameObject("ShowMap");
    cover.AddComponent<engine::Canvas>().SetSortOrder(10);
    Label(cover, "Text", "Entering the map...");
    cover.SetActive(false);
    return cover;
}

// The room's pieces of a waiting map or a map: the networked game, the spawner with its points and pool,
// and the room callbacks.
struct MatchParts {
    engine::Camera* camera = nullptr;
    Controls controls;
    // Stays empty on a waiting map, so the spawner and the game there receive null for both
    // countdowns and for the awaiting panel.
    Hud hud;
    // On a waiting map this is the "Waiting" canvas with its labels, on a match map it is the HUD
    // itself.
    engine::Canvas* mainCanvas = nullptr;
    engine::CanvasGroup* mainGroup = nullptr;
    // Decides the differences in AddGame: a waiting map has no exit dialog, no bot ultimates, no
    // recorders and no holding back of the characters.
    bool waiting = false;
};

// The way out of a running match: "Leave" opens the dialog, whose "Yes" leaves for the lobby and "No" closes it.
void AddExitDialog(GameObject& hud, GameObject& services, zk::SceneLoader& loader) {
    // The leaving itself sits on the services object, while the cancelling sits on the dialog that
    // it closes.
    auto& exit = services.AddComponent<zk::ExitRoom>();
    exit.m_SceneLoader = &loader;
    GameObject& dialog = Panel(hud, "ExitDialog", false);
    Label(dialog, "Question", "Leave the match?");
    auto& cancel = dialog.AddComponent<zk::CancelExit>();
    cancel.m_ExitGameDialog = &dialog;
    OnClick(Button(dialog, "Yes", "Leave"), exit, &zk::ExitRoom::Exit);
    OnClick(Button(dialog, "No", "Stay"), cancel, &zk::CancelExit::DoCancelExit);
    engine::Button& leave = Button(hud, "Leave", "Leave");
    // The button outlives this function, so the lambda holds the dialog through a Ref and tests it
    // before showing it.
    engine::Ref<GameObject> shown(&dialog);
    leave.OnClick().AddPersistent(engine::Ref<engine::Object>(&dialog), [shown] {
        if (shown) shown->SetActive(true);
    });
}

// Shared by the waiting map and the match maps, with parts.waiting choosing between them. The
// order follows the pointers: the loader comes first because the dialog and the game take it, the
// points and the pool come before the spawner that uses them, and the networked game is last.
void AddGame(engine::Scene& scene, const MatchMapLayout& layout, const ModeFacts& mode, const SceneViews& views,
             const MatchParts& parts) {
    GameObject& services = scene.CreateGameObject("Services");
    zk::SceneLoader& loader = AddSceneLoader(scene, services);
    services.AddComponent<zk::RoomController>();
    services.AddComponent<zk::MatchCharacterKeeper>();
    if (!parts.waiting && parts.hud.canvas) AddExitDialog(parts.hud.canvas->GetGameObject(), services, loader);

    std::vector<zk::NetworkSpawn*> spawns = AddSpawnPoints(scene, layout, mode, views);
    GameObject& pool = scene.CreateGameObject("Pool");
    auto& objects = pool.AddComponent<zk::NetworkObjectPool>();
    pool.AddComponent<zk::ExternalTreePool>();  // the bots' behaviour trees, prepared ahead
    // The bots fire their ultimates in the match (not while they wait for it).
    if (!parts.waiting) pool.AddComponent<zk::BotUltimates>();
    // Layers friends and enemies as the characters arrive and tells every bot who its enemies are.
    pool.AddComponent<zk::NetworkLayerManager>();
    // The kill notices' records of every player, made as the players arrive.
    pool.AddComponent<zk::KilledByLocalFeedbackItemDataPool>();
    pool.AddComponent<zk::EliminatedLocalFeedbackItemDataPool>();

    GameObject& spawnerObject = scene.CreateGameObject("Spawner");
    // Inactive while it is wired, so the spawner wakes with its view, points and pool in place.
    spawnerObject.SetActive(false);
    auto& spawner = spawnerObject.AddComponent<zk::NetworkSpawner>();
    spawner.m_NetworkView = &SceneView(spawnerObject, views.spawner);
    for (zk::NetworkSpawn* spawn : spawns) spawner.m_Spawns.emplace_back(spawn);
    // Without teams the points carry NO_TEAM, so the spawner is told to choose at random; with
    // teams each point's side counts.
    spawner.m_RandomSpawn = !mode.teams;
    spawner.m_NetworkObjectPool = &objects;
    spawner.m_MatchStartCountdown = parts.hud.start;
    // Zero stands for a mode without teams, matching the NO_TEAM points.
    spawner.m_TeamCount = mode.teams ? 2 : 0;
    // On the map the characters stand still until the start countdown lets them play.
    spawner.m_AwaitForPlayers = !parts.waiting;
    spawner.m_AwaitForPlayersGUI = parts.hud.awaiting;
    spawnerObject.SetActive(true);

    GameObject& gameObject = scene.CreateGameObject("Game");
    // The same pattern as for the spawner: everything below is set before the game wakes.
    gameObject.SetActive(false);
    auto& game = gameObject.AddComponent<zk::NetworkGame>();
    game.m_SceneLoader = &loader;
    game.m_ShowMap = &AddShowMap(scene);
    game.m_Positional = mode.positional;
    game.m_MatchMaking = parts.waiting;
    game.m_MainCamera = parts.camera;
    // Canvas and group are handed over in pairs, with movement and weapons kept apart so that they
    // can be treated separately.
    game.m_InputCanvas = parts.controls.movement;
    game.m_InputCanvasGroup = parts.controls.movementGroup;
    game.m_WeaponsInputCanvas = parts.controls.weapons;
    game.m_WeaponsInputCanvasGroup = parts.controls.weaponsGroup;
    game.m_MainCanvas = parts.mainCanvas;
    game.m_MainCanvasGroup = parts.mainGroup;
    game.m_MatchEndingCountdown = parts.hud.ending;
    // Results are recorded only for a real match; the wait before it leaves no outcome and no
    // teams behind.
    if (!parts.waiting) gameObject.AddComponent<zk::MatchOutcomeRecorder>().m_Positional = mode.positional;
    if (!parts.waiting) gameObject.AddComponent<zk::PostGameTeamsRecorder>();
    gameObject.SetActive(true);
}

void AddBases(engine::Scene& scene, const MatchMapLayout& layout, const ModeFacts& mode) {
    // Only base defense has bases, so other modes leave their four ids and the space behind the
    // spawn rows unused.
    if (mode.id != 3) return;
    GameObject& bases = scene.CreateGameObject("Bases");
    for (int team = 0; team < 2; ++team) {
        GameObject& base = GameObject::Create(team == 0 ? "BaseA" : "BaseB", &bases);
        // At depth 40 this is 18.5. The base is 1 deep and fills 18 to 19, behind its team's spawn
        // row at 16 and inside the rim at 20.
        const float z = layout.depth / 2 - 1.5f;
        // Team 0 gets the -z end, the side where the even points spawn team A, so each base stands
        // behind its own team.
        base.GetTransform().SetPosition({0, 1, team == 0 ? -z : z});
        base.AddComponent<engine::BoxCollider>().SetSize({3, 2, 1});
        base.AddComponent<engine::NavMeshBox>(Vector3{3, 2, 1}, engine::NavMeshBox::Kind::Obstacle);
        zk::AddTurretBase(base, team, kBaseViews + team);
    }
}

// Both waiting scenes come through here and differ in their title and in whether the canvas can be
// seen. It uses the small arena in place of the chosen map, but still reads the mode, so teams and
// spawn sides are already those of the match to come.
void BuildWaitingMap(engine::Scene& scene, const char* title, bool shown) {
    const ModeFacts mode = SelectedMode();
    MatchParts parts;
    parts.camera = &AddCamera(scene, kWaitingArena);
    AddGround(scene, kWaitingArena);
    parts.waiting = true;
    parts.controls = AddControls(scene);
    GameObject& canvas = scene.CreateGameObject("Waiting");
    parts.mainCanvas = &canvas.AddComponent<engine::Canvas>();
    parts.mainGroup = &canvas.AddComponent<engine::CanvasGroup>();
    // The canvas is made in either case and only its alpha differs, so the networked game always
    // has a main canvas and group to work with.
    parts.mainGroup->SetAlpha(shown ? 1.0f : 0.0f);
    Label(canvas, "Title", title).SetFontSize(36);
    Label(canvas, "Mode", mode.name);
    Label(canvas, "Hint", "The match starts when every place is taken");
    zk::AddWaitingPlayerCounter(canvas);
    AddGame(scene, kWaitingArena, mode, kWaitingViews, parts);
}

// A bar of 0..1 with its percentage and helper texts, as the loading scene shows it.
zk::LoadingBarController& Bar(GameObject& canvas) {
    // The bar only displays progress, so the player cannot drag it. The slider is kept in the
    // controller's m_LoadingSlider, from where the map passer takes it as well.
    GameObject& bar = GameObject::Create("Bar", &canvas);
    auto& controller = bar.AddComponent<zk::LoadingBarController>();
    auto& slider = bar.AddComponent<engine::Slider>();
    slider.SetMinValue(0);
    slider.SetMaxValue(1);
    slider.SetInteractable(false);
    controller.m_LoadingSlider = &slider;
    controller.m_Percentage = &Label(bar, "Percentage", "0%");
    controller.m_HelperText = &Label(bar, "Helper", "");
    return controller;
}

// The handler with its overlay below it, so that the overlay goes where the handler goes.
void AddReconnectHandler(engine::Scene& scene) {
    // Built inactive so that the handler wakes only when its overlay, its button and the rejoin
    // panel are set.
    GameObject& object = scene.CreateGameObject("Reconnection");
    object.SetActive(false);
    auto& handler = object.AddComponent<zk::ReconnectHandler>();
    GameObject& overlay = GameObject::Create("Overlay", &object);
    // A sort order of 40 puts the overlay above the entering cover, which uses 10.
    overlay.AddComponent<engine::Canvas>().SetSortOrder(40);
    Label(overlay, "Title", "Reconnecting...");
    engine::Button& retry = Button(overlay, "Retry", "Retry");
    OnClick(retry, handler, &zk::ReconnectHandler::RetryReconnect);
    GameObject& rejoin = Panel(overlay, "RetryJoinRoom", false);
    Label(rejoin, "Title", "Joining the match again");
    handler.m_ReconnectCanvas = &overlay;
    handler.m_RetryButton = &retry.GetGameObject();
    handler.m_RetryJoinRoomCanvas = &rejoin;
    handler.m_RetryJoinRoomCounter = &Label(rejoin, "Counter", "");
    object.SetActive(true);
}

}  // namespace

const std::vector<MatchMapLayout>& MatchMapLayouts() { return Layouts(); }

const MatchMapLayout& WaitingMapLayout() { return kWaitingArena; }

// Lays the points out in two facing rows, even indices at -z and odd ones at +z, with index / 2 as
// the place in the row. On Cargo, with ten points and a depth of 40, index 0 is at (-8, 0, -16),
// index 1 at (-8, 0, 16) and index 9 at (8, 0, 16).
Vector3 SpawnPointPosition(const MatchMapLayout& layout, int index) {
    // Rounded up, so an odd count still has room: nine points give 5 to a row, with the last place
    // of the +z row empty.
    const int perRow = (layout.spawnPoints + 1) / 2;
    const int column = index / 2;
    // Subtracting half of the last column centres the row on x = 0; with 5 to a row the columns
    // fall at -8, -4, 0, 4 and 8.
    const float x = (static_cast<float>(column) - static_cast<float>(perRow - 1) / 2) * kSpawnSpacing;
    const float z = layout.depth / 2 - kSpawnInset;
    return {x, 0, index % 2 == 0 ? -z : z};
}

// SelectedMode treats every stored id outside this list as a mode of two teams, so a new mode
// played alone has to be added here, or its players would be split into teams.
bool IsPositionalMode(int modeId) {
    // Deathmatch, mini royale, practice, crypto deathmatch: everyone alone.
    return modeId == 6 || modeId == 7 || modeId == 10 || modeId == 11;
}

// Builds the first scene on the way into a match. The bar, the Back button and the backend
// services are made first, because the loader at the end takes pointers to all of them.
void BuildNetworkLoaderScene(engine::Scene& scene) {
    GameObject& services = scene.CreateGameObject("Services");
    zk::SceneLoader& loader = AddSceneLoader(scene, services);
    services.AddComponent<zk::RoomController>();
    // The process's one room event handler and reconnection handler: the first one made of each survives
    // scene changes, later ones go.
    scene.CreateGameObject("NetworkEventHandler").AddComponent<zk::NetworkEventHandler>();
    AddReconnectHandler(scene);
    scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
    GameObject& canvas = scene.CreateGameObject("Loader");
    canvas.AddComponent<engine::Canvas>();
    Label(canvas, "Title", "Finding a match").SetFontSize(36);
    Label(canvas, "Mode", SelectedMode().name);
    zk::LoadingBarController& bar = Bar(canvas);
    engine::Button& back = Button(canvas, "Back", "Back");
    back.GetGameObject().SetActive(false);  // the loader offers it when entering or waiting takes too long

    // The backend's queue and team services the loader asks, through the same use cases as the game starter.
    GameObject& backend = scene.CreateGameObject("Backend");
    // One request component serves the match repository and both team services.
    auto& request = backend.AddComponent<zk::APIRequest>();
    auto& matches = backend.AddComponent<zk::APIMatchRepository>();
    matches.m_Request = &request;
    auto& queue = backend.AddComponent<zk::QueueFinder>();
    queue.m_Repository = &matches;
    auto& queueById = backend.AddComponent<zk::QueueByIdFinder>();
    queueById.m_Repository = &matches;
    auto& injector = backend.AddComponent<zk::DependencyInjector>();
    // The two queue services do not hold the finders themselves; they get the injector, so a
    // finder left out of this list would not be there for them to ask for.
    injector.m_Injections = {&queue, &queueById};
    auto& getQueue = backend.AddComponent<zk::GetMatchQueueService>();
    getQueue.m_DependencyInjector = &injector;
    auto& getQueueById = backend.AddComponent<zk::GetMatchQueueByIdService>();
    getQueueById.m_DependencyInjector = &injector;
    auto& currentTeam = backend.AddComponent<zk::GetCurrentTeamService>();
    currentTeam.m_Request = &request;
    auto& broadcast = backend.AddComponent<zk::BroadcastMatchIdTeamService>();
    broadcast.m_Request = &request;

    GameObject& loaderObject = scene.CreateGameObject("NetworkLoader");
    // Kept inactive until the last field and the Back handler are set, since the loader should not
    // start with half of its services.
    loaderObject.SetActive(false);
    auto& form = loaderObject.AddComponent<zk::NetworkLoader>();
    form.m_Slider = &bar;
    form.m_SceneLoader = &loader;
    form.m_LoadingAudioListener = &loaderObject.AddComponent<engine::AudioListener>();
    form.m_BackButton = &back.GetGameObject();
    form.m_FallbackRegion = zk::ZentrikEnvironment::roomServiceFallback();
    form.m_GetMatchQueueService = &getQueue;
    form.m_GetMatchQueueByIdService = &getQueueById;
    form.m_GetCurrentTeamService = &currentTeam;
    form.m_BroadcastMatchIdTeamService = &broadcast;
    OnClick(back, form, &zk::NetworkLoader::Back);
    loaderObject.SetActive(true);
}

// Builds the scene between the waiting map and the match map. It has a loader and a bar like the
// network loader scene, but its controller also carries a network view, so it can take part in the
// room.
void BuildMapPasserScene(engine::Scene& scene) {
    GameObject& services = scene.CreateGameObject("Services");
    zk::SceneLoader& loader = AddSceneLoader(scene, services);
    // The map loads beside the passer, which stays until every player is ready: a cover would load it alone.
    loader.m_WithTransition = false;
    services.AddComponent<zk::RoomController>();
    scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
    GameObject& canvas = scene.CreateGameObject("Passer");
    canvas.AddComponent<engine::Canvas>();
    Label(canvas, "Title", "Loading the map").SetFontSize(36);
    engine::Text& mapName = Label(canvas, "Map", "");
    zk::LoadingBarController& bar = Bar(canvas);
    engine::Button& back = Button(canvas, "Back", "Back");
    back.GetGameObject().SetActive(false);

    GameObject& passer = scene.CreateGameObject("MapPasser");
    passer.SetActive(false);
    auto& controller = passer.AddComponent<zk::NetworkMapPasserController>();
    controller.m_SceneLoader = &loader;
    // The id 990 lies outside the ids of the map, 950 to 971, because the map's views come to
    // exist while the passer is still there.
    controller.m_NetworkView = &SceneView(passer, kPasserView);
    controller.m_MapNameText = &mapName;
    controller.m_Slider = &bar;
    // The controller gets both the bar and the slider inside it; they are the same widget, so a
    // value written to either shows in one place.
    controller.m_LoaderSlider = bar.m_LoadingSlider;
    controller.m_BackButton = &back.GetGameObject();
    OnClick(back, controller, &zk::NetworkMapPasserController::Back);
    passer.SetActive(true);
}

// Adds the way into a match to a canvas the caller already has, and uses the caller's scene
// loader. The starter is finished before the button, which keeps a pointer to it.
void AddMatchEntry(engine::Scene& scene, GameObject& canvas, zk::SceneLoader& loader) {
    // The process's game starter (the newest is kept) with the backend use cases it and the loaders ask.
    GameObject& starterObject = scene.CreateGameObject("GameStarter");
    // All the components of the starter share this object, so keeping it inactive holds every one
    // of them back until the wiring is complete.
    starterObject.SetActive(false);
    auto& request = starterObject.AddComponent<zk::APIRequest>();
    auto& matches = starterObject.AddComponent<zk::APIMatchRepository>();
    matches.m_Request = &request;
    auto& injector = starterObject.AddComponent<zk::DependencyInjector>();
    auto& queue = starterObject.AddComponent<zk::QueueFinder>();
    auto& queueById = starterObject.AddComponent<zk::QueueByIdFinder>();
    auto& roomCreator = starterObject.AddComponent<zk::PrivateRoomCreator>();
    auto& roomGetter = starterObject.AddComponent<zk::PrivateRoomGetter>();
    queue.m_Repository = &matches;
    queueById.m_Repository = &matches;
    roomCreator.m_Repository = &matches;
    roomGetter.m_Repository = &matches;
    auto& team = starterObject.AddComponent<zk::CurrentTeamFinder>();
    team.m_Request = &request;
    auto& teamStarter = starterObject.AddComponent<zk::MatchTeamStarter>();
    teamStarter.m_Request = &request;
    // Lists the use cases that the starter reaches through the injector. A new one has to be given
    // its repository or request above and then be added here.
    injector.m_Injections = {&queue, &queueById, &roomCreator, &roomGetter, &team, &teamStarter};
    auto& starter = starterObject.AddComponent<zk::GameStarterService>();
    starter.m_SceneLoader = &loader;
    starter.m_DependencyInjector = &injector;
    starterObject.SetActive(true);

    engine::Button& play = Button(canvas, "Play", "Play");
    GameObject& playObject = play.GetGameObject();
    // Hidden while its controller is added and filled, then shown again at the end, so the
    // controller wakes with its button, label and starter.
    playObject.SetActive(false);
    auto& button = playObject.AddComponent<zk::PlayButtonController>();
    button.m_Button = &play;
    button.m_GameMode = &Label(playObject, "Mode", "");
    button.m_GameStarterService = &starter;
    GameObject& icon = GameObject::Create("Icon", &playObject);
    icon.AddComponent<engine::Image>();
    zk::PlayButtonIconStruct entry;
    entry.m_Icon = &icon;
    button.m_PlayButtonIcons.push_back(entry);
    OnClick(play, button, &zk::PlayButtonController::StartGame);
    playObject.SetActive(true);
}

void BuildMatchMakingScene(engine::Scene& scene) { BuildWaitingMap(scene, "Waiting for players", true); }

// Uses the same arena, but with the canvas transparent, so its title and hint are built without
// being seen.
void BuildBlankMatchMakingScene(engine::Scene& scene) {
    BuildWaitingMap(scene, "Getting the practice yard ready", false);
}

// Puts a whole match map together. The order follows what each step takes from the ones before:
// the input parts need the camera and the control groups, the world objects need the HUD's canvas,
// and AddGame needs the finished MatchParts.
void BuildMatchMap(engine::Scene& scene, const MatchMapLayout& layout) {
    const ModeFacts mode = SelectedMode();
    MatchParts parts;
    parts.camera = &AddCamera(scene, layout);
    scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();  // the HUD's buttons
    AddGround(scene, layout);
    AddBases(scene, layout, mode);
    parts.controls = AddControls(scene);
    parts.hud = AddHud(scene, mode);
    // These two groups become the touch controls that the input parts manage.
    AddMatchCamerasAndInput(scene, parts.camera->GetGameObject(),
                            {parts.controls.movementGroup, parts.controls.weaponsGroup});
    AddMatchWorldObjects(scene, layout, parts.hud.canvas->GetGameObject());
    // On a real map the HUD doubles as the main canvas, so the game treats the whole HUD as one
    // group.
    parts.mainCanvas = parts.hud.canvas;
    parts.mainGroup = parts.hud.group;
    AddGame(scene, layout, mode, kMapViews, parts);
    AddMatchWorld(scene, layout.width, layout.depth, mode.id);
}

void AddMatchScenes(engine::AssetCatalogue& catalogue) {
    for (const MatchMapLayout& layout : Layouts()) {
        // A pointer into the static list of layouts, which stays valid when the builder runs
        // later. Capturing the loop's reference by reference would not make that plain, and a copy
        // would duplicate the blocks.
        const MatchMapLayout* kept = &layout;
        catalogue.AddScene(layout.key, [kept](engine::Scene& scene) { BuildMatchMap(scene, *kept); },
                           {.labels = {kMapsLabel}, .size = 1024 * kKiB});
    }
    // The waiting maps carry the same label as the maps, so a request made by that label covers
    // them too.
    catalogue.AddScene(kMatchMakingSceneName, BuildMatchMakingScene, {.labels = {kMapsLabel}, .size = 512 * kKiB});
    catalogue.AddScene(kBlankMatchMakingSceneName, BuildBlankMatchMakingScene,
                       {.labels = {kMapsLabel}, .size = 512 * kKiB});
    AddPostGameScenes(catalogue);
}

// The loader and the passer are registered directly with the scene manager and not through the
// catalogue, so entering them does not depend on a catalogue entry.
void RegisterBuiltInMatchScenes(engine::SceneManager& scenes) {
    scenes.RegisterScene(kNetworkLoaderSceneName, BuildNetworkLoaderScene);
    scenes.RegisterScene(kMapPasserSceneName, BuildMapPasserScene);
}

}  // namespace content
