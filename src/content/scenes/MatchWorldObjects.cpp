/*
 * Furnishes a match map with launch pads, trigger zones, waypoints, sound, spinners and
 * decoration, placed from the layout's floor size around the origin. The exported function at the
 * end calls the helpers one after another under a single root. The pad and zone helpers hand back
 * their components, because the HUD status is wired to those same objects last. The waypoint and
 * audio groups are switched off while they are filled, so that their components wake with fields
 * and children in place.
 */
#include "content/scenes/MatchWorldObjects.hpp"

#include <string>

#include "content/scenes/MatchMaps.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/AnimatorController.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/GameAudioManager.hpp"
#include "framework/PlayClip.hpp"
#include "match/world/deco/Decorations.hpp"
#include "match/world/pads/JumpPlatform.hpp"
#include "match/world/spin/RotationSystem.hpp"
#include "match/world/zones/CharacterZone.hpp"
#include "match/world/zones/DeathOnTrigger.hpp"
#include "match/world/zones/DisableOnObserving.hpp"
#include "match/world/zones/GetRandomPos.hpp"
#include "match/world/zones/MusicInGameManager.hpp"
#include "match/world/zones/WorldStatus.hpp"

namespace content {

using parts::Label;

using engine::GameObject;
using engine::Vector3;

namespace {

// Both the length of the jump state and the delay of its end event, so the event stays at the end
// when the time changes.
constexpr float kPadSeconds = 0.6f;  // the pad's jump animation
constexpr float kPadInset = 5;       // from the floor's side edge
constexpr int kWaypoints = 4;
// The pad's box is 0.5 high and centred on the object, so at 0.3 its underside lies at 0.05.
constexpr float kPadHeight = 0.3f;  // its trigger clear of the floor, which would make it forget a character

// Builds the controller on the first call and shares it between all pads; it is handed out as
// const, so no pad can alter the graph for the others. One launch runs from Idle on the trigger to
// Jumping, sends the end event after 0.6 s and falls back to Idle.
std::shared_ptr<const engine::AnimatorController> PadController() {
    static const auto controller = [] {
        auto pad = std::make_shared<engine::AnimatorController>();
        pad->AddTrigger(zk::JumpPlatform::kJumpTrigger);
        pad->AddState({.name = "Idle"});
        pad->AddState({.name = "Jumping", .length = kPadSeconds});
        // The animation's end event: a message to the pad's relay.
        pad->AddClipEvent(
            {.state = "Jumping", .delay = kPadSeconds, .method = zk::JumpPlatformAnimationTrigger::kEndEvent});
        // The trigger leads out of Idle only: a jump under way is not restarted by it.
        pad->AddTransition({.from = "Idle",
                            .to = "Jumping",
                            .conditions = {engine::AnimatorCondition::Trigger(zk::JumpPlatform::kJumpTrigger)}});
        pad->AddTransition({.from = "Jumping", .to = "Idle", .afterLength = true});
        return std::shared_ptr<const engine::AnimatorController>(std::move(pad));
    }();
    return controller;
}

// Builds one pad and returns its platform, which the caller needs for the HUD status. The parent
// keeps ownership of the object.
zk::JumpPlatform& Pad(GameObject& parent, const char* name, Vector3 at, const std::string& map) {
    GameObject& pad = GameObject::Create(name, &parent);
    pad.GetTransform().SetPosition(at);
    auto& trigger = pad.AddComponent<engine::BoxCollider>();
    trigger.SetSize({2, 0.5f, 2});
    trigger.SetIsTrigger(true);
    pad.AddComponent<engine::Rigidbody>();  // characters carry no body: the pad's finds them
    auto& animator = pad.AddComponent<engine::Animator>();
    animator.SetController(PadController());
    auto& platform = pad.AddComponent<zk::JumpPlatform>();
    platform.m_PlatformAnimator = &animator;
    // The clip name depends on the layout's key: "Dunes" gives "launchpad_charge_Dunes", so a new
    // key also needs a clip of that name.
    platform.m_ChargeJump = {"launchpad_charge_" + map, 0.5f};
    // Receives the clip's end event beside the animator and holds the platform it belongs to.
    pad.AddComponent<zk::JumpPlatformAnimationTrigger>().m_JumpPlatform = &platform;
    return platform;
}

// Makes a bare trigger volume; the caller adds the component that reacts to it. The position is
// the box's middle and the size its full extent: height 2 at y = 1 covers 0 to 2.
GameObject& Box(GameObject& parent, const char* name, Vector3 at, Vector3 size) {
    GameObject& box = GameObject::Create(name, &parent);
    box.GetTransform().SetPosition(at);
    auto& collider = box.AddComponent<engine::BoxCollider>();
    collider.SetSize(size);
    collider.SetIsTrigger(true);
    box.AddComponent<engine::Rigidbody>();  // characters carry no body: the zone's finds them
    return box;
}

// Returns the centre zone for the HUD status; the kill zone needs no further wiring. The kill zone
// covers y from -10 to -6 and reaches 10 units past each edge, so a 40 by 40 floor gets a 60 by 60
// box.
zk::CharacterZone& AddZones(GameObject& world, const MatchMapLayout& layout) {
    GameObject& zones = GameObject::Create("Zones", &world);
    // Below the floor, wider than it: whoever falls through or off is caught.
    Box(zones, "KillZone", {0, -8, 0}, {layout.width + 20, 4, layout.depth + 20}).AddComponent<zk::DeathOnTrigger>();
    GameObject& centre = Box(zones, "Centre", {0, 1, 0}, {3, 2, 3});
    // An object of its own, so that switching the light off leaves the zone's collider and
    // component running.
    GameObject& light = GameObject::Create("Light", &centre);
    light.SetActive(false);
    auto& zone = centre.AddComponent<zk::CharacterZone>();
    const engine::Ref<GameObject> lightRef(&light);
    zone.m_EnterEvents.AddPersistent(lightRef, [lightRef] { lightRef->SetActive(true); });
    // With two characters inside, the first exit leaves one and the light stays on; it goes out
    // with the last. This relies on the zone lowering its count before it raises the event. The
    // capture refers to the component itself, so it stays valid after this function returns.
    zone.m_ExitEvents.AddPersistent(lightRef, [lightRef, &zone] {
        if (zone.CharactersInside() == 0) lightRef->SetActive(false);
    });
    return zone;
}

// The mesh only describes an area: it has four corners, no triangles and no renderer. It keeps 2
// units from the floor's edge, so a width of 40 gives x from -18 to 18.
void AddWaypoints(GameObject& world, const MatchMapLayout& layout) {
    GameObject& area = GameObject::Create("Waypoints", &world);
    // The scatter runs on enabling, so the object stays off until the mesh and the points are
    // there.
    area.SetActive(false);
    engine::MeshPtr floor = engine::Mesh::Create("WaypointArea");
    const float x = layout.width / 2 - 2;
    const float z = layout.depth / 2 - 2;
    floor->SetVertices({{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}});
    // Has to follow the vertices, from which the bounds are computed.
    floor->RecalculateBounds();
    area.AddComponent<engine::MeshFilter>().SetSharedMesh(floor);
    auto& scatter = area.AddComponent<zk::GetRandomPos>();
    for (int i = 0; i < kWaypoints; ++i)
        scatter.m_WayPoints.emplace_back(&GameObject::Create("Point" + std::to_string(i), &area).GetTransform());
    area.SetActive(true);
}

// Fans stand along the +z edge and beacons along the -z edge, one on each side of the middle. On a
// 40 by 40 floor that is x = -10 and 10, y = 4 and z = 19 or -19.
void AddSpinners(GameObject& world, const MatchMapLayout& layout) {
    GameObject& spinners = GameObject::Create("Spinners", &world);
    spinners.AddComponent<zk::RotationSystem>().speed = 90;
    spinners.AddComponent<zk::RotateAroundPivotPool>().speed = 45;
    const float z = layout.depth / 2 - 1;
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -1.0f : 1.0f;
        GameObject& fan = GameObject::Create("Fan" + std::to_string(i), &spinners);
        fan.GetTransform().SetPosition({side * layout.width / 4, 4, z});
        fan.AddComponent<zk::RotationSystemItem>();
        GameObject& beacon = GameObject::Create("Beacon" + std::to_string(i), &spinners);
        beacon.GetTransform().SetPosition({side * layout.width / 4, 4, -z});
        beacon.AddComponent<zk::RotateAroundPivot>();
    }
}

void AddDecoration(GameObject& world, const MatchMapLayout& layout) {
    GameObject& deco = GameObject::Create("Deco", &world);
    GameObject& banner = GameObject::Create("Banner", &deco);
    banner.GetTransform().SetPosition({0, 5, layout.depth / 2});
    // Sits on the parent, because on the banner it would be switched off together with what it
    // hides.
    deco.AddComponent<zk::DisableOnObserving>().m_ToDisable = &banner;
    GameObject& flag = GameObject::Create("Flag", &deco);
    flag.GetTransform().SetPosition({layout.width / 2 - 1, 3, 0});
    flag.AddComponent<zk::RotateObject>().rotationSpeed = 20;
}

// The map's sound: the music and effects sources of the scene's manager, found by the tag "Music"; the map
// music swaps its menu music for the ambience.
void AddAudio(GameObject& world) {
    GameObject& audio = GameObject::Create("Audio", &world);
    // The music source plays on awake, so it must not wake before its clip and loop are set, nor
    // the manager before it has both sources.
    audio.SetActive(false);
    audio.SetTag(zk::PlayClip::kManagerTag);
    auto& manager = audio.AddComponent<zk::GameAudioManager>();
    manager.m_Music = &GameObject::Create("Music", &audio).AddComponent<engine::AudioSource>();
    manager.m_Fx = &GameObject::Create("Fx", &audio).AddComponent<engine::AudioSource>();
    manager.m_Music->SetClip({"lobby_music", 120});
    manager.m_Music->SetLoop(true);
    manager.m_Music->SetPlayOnAwake(true);
    audio.SetActive(true);
}

}  // namespace

// Expects the HUD canvas to exist already, since the status lines become its children. On a floor
// 40 wide the pads stand at x = -15 and 15.
void AddMatchWorldObjects(engine::Scene& scene, const MatchMapLayout& layout, GameObject& hud) {
    GameObject& world = scene.CreateGameObject("World");
    GameObject& pads = GameObject::Create("LaunchPads", &world);
    const float x = layout.width / 2 - kPadInset;
    zk::JumpPlatform& west = Pad(pads, "PadWest", {-x, kPadHeight, 0}, layout.key);
    zk::JumpPlatform& east = Pad(pads, "PadEast", {x, kPadHeight, 0}, layout.key);
    zk::CharacterZone& centre = AddZones(world, layout);
    AddWaypoints(world, layout);
    AddAudio(world);
    // Comes after the audio, so the tagged manager whose music gives way to the ambience already
    // exists.
    GameObject& music = GameObject::Create("Music", &world);
    music.AddComponent<zk::MusicInGameManager>().m_AmbienceAudio = {"ambience_" + layout.key, 60};
    AddSpinners(world, layout);
    AddDecoration(world, layout);

    GameObject& lines = GameObject::Create("World", &hud);
    auto& status = lines.AddComponent<zk::WorldStatus>();
    status.m_Pads = {&west, &east};
    status.m_Zone = &centre;
    // The 2 is written out and matches the pads listed above; adding a pad means changing both.
    status.m_PadsText = &Label(lines, "Pads", "Launch pads: 2, launches 0");
    status.m_ZoneText = &Label(lines, "Zone", "Centre zone: 0 entered");
}

}  // namespace content
