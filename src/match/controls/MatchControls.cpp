/*
 * Builds the touch HUD of a match and the settings page that edits it, both from one table of
 * default places. Building a match runs in a fixed order: the controls of the movement canvas,
 * then those of the weapons canvas, then an inactive object that holds the layout store and the
 * monitors. Presses go either straight to an input action or through a relay to a monitor. Once
 * the references are wired, that object is activated, and the binder on it looks for the local
 * player's character and attaches the monitors to it. The settings page repeats the pattern: build
 * inactive, wire, activate.
 */
#include "match/controls/MatchControls.hpp"

#include <string>
#include <vector>

#include "characters/hub/CharacterManager.hpp"
#include "content/KitDeclarations.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/input/TouchControls.hpp"
#include "engine/kit/items/Inventory.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/render/Screen.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/controls/ControlLayout.hpp"
#include "match/controls/FireLayouts.hpp"
#include "match/controls/LayoutEditor.hpp"
#include "match/controls/TouchLook.hpp"

namespace zk {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// Linear search by exact, case-sensitive name; the first match wins. A name that no declaration
// carries gives -1 instead of an error, so a misspelt action shows up as a button bound to -1.
int ActionId(const char* name) {
    for (const content::InputActionDeclaration& action : content::InputActions())
        if (std::string(action.name) == name) return action.id;
    return -1;
}

// The designers' places on a 1920 x 1080 screen, from its centre: the stick bottom left, fire bottom right.
struct Place {
    // One id serves as the object's name, as part of its sprite id and as the key that pairs a
    // control with its default place, in the match and in the editor alike. Renaming a row
    // therefore means renaming it in the Control and Button calls too.
    const char* id;
    Vector3 position;
    Vector2 size;
};
// Rows may share a place: the three aim-and-fire variants all sit at (600, -280), as alternatives
// for one thumb, and CancelAim has the place of Fire. Positions are centres, so Jump at x 760 with
// width 150 spans 685 to 835, inside the half width of 960.
const Place kPlaces[] = {
    {"Move", {-700, -300, 0}, {300, 300}},
    {"RunLock", {-700, -60, 0}, {100, 100}},
    {"Jump", {760, -120, 0}, {150, 150}},
    {"Crouch", {860, -330, 0}, {130, 130}},
    {"FullSpeed", {-420, -380, 0}, {130, 130}},
    {"Dash", {-420, -220, 0}, {130, 130}},
    {"Respawn", {0, -300, 0}, {220, 120}},
    {"AimAndFire", {600, -280, 0}, {220, 220}},
    {"AimUnaimAndFire", {600, -280, 0}, {220, 220}},
    {"FireRepeatedly", {600, -280, 0}, {220, 220}},
    {"Fire", {-420, -40, 0}, {160, 160}},
    {"CancelAim", {-420, -40, 0}, {160, 160}},
    {"Aim", {430, -60, 0}, {140, 140}},
    {"Reload", {860, -40, 0}, {130, 130}},
    {"Switch", {860, 120, 0}, {130, 130}},
    {"Interact", {430, 120, 0}, {130, 130}},
    {"Ultimate", {640, 80, 0}, {150, 150}},
    {"WeaponUltimate", {640, 260, 0}, {130, 130}},
};

// Returns a reference into the static table, so it stays valid for the whole run. An unknown id
// falls back to the first row: a misspelt control would appear 300 x 300 on top of the stick,
// without an error.
const Place& PlaceOf(const char* id) {
    for (const Place& place : kPlaces)
        if (std::string(place.id) == id) return place;
    return kPlaces[0];
}

// Gathers what the later wiring needs while the controls are being made: the layout entries in
// `placed`, then the store and its object. The pointers are plain references to components on
// scene objects; the builder itself lives just as long as the AddMatchControls call.
struct Builder {
    GameObject* layoutObject = nullptr;
    MobileLayoutHandler* layout = nullptr;
    std::vector<ControlPositionObject*> placed;

    // Hands back two things: the canvas as the result and its group through the reference
    // parameter, which lands directly in a field of MatchControls.
    static engine::Canvas& Canvas(engine::Scene& scene, const char* name, engine::CanvasGroup*& group) {
        GameObject& object = scene.CreateGameObject(name);
        object.AddComponent<engine::RectTransform>();
        auto& canvas = object.AddComponent<engine::Canvas>();
        group = &object.AddComponent<engine::CanvasGroup>();
        object.AddComponent<engine::TouchControlManager>();
        return canvas;
    }

    // A control with its rectangle, its image (what a finger hits), its label and its layout entry.
    GameObject& Control(GameObject& parent, const char* id, const char* label, bool movable = true) {
        GameObject& object = GameObject::Create(id, &parent);
        auto& rect = object.AddComponent<engine::RectTransform>();
        const Place& place = PlaceOf(id);
        object.GetTransform().SetLocalPosition(place.position);
        rect.SetSizeDelta(place.size);
        object.AddComponent<engine::Image>();
        // The image names the control in the presenter ("ui/controls/Jump"); a label object per control would
        // double what every finger's raycast walks.
        object.GetComponent<engine::Image>()->SetSpriteId(std::string("ui/controls/") + id + " (" + label + ")");
        // A control that is not movable leaves here with its rectangle and image but without a
        // layout entry, so it is missing from `placed` and the store gets nothing to position for
        // it. CancelAim takes this way out.
        if (!movable) return object;
        auto& entry = object.AddComponent<ControlPositionObject>();
        // The same id is given to the default entries in Layout, which is what lets a control be
        // matched with its place.
        entry.m_ControlPositionIdentifier.SetId(id);
        entry.m_RectTransform = &rect;
        placed.push_back(&entry);
        return object;
    }

    // The control id and the action name are separate: FullSpeed presses "Full_Speed" and Switch
    // presses "Equip_Next_Item". The result is the touch button; its object, with the image and
    // the layout entry, is reached through GetGameObject.
    engine::TouchButton& Button(GameObject& parent, const char* id, const char* label, const char* action) {
        return Control(parent, id, label).AddComponent<engine::TouchButton>(ActionId(action));
    }

    // A button whose press and release are the scene's calls.
    template <typename T>
    PointerRelay& Relay(GameObject& object, T& target, void (T::*down)(), void (T::*up)() = nullptr) {
        auto& relay = object.AddComponent<PointerRelay>();
        relay.OnDown().AddPersistent(&target, down);
        // Without an `up` method the release is left unwired, as for the cancel button, the aim
        // toggle and the run lock, which act on the press alone.
        if (up) relay.OnUp().AddPersistent(&target, up);
        return relay;
    }

    // The layout store, made once every control is there.
    void Layout(GameObject& weapons) {
        layoutObject = &GameObject::Create("Layout", &weapons);
        // Inactive before the store is added, so that neither the store nor the monitors put on
        // this object later wake with their fields still empty. AddMatchControls activates it as
        // its last wiring step.
        layoutObject->SetActive(false);
        layout = &layoutObject->AddComponent<MobileLayoutHandler>();
        layout->m_InGame = true;
        // Takes in all rows, CancelAim included, so the store holds 18 defaults for the 17
        // controls that have a layout entry.
        for (const Place& place : kPlaces) {
            ControlPositionIdentifier entry;
            entry.SetId(place.id);
            entry.m_Position = place.position;
            entry.m_Size = place.size;
            layout->m_DefaultControlPositionIdentifiers.push_back(entry);
        }
    }
};

}  // namespace

// ---- LocalControlsBinder

void LocalControlsBinder::OnEnable() {
    // The token is what OnDisable needs to take this listener off the bus again; without that the
    // bus would still hold a callback to a disabled binder.
    m_Token = engine::EventBus::Register("OnPlayerEntered", this, &LocalControlsBinder::OnPlayerEntered);
}

void LocalControlsBinder::OnDisable() {
    engine::EventBus::Unregister(m_Token);
    m_Token = 0;
}

void LocalControlsBinder::Update() {
    // Once a character is bound the poll ends here. Until then each frame tries the pool, which
    // covers a character whose entry event was sent before OnEnable registered the listener.
    if (m_Bound) return;
    // A character that entered before this scene's controls: the spawner's pool knows the local player's.
    const std::string& userId = engine::rooms::RoomClient::Default().UserId();
    // Without a user id there is no key for the pool, so the search waits for a later frame.
    if (userId.empty()) return;
    const auto found = NetworkSpawner::PlayerPool.find(userId);
    if (found == NetworkSpawner::PlayerPool.end()) return;
    if (CharacterManager* hub = found->second.Get(); hub && !hub->IsBot()) Bind(hub->GetGameObject());
}

void LocalControlsBinder::OnPlayerEntered(GameObject* object, const CharacterPtr& character) {
    // Bots are turned away before ownership is looked at, so a bot that this client owns cannot
    // take the controls. Unlike Update this does not ask whether a character is bound already:
    // when the player's own character enters again, the controls move over to the new one.
    if (!object || !character || character->IsBot()) return;
    const auto* view = object->GetComponent<engine::rooms::NetworkView>();
    if (!view || !view->IsMine()) return;
    Bind(*object);
}

void LocalControlsBinder::Bind(GameObject& character) {
    GameObject* controls = m_Controls.Get();
    // Leaves before m_Bound is set, so Update will try again on the next frame.
    if (!controls) return;
    engine::Log::Info("[controls] the on-screen controls follow '" + character.Name() + "'");
    m_Bound = &character;
    // The list is complete before the first Attach runs, so whatever an Attach changes on the
    // objects cannot disturb the walk over them.
    std::vector<engine::kit::CharacterMonitor*> monitors;
    for (auto* monitor : controls->GetComponentsInChildren<engine::kit::CharacterMonitor>(true))
        monitors.push_back(monitor);
    // A monitor that already follows this character is passed over, because attaching may have
    // effects that must not run twice. CharacterControllerSimulator, for one, saves the motor
    // acceleration and zeroes it; a second Attach would save the zero as the initial value.
    for (engine::kit::CharacterMonitor* monitor : monitors)
        if (monitor->Character().Get() != &character) monitor->Attach(engine::Ref<GameObject>(&character));
    // A weapon equipped before the controls knew the character.
    MobileLayoutTypeHandler* fire = m_FireLayout.Get();
    auto* inventory = character.GetComponent<engine::kit::Inventory>();
    // The weapon in slot 0 is offered just when the layout has not seen an item yet, so binding
    // does not override a choice that an equip has already made. A character without an inventory,
    // or with an empty slot, leaves the layout alone.
    if (fire && !fire->m_LastItemUsed && inventory)
        if (engine::kit::Item* item = inventory->GetActiveItem(0)) fire->Offer(*item);
}

// ---- AddMatchControls

MatchControls AddMatchControls(engine::Scene& scene) {
    MatchControls controls;
    Builder b;

    // Movement.
    engine::Canvas& movementCanvas = Builder::Canvas(scene, "Controls", controls.movementGroup);
    controls.movement = &movementCanvas;
    GameObject& movement = movementCanvas.GetGameObject();
    // Made before the stick, so that it lies beneath the movement controls. It is 900 x 600 around
    // (-560, -240) and spans x -1010 to -110 and y -540 to 60, which holds the stick's own square
    // of x -850 to -550 and y -450 to -150.
    GameObject& area = GameObject::Create("MoveArea", &movement);
    area.AddComponent<engine::RectTransform>().SetSizeDelta({900, 600});
    area.GetTransform().SetLocalPosition({-560, -240, 0});
    // Invisible, yet needed: the image is what a finger hits.
    area.AddComponent<engine::Image>().SetColor(engine::Color::Clear());
    auto& region = area.AddComponent<engine::TouchRegion>();
    GameObject& move = b.Control(movement, "Move", "Move");
    auto& stick = move.AddComponent<engine::TouchJoystick>(ActionId("Horizontal"), ActionId("Vertical"));
    // Has no action of its own; its press is relayed to the joystick snap further down.
    GameObject& lock = b.Control(movement, "RunLock", "Run");
    b.Button(movement, "Jump", "Jump", "Jump");
    b.Button(movement, "Crouch", "Crouch", "Crouch");
    engine::TouchButton& sprint = b.Button(movement, "FullSpeed", "Sprint", "Full_Speed");
    b.Button(movement, "Dash", "Dash", "Dash");
    b.Button(movement, "Respawn", "Respawn", "Respawn");

    // Weapons; the look area first, so that every button lies above it.
    engine::Canvas& weaponsCanvas = Builder::Canvas(scene, "WeaponControls", controls.weaponsGroup);
    controls.weapons = &weaponsCanvas;
    GameObject& weapons = weaponsCanvas.GetGameObject();
    GameObject& look = GameObject::Create("Look", &weapons);
    look.SetTag("MobileTouchPad");
    // 960 wide around x 480 covers x 0 to 960, the right half of the reference screen at full
    // height, and leaves the left half to the stick.
    look.AddComponent<engine::RectTransform>().SetSizeDelta({960, 1080});
    look.GetTransform().SetLocalPosition({480, 0, 0});
    look.AddComponent<engine::Image>().SetColor(engine::Color::Clear());
    look.AddComponent<TouchMouse>();

    engine::TouchButton& aimAndFire = b.Button(weapons, "AimAndFire", "Fire", "Fire1");
    engine::TouchButton& aimUnaim = b.Button(weapons, "AimUnaimAndFire", "Aim, release to fire", "Fire2");
    // A plain control without a touch button: its press and release go to the pulse monitor, which
    // is given the FirePulse button to press for Fire1.
    GameObject& repeatedly = b.Control(weapons, "FireRepeatedly", "Hold to fire");
    GameObject& pulse = GameObject::Create("FirePulse", &weapons);  // pressed by code only: no image
    auto& pulseButton = pulse.AddComponent<engine::TouchButton>(ActionId("Fire1"));
    engine::TouchButton& fireButton = b.Button(weapons, "Fire", "Fire", "Fire1");
    // Off the screen until an aim needs it; it then takes the fire button's place, so it has none of its own.
    GameObject& cancel = b.Control(weapons, "CancelAim", "Cancel aim", false);
    // Replaces the place that Control has just read from the table.
    cancel.GetTransform().SetLocalPosition(kOffScreen);
    engine::TouchButton& aim = b.Button(weapons, "Aim", "Aim", "Fire2");
    aim.SetInteractable(false);  // the toggle below presses it
    b.Button(weapons, "Reload", "Reload", "Reload");
    b.Button(weapons, "Switch", "Switch", "Equip_Next_Item");
    b.Button(weapons, "Interact", "Interact", "Interact");
    b.Button(weapons, "Ultimate", "Ultimate", "UltimateCharacter");
    b.Button(weapons, "WeaponUltimate", "Weapon ultimate", "UltimateWeapon");

    b.Layout(weapons);
    // The controls of both canvases are in this list, so one store under the weapons canvas
    // positions the movement controls as well.
    for (ControlPositionObject* entry : b.placed) b.layout->m_ControlPositionObjects.emplace_back(entry);
    // The same inactive object carries the store and the monitors. Components added from here on
    // can be filled field by field before they wake.
    GameObject& monitors = *b.layoutObject;

    // The fire layouts: BASIC has no monitor of its own, so the fallback fires with the one button; ADVANCED aims
    // while the button is held and fires on release, or fires in pulses for the burst weapons.
    auto& normal = monitors.AddComponent<NormalAimAndFire>();
    normal.m_AimAndFireButton = &aimAndFire.GetGameObject();
    normal.m_AimUnaimAndFireButton = &aimUnaim.GetGameObject();
    normal.m_FireRepeteadlyButton = &repeatedly;
    auto& unaim = monitors.AddComponent<FireOnUnaim>();
    unaim.m_ActiveOnType = MobileLayoutType::ADVANCED;
    unaim.m_MobileLayoutHandler = b.layout;
    unaim.m_AimAndFireButton = &aimAndFire.GetGameObject();
    unaim.m_AimUnaimAndFireButton = &aimUnaim.GetGameObject();
    unaim.m_FireButton = &fireButton.GetGameObject();
    unaim.m_CancelAimButton = &cancel;
    // These lookups find a component because Button makes its controls movable, which adds the
    // layout entry. Making one of these controls fixed would leave the field null.
    unaim.m_ControlPositionObjectAimAndFireButton = aimAndFire.GetGameObject().GetComponent<ControlPositionObject>();
    unaim.m_ControlPositionObjectAimUnaimAndFireButton = aimUnaim.GetGameObject().GetComponent<ControlPositionObject>();
    unaim.m_ControlPositionObjectFireButton = fireButton.GetGameObject().GetComponent<ControlPositionObject>();
    unaim.m_FireTouchButton = &fireButton;
    unaim.m_AimAndFireTouchButton = &aimAndFire;
    unaim.m_AimUnaimAndFireTouchButton = &aimUnaim;
    unaim.m_EnabledAnimatorsId = {0};  // the catalogue's weapons
    auto& pulses = monitors.AddComponent<FireRepeatedly>();
    pulses.m_ActiveOnType = MobileLayoutType::ADVANCED;
    pulses.m_MobileLayoutHandler = b.layout;
    pulses.m_AimAndFireButton = &aimAndFire.GetGameObject();
    pulses.m_FireRepeatdlyButton = &repeatedly;
    pulses.m_ControlPositionObjectAimAndFireButton = aimAndFire.GetGameObject().GetComponent<ControlPositionObject>();
    pulses.m_FireTouchButton = &pulseButton;
    // Shares no number with the list of the release-to-fire layout above, so one animator id
    // selects at most one of the two.
    pulses.m_EnabledAnimatorsId = {2, 3};  // burst weapons
    auto& handler = monitors.AddComponent<MobileLayoutTypeHandler>();
    handler.m_NormalAdvancedType = &normal;
    // The advanced layouts the handler can choose from; the BASIC one is kept apart as the
    // fallback. A new layout has to be added here as well as to the object.
    handler.m_Types = {&unaim, &pulses};
    controls.fireLayout = &handler;
    controls.layout = b.layout;

    b.Relay(aimUnaim.GetGameObject(), unaim, &FireOnUnaim::OnAimUnaimFireButtonDown,
            &FireOnUnaim::OnAimUnaimFireButtonUp);
    // Pressing cancel ends the aim through the monitor that also handles the release of the aim
    // button, so both ways out of an aim share that monitor's state.
    b.Relay(cancel, unaim, &FireOnUnaim::Unaim);
    b.Relay(repeatedly, pulses, &FireRepeatedly::OnAimButtonDown, &FireRepeatedly::OnAimButtonUp);

    // The aim toggle, the rig, the run lock and the sprint button.
    auto& toggle = aim.GetGameObject().AddComponent<InputTogglePatch>();
    toggle.m_AimButton = &aim;
    toggle.m_Fill = aim.GetGameObject().GetComponent<engine::Image>();
    b.Relay(aim.GetGameObject(), toggle, &InputTogglePatch::OnButtonDown);
    auto& rig = monitors.AddComponent<RigMode>();
    rig.aimAndFire = &aim.GetGameObject();
    rig.fire = &fireButton.GetGameObject();
    controls.rig = &rig;
    // Built without Control, so it has no row in the table, no stored place and no copy in the
    // editor. At (860, 480) with size 120 x 60 it reaches x 920 and y 510, just inside the top
    // right corner.
    GameObject& rigButton = GameObject::Create("Rig", &weapons);
    rigButton.AddComponent<engine::RectTransform>().SetSizeDelta({120, 60});
    rigButton.GetTransform().SetLocalPosition({860, 480, 0});
    auto& flip = rigButton.AddComponent<engine::Button>();
    GameObject::Create("Label", &rigButton).AddComponent<engine::Text>("Rig");
    flip.OnClick().AddPersistent(&rig, &RigMode::Change);

    auto& snap = monitors.AddComponent<JoystickSnap>();
    snap.m_TouchJoystick = &stick;
    // The snap needs the region as well as the stick, since the touch area is a separate object,
    // larger than the stick's image.
    snap.m_TouchRegion = &region;
    snap.m_Lock = &lock;
    b.Relay(lock, snap, &JoystickSnap::Lock);
    auto& sprintMonitor = monitors.AddComponent<InputFullSpeedButtonMonitor>();
    sprintMonitor.m_FullSpeedButton = &sprint;

    auto& binder = monitors.AddComponent<LocalControlsBinder>();
    // The weapons canvas is enough as the root: the Layout object lies below it and carries the
    // components that serve the movement canvas too.
    binder.m_Controls = &weapons;
    binder.m_FireLayout = &handler;

    // Waking the store places every control; the monitors then hide what their layout leaves out.
    monitors.SetActive(true);
    // Done after the activation, so that these controls were still active while the store placed
    // them. Of the three fire buttons that share one place, this leaves AimAndFire as the one that
    // is not switched off here.
    lock.SetActive(false);
    repeatedly.SetActive(false);
    aimUnaim.GetGameObject().SetActive(false);
    return controls;
}

// ---- AddTouchControlsSettings

void AddTouchControlsSettings(GameObject& panel) {
    // Unlike the match controls, a settings button carries its text in a child object. The
    // returned reference lets the caller chain the click handler.
    auto button = [](GameObject& parent, const char* name, const char* label) -> engine::Button& {
        GameObject& object = GameObject::Create(name, &parent);
        auto& b = object.AddComponent<engine::Button>();
        GameObject::Create("Label", &object).AddComponent<engine::Text>(label);
        return b;
    };

    // The fire layout.
    GameObject& layoutChoice = GameObject::Create("FireLayout", &panel);
    // The service would otherwise wake before its ticks and label exist; the same holds for the
    // crosshair and editor blocks below, which are also activated last.
    layoutChoice.SetActive(false);
    auto& service = layoutChoice.AddComponent<MobileLayoutTypeService>();
    service.m_BasicTick = &GameObject::Create("BasicTick", &layoutChoice);
    service.m_AdvancedTick = &GameObject::Create("AdvancedTick", &layoutChoice);
    service.m_BasicTick->AddComponent<engine::Text>("Basic chosen");
    service.m_AdvancedTick->AddComponent<engine::Text>("Advanced chosen");
    // Shows the choice stored at the time the page is built. Later changes go through the service,
    // which holds this label.
    service.m_MobileLayoutTypeLabel = &GameObject::Create("Label", &layoutChoice).AddComponent<engine::Text>(
        StoredMobileLayoutType() == MobileLayoutType::BASIC ? "BASIC" : "ADVANCED");
    button(layoutChoice, "Basic", "Basic").OnClick().AddPersistent(&service, &MobileLayoutTypeService::SetBasic);
    button(layoutChoice, "Advanced", "Advanced")
        .OnClick()
        .AddPersistent(&service, &MobileLayoutTypeService::SetAdvanced);
    layoutChoice.SetActive(true);

    // The crosshair colour.
    GameObject& crosshair = GameObject::Create("Crosshair", &panel);
    crosshair.SetActive(false);
    auto& selector = crosshair.AddComponent<CrossHairColorSelectorController>();
    // The index is the colour's id, so the order matters: moving an entry gives an id another
    // colour. The loop bound of 4 has to grow with the array.
    const engine::Color colours[] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    for (int id = 0; id < 4; ++id) {
        GameObject& choice = GameObject::Create("Colour" + std::to_string(id), &crosshair);
        auto& toggle = choice.AddComponent<engine::Toggle>();
        auto& image = GameObject::Create("Colour", &choice).AddComponent<engine::Image>();
        image.SetColor(colours[id]);
        auto& colour = choice.AddComponent<CrossHairColor>();
        colour.m_Id = id;
        colour.m_ActivateToggle = &toggle;
        colour.m_CrossHairImage = &image;
        colour.m_CrossHairColorSelectorController = &selector;
    }
    crosshair.SetActive(true);

    // The layout editor: a copy of every movable control at its stored place.
    GameObject& editorObject = GameObject::Create("Editor", &panel);
    editorObject.SetActive(false);
    editorObject.AddComponent<engine::RectTransform>().SetSizeDelta(
        {static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())});
    GameObject& sizeObject = GameObject::Create("Size", &editorObject);
    auto& size = sizeObject.AddComponent<engine::Slider>();
    // The range takes in the default sides, which run from 100 (RunLock) to 300 (Move), with room
    // on both ends.
    size.SetMinValue(60);
    size.SetMaxValue(400);
    sizeObject.AddComponent<SliderScale>();
    auto& editor = editorObject.AddComponent<MobileLayoutSettingsController>();
    editor.m_ScaleSlider = &size;
    auto& store = editorObject.AddComponent<MobileLayoutHandler>();
    // The editor and the store share one slider.
    store.m_ScaleSlider = &size;
    // Goes through the same table as the match, so a new row gets its editor copy without further
    // code. With CancelAim left out, 17 of the 18 rows are copied.
    for (const Place& place : kPlaces) {
        if (std::string(place.id) == "CancelAim") continue;  // it takes the fire button's place
        ControlPositionIdentifier entry;
        entry.SetId(place.id);
        entry.m_Position = place.position;
        entry.m_Size = place.size;
        store.m_DefaultControlPositionIdentifiers.push_back(entry);
        GameObject& control = GameObject::Create(place.id, &editorObject);
        auto& rect = control.AddComponent<engine::RectTransform>();
        control.GetTransform().SetLocalPosition(place.position);
        rect.SetSizeDelta(place.size);
        auto& image = control.AddComponent<engine::Image>(std::string("ui/controls/") + place.id);
        image.SetColor(MobileLayoutSettingsController::kClearColor);
        auto& position = control.AddComponent<ControlPositionObject>();
        // The id is the one the match control uses, which ties the place edited here to that
        // control.
        position.m_ControlPositionIdentifier.SetId(place.id);
        position.m_RectTransform = &rect;
        control.AddComponent<DragAndDropUI>();
        auto& selectable = control.AddComponent<SelectableUI>();
        // Each copy reports to the one editor, which can then keep a single selection for the
        // slider to resize.
        selectable.m_MobileLayoutSettingsController = &editor;
        selectable.spriteChild = &image;
        store.m_ControlPositionObjects.emplace_back(&position);
    }
    button(editorObject, "Reset", "Reset").OnClick().AddPersistent(&store, &MobileLayoutHandler::Reset);
    // Activated after the loop, so the store wakes with its full lists of defaults and copies.
    editorObject.SetActive(true);
}

}  // namespace zk
