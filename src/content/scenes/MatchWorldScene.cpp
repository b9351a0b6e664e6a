/*
 * Registers the pick-up templates with the asset catalogue and adds the mode-dependent parts of a
 * match to its scene: drops, storm, interact button and pick-up prompt. The drop keys join the two
 * halves, as the spawner is given the keys under which the templates are registered. AddMatchWorld
 * expects a furnished scene: it looks up the object pool, the control rig, the weapon buttons and
 * the HUD, and leaves out what depends on one it cannot find. Its gate, drops and storm are filled
 * while inactive and switched on last.
 */
#include "content/scenes/MatchWorldScene.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "characters/spawn/NetworkObjectPool.hpp"
#include "content/Catalogue.hpp"
#include "content/WeaponCatalogue.hpp"
#include "content/scenes/SceneParts.hpp"
#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/media/Animator.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/controls/FireLayouts.hpp"
#include "match/world/ConsumedAnimations.hpp"
#include "match/world/InteractableMonitor.hpp"
#include "match/world/InteractableRig.hpp"
#include "match/world/NetworkDropSpawner.hpp"
#include "match/world/NetworkStormController.hpp"
#include "match/world/PickupItems.hpp"
#include "match/world/StormController.hpp"
#include "match/world/StormStatus.hpp"

namespace content {

using engine::GameObject;

namespace {

constexpr int kMapDrops = 8;
constexpr float kDropReach = 1.2f;  // the trigger's radius
constexpr std::int64_t kDropSize = 8 * 1024;

// The rarity bands of the weapon drops, with the colours of the rarity names.
std::vector<zk::RarityDropWeapon> RarityBands() {
    // The bands join without gap or overlap from 1 to 9999, each starting one above the end of the
    // one before. Moving one boundary therefore means changing two numbers. They narrow towards
    // the end: the first spans 4993 values, the last 15.
    return {{{0.8f, 0.8f, 0.8f, 1}, {1, 4993}}, {{0.3f, 0.8f, 0.3f, 1}, {4994, 8139}},
            {{0.2f, 0.5f, 1, 1}, {8140, 9611}}, {{0.65f, 0.3f, 0.9f, 1}, {9612, 9953}},
            {{1, 0.6f, 0.1f, 1}, {9954, 9984}}, {{1, 0.15f, 0.15f, 1}, {9985, 9999}}};
}

// Builds what all drops share on the template's root and returns the drop component, so that each
// template can add its own parts. The drop type must offer the fields set here.
template <typename Drop>
Drop& DropParts(GameObject& root, const char* name, const char* description) {
    root.AddComponent<engine::rooms::NetworkView>();
    auto& trigger = root.AddComponent<engine::SphereCollider>();
    trigger.SetRadius(kDropReach);
    trigger.SetIsTrigger(true);
    // A body of its own, held still, so that the characters' capsules (which have none) meet the trigger.
    root.AddComponent<engine::Rigidbody>().SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    GameObject& model = GameObject::Create("Model", &root);
    GameObject& floor = GameObject::Create("FloorEffect", &root);
    auto& drop = root.AddComponent<Drop>();
    drop.m_GoldModel = &model;
    drop.m_FloorEffect = &floor;
    drop.m_AnimatorController = &root.AddComponent<engine::Animator>();
    drop.m_Offset = {0, 1.2f, 0};
    drop.m_InteractableItemName = name;
    drop.m_Description = description;
    root.AddComponent<zk::NetworkInteractableItem>();
    return drop;
}

// The health drop's heal effect on its picker: a glow over the character's materials, a flash, a sound.
void AddHealEffect(zk::DropItem& drop) {
    auto& heal = drop.GetGameObject().AddComponent<zk::HealthConsumedInteractableAnimation>();
    heal.m_HealthMaterial = engine::Material::Create("HealGlow");
    heal.m_FlashEffect = std::make_shared<engine::TemplateAsset>("Effects/HealFlash", [](GameObject&) {});
    heal.m_FlashEffectOffset = {0, 1, 0};
    heal.m_AudioClip = {"heal_pick", 1};
    // The drop has to list the effect as well as carry it on its object.
    drop.m_ConsumedAnimation.emplace_back(&heal);
}

// Goes through the roots in order and returns the first match at or below one of them, or null if
// there is none.
template <typename T>
T* FindInScene(engine::Scene& scene) {
    for (GameObject* root : scene.RootObjects())
        if (T* found = root->GetComponentInChildren<T>(true)) return found;
    return nullptr;
}

// Compares root names only, not children; the first root of that name wins, and null means there
// is none.
GameObject* FindRoot(engine::Scene& scene, const std::string& name) {
    for (GameObject* root : scene.RootObjects())
        if (root->Name() == name) return root;
    return nullptr;
}

// The interact button shows while the player aims at a pick-up; on the pro rig it stands in for Switch.
void AddInteractButton(engine::Scene& scene) {
    zk::RigMode* rig = FindInScene<zk::RigMode>(scene);
    GameObject* weapons = FindRoot(scene, "WeaponControls");
    engine::Transform* button = weapons ? weapons->GetTransform().Find("Interact") : nullptr;
    // Without a rig or an interact button the scene stays as it is. Past this line the weapon
    // controls are known to exist too, since the button was found through them.
    if (!rig || !button) return;
    button->GetGameObject().SetActive(false);
    // Placed on the rig rather than on the button, which has just been switched off.
    auto& swap = rig->GetGameObject().AddComponent<zk::InteractableRig>();
    swap.m_RigMode = rig;
    swap.m_InteractableButton = &button->GetGameObject();
    if (engine::Transform* substituted = weapons->GetTransform().Find("Switch"))
        swap.m_SustitutedButton = &substituted->GetGameObject();
}

// Uses the "World" group of the HUD if it is there, otherwise the canvas itself, so the group
// should be built first for the line to join it. Without a HUD the storm runs with no status line.
void AddStormLine(engine::Scene& scene, zk::NetworkStormController& storm) {
    GameObject* hud = FindRoot(scene, "Hud");
    if (!hud) return;
    engine::Transform* lines = hud->GetTransform().Find("World");
    GameObject& parent = lines ? lines->GetGameObject() : *hud;
    auto& status = parent.AddComponent<zk::StormStatus>();
    status.m_Storm = &storm;
    status.m_Text = &parts::Label(parent, "Storm", "Storm: not yet");
}

}  // namespace

// The weapon's asset name goes behind a fixed prefix: "A1" becomes "DumbWeapon/SX/SX_A1".
std::string DropWeaponModelKey(const std::string& asset) { return "DumbWeapon/SX/SX_" + asset; }

// Holds for every id but 4, so a new mode gets drops unless it is excluded here.
bool ModeHasDrops(int modeId) { return modeId != 4; }

// Mode 6 alone has the storm, and by the rule above it has drops as well.
bool ModeHasStorm(int modeId) { return modeId == 6; }

// The spawner's list. A new kind of drop needs its key here and a template registered under it
// below.
std::vector<std::string> DropTemplateKeys() { return {kAmmoDropKey, kHealthDropKey, kWeaponDropKey}; }

// Only registers builders: the lambdas run later, on the root they are given, and capture nothing,
// so they do not depend on anything local to this call.
void AddDropTemplates(engine::AssetCatalogue& catalogue) {
    const engine::AssetEntryInfo info{.labels = {kDefaultLabel}, .size = kDropSize};
    catalogue.AddTemplate(
        kAmmoDropKey, [](GameObject& root) { DropParts<zk::DropAmmoController>(root, "Ammo", "FULL AMMO"); }, info);
    catalogue.AddTemplate(
        kHealthDropKey,
        [](GameObject& root) { AddHealEffect(DropParts<zk::DropHealthController>(root, "Health", "INCREASES LIFE")); },
        info);
    catalogue.AddTemplate(
        kWeaponDropKey,
        [](GameObject& root) {
            auto& drop = DropParts<zk::DropWeaponController>(root, "Weapon", "");
            // With no series the collection keeps its default value, and the loop below goes over
            // whatever that holds.
            const auto series = DumbWeaponSeries();
            if (!series.empty()) drop.m_DumbWeaponDataSerieCollection = series.front();
            // The model in the hand is the lobby's display model of the weapon.
            for (zk::DumbWeaponData& weapon : drop.m_DumbWeaponDataSerieCollection.m_Weapons)
                weapon.m_AddressableKey = DropWeaponModelKey(weapon.m_AssetIndex);
            drop.m_RarityDrops = RarityBands();
            drop.m_WeaponParent = &GameObject::Create("WeaponParent", &root).GetTransform();
        },
        info);
}

// Spreads the points over two rings around the origin, 0.5 above the ground. For 8 points on a 40
// by 40 floor, 8 / 3 gives 2 on the inner ring at radius 6.67 and 6 on the outer one at 13.33.
// Below 3 points the inner ring is empty, and a count of 0 gives an empty list.
std::vector<engine::Vector3> DropPoints(float width, float depth, int count) {
    std::vector<engine::Vector3> points;
    // The shorter side sets the radius, so the outer ring stays on a narrow floor: at most a third
    // of that side from the middle, where the edge is at half.
    const float outer = std::min(width, depth) / 3;
    const int inner = count / 3;  // a third on the inner ring
    for (int i = 0; i < count; ++i) {
        const bool onInner = i < inner;
        const int ring = onInner ? inner : count - inner;
        const int at = onInner ? i : i - inner;
        // The half step turns each ring off the x axis: two inner points lie at 90 and 270
        // degrees, six outer ones at 30, 90, 150 and so on. The divisor is never 0, because a ring
        // without points is never reached.
        const float angle = 2 * std::numbers::pi_v<float> * (static_cast<float>(at) + 0.5f) / static_cast<float>(ring);
        const float radius = onInner ? outer / 2 : outer;
        points.push_back({radius * std::cos(angle), 0.5f, radius * std::sin(angle)});
    }
    return points;
}

// Call it once the scene has its pool, controls and HUD, as it searches for them and does not
// create them. Which parts are added depends on the mode, except for the gate and the interact
// button.
void AddMatchWorld(engine::Scene& scene, float width, float depth, int modeId) {
    // The drop rule stands before the match's pool.
    zk::NetworkObjectPool* pool = nullptr;
    for (GameObject* root : scene.RootObjects())
        if (!pool) pool = root->GetComponentInChildren<zk::NetworkObjectPool>(true);
    if (pool) {
        GameObject& object = scene.CreateGameObject("DropTemplateGate");
        // Off until both references to the pool are set, so the gate does not wake without them.
        object.SetActive(false);
        auto& gate = object.AddComponent<zk::DropTemplateGate>();
        gate.m_PoolOwner = engine::Ref<engine::Behaviour>(pool);
        gate.m_Pool = pool;
        object.SetActive(true);
    }
    if (ModeHasDrops(modeId)) {
        GameObject& drops = scene.CreateGameObject("Drops");
        // The spawner must have its points and keys before it wakes.
        drops.SetActive(false);
        auto& spawner = drops.AddComponent<zk::NetworkDropSpawner>();
        int i = 0;
        for (const engine::Vector3& p : DropPoints(width, depth, kMapDrops)) {
            GameObject& point = GameObject::Create("DropPoint" + std::to_string(i++), &drops);
            point.GetTransform().SetPosition(p);
            spawner.m_SpawnPositions.emplace_back(&point.GetTransform());
        }
        for (const std::string& key : DropTemplateKeys()) spawner.m_DropsAddressable.emplace_back(key);
        drops.SetActive(true);
    }
    if (ModeHasStorm(modeId)) {
        GameObject& storm = scene.CreateGameObject("Storm");
        storm.SetActive(false);
        auto& view = storm.AddComponent<engine::rooms::NetworkView>();
        // A fixed id, so that the storm's view has the same one on every client.
        view.SetViewId(kStormView);
        auto& controller = storm.AddComponent<zk::NetworkStormController>();
        controller.m_NetworkView = &view;
        // The corners of a square 8 units wide around the middle of the map.
        for (const engine::Vector3 p : {engine::Vector3{-4, 0, -4}, {4, 0, -4}, {-4, 0, 4}, {4, 0, 4}}) {
            GameObject& start = GameObject::Create("StartPoint", &storm);
            start.GetTransform().SetPosition(p);
            controller.m_StartPoints.emplace_back(&start.GetTransform());
        }
        GameObject& zone = GameObject::Create("StormZone", &storm);
        zone.SetActive(false);  // until the storm starts
        auto& circle = zone.AddComponent<zk::StormController>();
        // On a 40 by 40 floor the radius is 40, while the corner farthest from a start point is
        // about 33.9 away, so the circle covers the floor even from there.
        circle.m_Radius = std::max(width, depth);  // the whole floor to begin with
        controller.m_StormController = &circle;
        storm.SetActive(true);
        // Comes last because the line keeps a pointer to the finished controller.
        AddStormLine(scene, controller);
    }
    AddInteractButton(scene);
}

// Builds the pick-up prompt under the HUD and hands its parts to the monitor. The monitor sits on
// the prompt object, which stays active, while the hint texts, the radial images and the notice
// start hidden and are reached through its fields.
void AddInteractionPrompt(GameObject& hud) {
    GameObject& prompt = GameObject::Create("Interactable", &hud);
    auto& monitor = prompt.AddComponent<zk::InteractableMonitor>();
    GameObject& info = parts::Panel(prompt, "Info", false);
    auto& floating = info.AddComponent<zk::InteractableInfo>();
    floating.m_Name = &parts::Label(info, "Name", "");
    floating.m_Description = &parts::Label(info, "Description", "");
    // Taken from the canvas itself, so the object passed in should be the one that carries the
    // RectTransform.
    floating.m_CanvasRectTransform = hud.GetComponent<engine::RectTransform>();
    monitor.m_InteractableInfo = &floating;
    monitor.secondsLeftDropSound = {"drop_warning", 2};
    monitor.landingDropSound = {"drop_landing", 2};
    engine::Text& open = parts::Label(prompt, "Open", "Hold to pick it up");
    open.GetGameObject().SetActive(false);
    monitor.textToOpenBox = &open.GetGameObject();
    engine::Text& keyboard = parts::Label(prompt, "Keyboard", "[E]");
    keyboard.GetGameObject().SetActive(false);
    monitor.pressToOpenKeyboard = &keyboard.GetGameObject();
    // The ring and its fill are separate objects, so each can be shown or hidden without the
    // other.
    GameObject& radial = GameObject::Create("Radial", &prompt);
    radial.SetActive(false);
    monitor.radialSlider = &radial.AddComponent<engine::Image>();
    GameObject& fill = GameObject::Create("Fill", &prompt);
    fill.SetActive(false);
    monitor.radialSliderFill = &fill.AddComponent<engine::Image>();
    engine::Text& notice = parts::Label(prompt, "Notice", "Drops are coming!");
    notice.GetGameObject().SetActive(false);
    monitor.textToNotify = &notice;
}

}  // namespace content
