#include "content/scenes/MatchMaps.hpp"

#include <string>

#include "content/Catalogue.hpp"
#include "content/KitDeclarations.hpp"
#include "content/scenes/LobbyScenes.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/assets/Addressables.hpp"
#include "engine/input/TouchControls.hpp"
#include "engine/nav/NavMeshBox.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "heroes/GameModeData.hpp"
#include "match/hud/MatchFeed.hpp"

namespace content {

using engine::GameObject;
using engine::Vector3;
using namespace parts;

namespace {

constexpr std::int64_t kKiB = 1024;
constexpr int kFeedLines = 5;
constexpr float kWallHeight = 3;
constexpr float kSpawnSpacing = 4;
constexpr float kSpawnInset = 4;  // from the floor's edge

// The maps: crates and walls that break the lines of fire and make the bots walk round.
const std::vector<MatchMapLayout>& Layouts() {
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
    return layouts;
}

// Characters arrive here before the map: open ground with a few crates to walk round.
const MatchMapLayout kWaitingArena{
    "WaitingArena", 24, 24, {{"CrateWest", {-5, 1, 0}, {2, 2, 2}}, {"CrateEast", {5, 1, 0}, {2, 2, 2}}}, 10};

int ActionId(const char* name) {
    for (const InputActionDeclaration& action : InputActions())
        if (std::string(action.name) == name) return action.id;
    return -1;
}

GameObject& Block(GameObject& parent, const char* name, Vector3 centre, Vector3 size, engine::NavMeshBox::Kind kind) {
    GameObject& block = GameObject::Create(name, &parent);
    block.GetTransform().SetPosition(centre);
    block.AddComponent<engine::BoxCollider>().SetSize(size);
    block.AddComponent<engine::NavMeshBox>(size, kind);
    return block;
}

void AddGround(engine::Scene& scene, const MatchMapLayout& layout) {
    GameObject& map = scene.CreateGameObject("Map");
    Block(map, "Floor", {0, -0.5f, 0}, {layout.width, 1, layout.depth}, engine::NavMeshBox::Kind::Walkable);
    GameObject& walls = GameObject::Create("Walls", &map);
    // The rim keeps characters on the floor.
    const float halfW = layout.width / 2;
    const float halfD = layout.depth / 2;
    const float y = kWallHeight / 2;
    Block(walls, "RimNorth", {0, y, halfD + 0.5f}, {layout.width + 2, kWallHeight, 1},
          engine::NavMeshBox::Kind::Obstacle);
    Block(walls, "RimSouth", {0, y, -halfD - 0.5f}, {layout.width + 2, kWallHeight, 1},
          engine::NavMeshBox::Kind::Obstacle);
    Block(walls, "RimEast", {halfW + 0.5f, y, 0}, {1, kWallHeight, layout.depth}, engine::NavMeshBox::Kind::Obstacle);
    Block(walls, "RimWest", {-halfW - 0.5f, y, 0}, {1, kWallHeight, layout.depth}, engine::NavMeshBox::Kind::Obstacle);
    for (const MapBlock& wall : layout.walls)
        Block(walls, wall.name, wall.centre, wall.size, engine::NavMeshBox::Kind::Obstacle);
}

void AddSpawnPoints(engine::Scene& scene, const MatchMapLayout& layout) {
    GameObject& points = scene.CreateGameObject("SpawnPoints");
    for (int i = 0; i < layout.spawnPoints; ++i) {
        GameObject& point = GameObject::Create("Spawn" + std::to_string(i), &points);
        point.GetTransform().SetPosition(SpawnPointPosition(layout, i));
        // Team 1 faces the other way, towards the middle.
        if (i % 2 == 1) point.GetTransform().SetRotation(engine::Quaternion::Euler(0, 180, 0));
    }
}

void AddCamera(engine::Scene& scene, const MatchMapLayout& layout) {
    GameObject& camera = scene.CreateGameObject("Main Camera");
    camera.SetTag(engine::Camera::kMainCameraTag);
    camera.GetTransform().SetPosition({0, layout.depth / 2, -layout.depth / 2});
    camera.GetTransform().SetRotation(engine::Quaternion::Euler(45, 0, 0));
    camera.AddComponent<engine::Camera>();
}

// The on-screen controls; the presenter's `stick` and `press` drive the same actions.
void AddControls(engine::Scene& scene) {
    GameObject& controls = scene.CreateGameObject("Controls");
    controls.AddComponent<engine::Canvas>();
    controls.AddComponent<engine::CanvasGroup>();
    controls.AddComponent<engine::TouchControlManager>();
    GameObject::Create("Move", &controls)
        .AddComponent<engine::TouchJoystick>(ActionId("Horizontal"), ActionId("Vertical"));
    for (const char* name : {"Fire", "Jump", "Reload", "Respawn"}) {
        const std::string action = std::string(name) == "Fire" ? "Fire1" : name;
        GameObject::Create(name, &controls).AddComponent<engine::TouchButton>(ActionId(action.c_str()));
    }
}

int SelectedModeId() {
    const auto mode = zk::SharedData<zk::GameModeData>::Instance().GetStored(zk::SharedDataKeys::GameModeData);
    return mode ? mode->m_ModeId : 0;
}

void AddHud(engine::Scene& scene) {
    GameObject& hud = scene.CreateGameObject("Hud");
    hud.AddComponent<engine::Canvas>();
    hud.AddComponent<engine::CanvasGroup>();

    auto& clock = hud.AddComponent<zk::MatchClock>();
    clock.m_Text = &Label(hud, "Clock", "--:--");

    GameObject& countdown = Panel(hud, "Countdown", false);
    Label(countdown, "Count", "3").SetFontSize(64);
    Label(countdown, "Start", "Fight!").GetGameObject().SetActive(false);

    GameObject& ending = Panel(hud, "Ending", false);
    Label(ending, "Title", "The match ends in");
    Label(ending, "Count", "");

    GameObject& scores = GameObject::Create("Scores", &hud);
    Label(scores, "Title", "Scores");

    GameObject& feedObject = GameObject::Create("Feed", &hud);
    auto& feed = feedObject.AddComponent<zk::MatchFeed>();
    for (int i = 0; i < kFeedLines; ++i) {
        engine::Text& line = Label(feedObject, ("Line" + std::to_string(i)).c_str(), "");
        line.GetGameObject().SetActive(false);
        feed.m_Lines.emplace_back(&line);
    }

    GameObject& feedback = GameObject::Create("Feedback", &hud);
    Label(Panel(feedback, "Win", false), "Text", "Victory!");
    Label(Panel(feedback, "Lose", false), "Text", "Defeat");
    Label(Panel(feedback, "Position", false), "Text", "");
}

void AddGame(engine::Scene& scene) {
    GameObject& game = scene.CreateGameObject("Game");
    game.AddComponent<zk::MatchResult>().m_Positional = IsPositionalMode(SelectedModeId());
}

void BuildArena(engine::Scene& scene, const MatchMapLayout& layout) {
    AddCamera(scene, layout);
    AddGround(scene, layout);
    AddSpawnPoints(scene, layout);
    AddControls(scene);
}

void BuildWaitingMap(engine::Scene& scene, const char* title, bool shown) {
    BuildArena(scene, kWaitingArena);
    GameObject& canvas = scene.CreateGameObject("Waiting");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::CanvasGroup>().SetAlpha(shown ? 1.0f : 0.0f);
    Label(canvas, "Title", title).SetFontSize(36);
    Label(canvas, "Hint", "The match starts when every place is taken");
    scene.CreateGameObject("Game");
}

// A bar of 0..1 with its percentage and helper texts, as the loading scene shows it.
engine::Slider& Bar(GameObject& canvas) {
    GameObject& bar = GameObject::Create("Bar", &canvas);
    auto& slider = bar.AddComponent<engine::Slider>();
    slider.SetMinValue(0);
    slider.SetMaxValue(1);
    slider.SetInteractable(false);
    Label(bar, "Percentage", "0%");
    Label(bar, "Helper", "");
    return slider;
}

std::string SelectedModeName() {
    const auto mode = zk::SharedData<zk::GameModeData>::Instance().GetStored(zk::SharedDataKeys::GameModeData);
    return mode ? mode->m_GameModeName : std::string();
}

}  // namespace

const std::vector<MatchMapLayout>& MatchMapLayouts() { return Layouts(); }

const MatchMapLayout& WaitingMapLayout() { return kWaitingArena; }

Vector3 SpawnPointPosition(const MatchMapLayout& layout, int index) {
    const int perRow = (layout.spawnPoints + 1) / 2;
    const int column = index / 2;
    const float x = (static_cast<float>(column) - static_cast<float>(perRow - 1) / 2) * kSpawnSpacing;
    const float z = layout.depth / 2 - kSpawnInset;
    return {x, 0, index % 2 == 0 ? -z : z};
}

bool IsPositionalMode(int modeId) {
    // Deathmatch, mini royale, practice, crypto deathmatch: everyone alone.
    return modeId == 6 || modeId == 7 || modeId == 10 || modeId == 11;
}

void BuildNetworkLoaderScene(engine::Scene& scene) {
    GameObject& services = scene.CreateGameObject("Services");
    zk::SceneLoader& loader = AddSceneLoader(scene, services);
    scene.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
    GameObject& canvas = scene.CreateGameObject("Loader");
    canvas.AddComponent<engine::Canvas>();
    Label(canvas, "Title", "Finding a match").SetFontSize(36);
    Label(canvas, "Mode", SelectedModeName());
    Bar(canvas);
    engine::Button& back = Button(canvas, "Back", "Back");
    engine::Ref<zk::SceneLoader> to(&loader);
    back.OnClick().AddPersistent(engine::Ref<engine::Object>(&loader), [to] {
        if (to) to->LoadAddressable(kMainSceneName);
    });
}

void BuildMapPasserScene(engine::Scene& scene) {
    GameObject& canvas = scene.CreateGameObject("Passer");
    canvas.AddComponent<engine::Canvas>();
    Label(canvas, "Title", "Loading the map").SetFontSize(36);
    Bar(canvas);
}

void BuildMatchMakingScene(engine::Scene& scene) { BuildWaitingMap(scene, "Waiting for players", true); }

void BuildBlankMatchMakingScene(engine::Scene& scene) {
    BuildWaitingMap(scene, "Getting the practice yard ready", false);
}

void BuildMatchMap(engine::Scene& scene, const MatchMapLayout& layout) {
    BuildArena(scene, layout);
    AddHud(scene);
    AddGame(scene);
}

void BuildMvpScene(engine::Scene& scene) {
    scene.CreateGameObject("Main Camera");
    GameObject& services = scene.CreateGameObject("Services");
    zk::SceneLoader& loader = AddSceneLoader(scene, services);
    GameObject& canvas = Screen(scene);
    Label(canvas, "Title", "Match over").SetFontSize(48);
    const auto outcome = zk::MatchResult::Last();
    Label(canvas, "Result", outcome ? zk::MatchResult::Describe(*outcome) : std::string("No result"));
    engine::Button& back = Button(canvas, "Back", "Back to the lobby");
    engine::Ref<zk::SceneLoader> to(&loader);
    back.OnClick().AddPersistent(engine::Ref<engine::Object>(&loader), [to] {
        if (to) to->LoadAddressable(kMainSceneName);
    });
}

void AddMatchScenes(engine::AssetCatalogue& catalogue) {
    for (const MatchMapLayout& layout : Layouts()) {
        const MatchMapLayout* kept = &layout;
        catalogue.AddScene(layout.key, [kept](engine::Scene& scene) { BuildMatchMap(scene, *kept); },
                           {.labels = {kMapsLabel}, .size = 1024 * kKiB});
    }
    catalogue.AddScene(kMatchMakingSceneName, BuildMatchMakingScene, {.labels = {kMapsLabel}, .size = 512 * kKiB});
    catalogue.AddScene(kBlankMatchMakingSceneName, BuildBlankMatchMakingScene,
                       {.labels = {kMapsLabel}, .size = 512 * kKiB});
    catalogue.AddScene(kMvpSceneName, BuildMvpScene, {.labels = {kScenesLabel}, .size = 128 * kKiB});
}

void RegisterBuiltInMatchScenes(engine::SceneManager& scenes) {
    scenes.RegisterScene(kNetworkLoaderSceneName, BuildNetworkLoaderScene);
    scenes.RegisterScene(kMapPasserSceneName, BuildMapPasserScene);
}

}  // namespace content
