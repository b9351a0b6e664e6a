/*
 * Builds the HUD's object tree in code and keeps its monitors pointed at one character.
 * HudCharacterRelay finds that character, from the main camera controller or from the player pool,
 * and announces it on its own object; monitors made by MonitorAt have that object as their camera,
 * so a single announcement serves them. AddMatchHudMonitors creates the relay first, because the
 * builders after it need its object. Some objects are built inactive and switched on last, so that
 * they do not wake half wired. Joining, leaving, respawning and destruction each lead back to
 * Follow() or Tell().
 */
#include "match/hud/MatchHud.hpp"

#include "characters/hub/CharacterManager.hpp"
#include "characters/records/Character.hpp"
#include "engine/EventBus.hpp"
#include "engine/Templates.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/hud/HealthFlashMonitor.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/NetworkSpawner.hpp"
#include "match/RoomNetwork.hpp"
#include "match/hud/HudCrosshair.hpp"
#include "match/hud/HudShell.hpp"
#include "match/hud/monitors/DamageMonitors.hpp"
#include "match/hud/monitors/HealthMonitors.hpp"
#include "match/hud/monitors/StatusMonitors.hpp"
#include "match/hud/monitors/UltimateAttackCharacterMonitor.hpp"
#include "match/hud/monitors/WeaponSlotMonitor.hpp"
#include "match/hud/widgets/MatchTimeIndicator.hpp"

namespace zk {

using engine::GameObject;

// --- HudCharacterRelay

std::string HudCharacterRelay::FollowedUserId() const {
    // An explicit id wins, then the client's own id, then the local player's record in the room;
    // the result is empty when none is known. It is worked out at each call, so a change to
    // m_UserId counts from the next pool event on.
    if (!m_UserId.empty()) return m_UserId;
    const engine::rooms::RoomClient& client = RoomNetwork::Client();
    if (!client.UserId().empty()) return client.UserId();
    const engine::rooms::Player* local = client.LocalPlayer();
    return local ? local->userId : std::string();
}

void HudCharacterRelay::Awake() {
    // A scene whose main camera follows characters itself: the monitors see what it sees (spectating too).
    if (engine::kit::CameraController* camera = engine::kit::CameraController::Main()) {
        // Kept so that LookUp() can ask this camera for its character and OnDestroy() can stop
        // listening to it. In this mode the pool events are not registered at all.
        m_CameraObject = &camera->GetGameObject();
        engine::kit::Listen(m_CameraObject.Get(), engine::kit::events::OnCameraAttachCharacter, this,
                            &HudCharacterRelay::OnCameraAttachCharacter);
        return;
    }
    engine::EventBus::Register("OnPlayerAddedToPool", this, &HudCharacterRelay::OnPlayerAddedToPool);
    engine::EventBus::Register("OnPlayerRemovedFromPool", this, &HudCharacterRelay::OnPlayerRemovedFromPool);
}

// Catches a character that was there before the relay began to listen, since no event will come
// for it. Runs once, from the first Update(); whoever appears later comes in through the handlers.
void HudCharacterRelay::LookUp() {
    m_LookedUp = true;
    if (m_Following) return;
    if (m_CameraObject) {
        if (engine::kit::CameraController* camera = m_CameraObject->GetComponent<engine::kit::CameraController>())
            if (camera->Character()) Follow(camera->Character().Get());
        // The camera's choice is final, even when it has no character yet; the pool must not put
        // the local player in its place.
        return;
    }
    auto found = NetworkSpawner::PlayerPool.find(FollowedUserId());
    // The pool entry under this id may be a mirror or lack its record, so it has to pass the same
    // test as a new arrival.
    if (found != NetworkSpawner::PlayerPool.end() && IsFollowed(found->second.Get()))
        Follow(&found->second->CharacterObject());
}

void HudCharacterRelay::OnDestroy() {
    // The respawn listener sits on the followed character, which can outlive the HUD, so it has to
    // go with the relay.
    if (m_RespawnToken != 0) engine::EventBus::Unregister(m_RespawnToken);
    m_RespawnToken = 0;
    engine::EventBus::Unregister("OnPlayerAddedToPool", this, &HudCharacterRelay::OnPlayerAddedToPool);
    engine::EventBus::Unregister("OnPlayerRemovedFromPool", this, &HudCharacterRelay::OnPlayerRemovedFromPool);
    if (GameObject* camera = m_CameraObject.Get())
        engine::kit::Unlisten(camera, engine::kit::events::OnCameraAttachCharacter, this,
                              &HudCharacterRelay::OnCameraAttachCharacter);
}

void HudCharacterRelay::Update() {
    if (!m_LookedUp) LookUp();
    // m_Character alone cannot tell a lost character from none at all; m_Following remembers that
    // one was announced. Follow(nullptr) clears it, so the monitors hear of the loss once and not
    // at every frame.
    if (m_Following && (!m_Character || m_Character->IsDestroying())) Follow(nullptr);
}

// The player's own character is the copy this client drives (another client's copy of it is a mirror).
bool HudCharacterRelay::IsFollowed(const CharacterManager* hub) const {
    // Both tests matter: the id picks the player, and IsOwnedHere() rejects a mirror with the same
    // id. The record is checked first because a hub may have none.
    return hub && hub->Character() && hub->Character()->UserId() == FollowedUserId() && hub->IsOwnedHere();
}

void HudCharacterRelay::OnPlayerAddedToPool(CharacterManager* hub) {
    if (!IsFollowed(hub)) return;
    Follow(&hub->CharacterObject());
}

void HudCharacterRelay::OnPlayerRemovedFromPool(CharacterManager* hub) {
    // Compared by object and not by user id, so the removal of another copy of the same player
    // leaves the followed one attached.
    if (hub && m_Character.Get() == &hub->CharacterObject()) Follow(nullptr);
}

void HudCharacterRelay::OnCameraAttachCharacter(GameObject* character) { Follow(character); }

// Told after the frame's work, not from within the respawn: the hub refills the record after the respawner's
// notice, and the monitors' own respawn handlers must still hear this one.
void HudCharacterRelay::OnRespawn() { m_RespawnPending = true; }

void HudCharacterRelay::LateUpdate() {
    if (!m_RespawnPending) return;
    // Several respawns in one frame end as one announcement; a character lost in the meantime gets
    // none.
    m_RespawnPending = false;
    if (m_Following && m_Character) Tell(m_Character.Get());
}

void HudCharacterRelay::Follow(GameObject* character) {
    if (character && character->IsDestroying()) character = nullptr;
    // The relay holds a single token, so the old listener goes before a new one is made; otherwise
    // respawns of a character no longer shown would still refresh the HUD.
    if (m_RespawnToken != 0) engine::EventBus::Unregister(m_RespawnToken);
    m_RespawnToken = 0;
    m_Character = character;
    m_Following = character != nullptr;
    if (character)
        m_RespawnToken =
            engine::kit::Listen(character, engine::kit::events::OnRespawn, this, &HudCharacterRelay::OnRespawn);
    // Comes last, so a monitor that asks the relay during the call sees the new character in
    // Followed().
    Tell(character);
}

void HudCharacterRelay::Tell(GameObject* character) {
    // Sent on the relay's own object under the kit camera's event name, so a monitor can listen to
    // the relay as it would to a camera. In camera mode the relay itself listens to the main
    // camera's object, so it does not hear its own announcement.
    engine::EventBus::Execute<GameObject*>(&GetGameObject(), engine::kit::events::OnCameraAttachCharacter.name,
                                           character);
}

// --- The HUD's layout

namespace {

engine::Text& TextAt(GameObject& parent, const char* name, std::string text) {
    return GameObject::Create(name, &parent).AddComponent<engine::Text>(std::move(text));
}

engine::Image& ImageAt(GameObject& parent, const char* name, const char* sprite) {
    return GameObject::Create(name, &parent).AddComponent<engine::Image>(sprite);
}

// A monitor's own object under the HUD, following the relay's object.
template <typename T>
T& MonitorAt(GameObject& parent, const char* name, GameObject& follow) {
    auto& monitor = GameObject::Create(name, &parent).AddComponent<T>();
    monitor.m_Camera = &follow;
    return monitor;
}

// An indicator template: an inactive object under the monitor, copied for each indicator shown at once.
GameObject& IndicatorTemplate(GameObject& monitor, const char* name, const engine::TemplateBuilder& builder) {
    engine::InstantiateOptions options;
    options.parent = &monitor;
    options.worldSpace = false;
    // Inactive, so the template itself is not seen and only its copies are.
    options.active = false;
    return *engine::Templates::InstantiateFrom(std::string("Hud/") + name, builder, options);
}

// Display only: interaction is off, so input cannot drag the value. The callers choose the scale,
// 1 for health, shield and boss, 100 for sprint and ammunition.
engine::Slider& Bar(GameObject& object, float max) {
    auto& slider = object.AddComponent<engine::Slider>();
    slider.SetMaxValue(max);
    slider.SetInteractable(false);
    return slider;
}

void AddBars(GameObject& hud, GameObject& follow) {
    auto& health = MonitorAt<HealthMonitor>(hud, "Health", follow);
    health.m_Slider = &Bar(health.GetGameObject(), 1);
    health.m_Text = &TextAt(health.GetGameObject(), "Value", "");
    auto& shield = MonitorAt<ShieldMonitor>(hud, "Shield", follow);
    shield.m_Slider = &Bar(shield.GetGameObject(), 1);
    shield.m_Text = &TextAt(shield.GetGameObject(), "Value", "");
}

void AddDamageFeedback(GameObject& hud, GameObject& follow, engine::RectTransform& canvas) {
    auto& numbers = MonitorAt<DamageNumberMonitor>(hud, "DamageNumbers", follow);
    numbers.m_CanvasRectTransform = &canvas;
    numbers.m_Template = &IndicatorTemplate(numbers.GetGameObject(), "Number", [](GameObject& root) {
        auto& number = root.AddComponent<DamageNumberIndicator>();
        number.m_DamageText = &root.AddComponent<engine::Text>("");
    });

    auto& markers = MonitorAt<HitMarkerMonitor>(hud, "HitMarkers", follow);
    markers.m_Template = &IndicatorTemplate(markers.GetGameObject(), "Marker", [](GameObject& root) {
        auto& marker = root.AddComponent<HitMarkerIndicator>();
        marker.m_Image = &root.AddComponent<engine::Image>("ui/hud/hit_marker");
        marker.m_ShowTime = 0.3f;
    });

    auto& direction = MonitorAt<DamageDirectionMonitor>(hud, "DamageDirection", follow);
    direction.m_Template = &IndicatorTemplate(direction.GetGameObject(), "Arc", [](GameObject& root) {
        auto& arc = root.AddComponent<DamageArcIndicator>();
        arc.m_Image = &root.AddComponent<engine::Image>("ui/hud/damage_arc");
        arc.m_Label = &GameObject::Create("Side", &root).AddComponent<engine::Text>("");
        arc.m_ShowTime = 1.5f;
    });

    auto& blood = MonitorAt<DamageBloodMonitor>(hud, "BloodFlash", follow);
    blood.m_FlashImage = &blood.GetGameObject().AddComponent<engine::Image>("ui/hud/blood_flash");
    // Red with an alpha of 0, and the image is off as well, so nothing covers the screen before
    // the first flash.
    blood.m_FlashImage->SetColor({1, 0, 0, 0});
    blood.m_FlashImage->SetEnabled(false);

    auto& crash = MonitorAt<CrashShieldMonitor>(hud, "CrashShield", follow);
    crash.m_CrashShieldImage = &crash.GetGameObject();
    crash.m_CrashShieldImageImage = &crash.GetGameObject().AddComponent<engine::Image>("ui/hud/shield_crash");
    // Only the image is switched off: it shares its object with the monitor, and making that
    // object inactive would stop the monitor too.
    crash.m_CrashShieldImageImage->SetEnabled(false);

    auto& blocked = MonitorAt<InvalidTargetController>(hud, "BlockedShot", follow);
    blocked.canvasRect = &canvas;
    // The marker has an object of its own, so it can be hidden while the monitor on the parent
    // stays active.
    GameObject& marker = GameObject::Create("Marker", &blocked.GetGameObject());
    marker.AddComponent<engine::Image>("ui/hud/blocked_shot");
    marker.SetActive(false);
    blocked.falseCollisionMarker = &marker;
}

void AddStatus(GameObject& hud, GameObject& follow) {
    GameObject& abilities = GameObject::Create("Abilities", &hud);
    // A canvas for the abilities alone lets DeathSwitch below turn them off as one.
    auto& abilitiesCanvas = abilities.AddComponent<engine::Canvas>();
    auto& dash = MonitorAt<DashButtonMonitor>(abilities, "Dash", follow);
    dash.m_FillImage = &ImageAt(dash.GetGameObject(), "Fill", "ui/hud/dash");
    auto& sprint = MonitorAt<DoubleRunMonitor>(abilities, "Sprint", follow);
    auto& sprintBar = Bar(sprint.GetGameObject(), 100);
    sprint.m_Slider = &sprintBar;
    auto& rings = MonitorAt<UltimateAttackCharacterMonitor>(abilities, "Ultimate", follow);
    GameObject& ring = rings.GetGameObject();
    rings.progressUltimateAttackImage = &ImageAt(ring, "Hero", "ui/hud/ultimate_ring");
    rings.progressUltimateAttackImageFull = &ImageAt(ring, "HeroReady", "ui/hud/ultimate_ring_full");
    rings.progressWeaponUltimateAttackImage = &ImageAt(ring, "Weapon", "ui/hud/weapon_ultimate_ring");
    rings.progressWeaponUltimateAttackImageFull = &ImageAt(ring, "WeaponReady", "ui/hud/weapon_ultimate_ring_full");
    // The rings show once a handler drives them (the weapon ring only with a weapon ultimate's source).
    for (engine::Image* image :
         {rings.progressUltimateAttackImageFull.Get(), rings.progressWeaponUltimateAttackImage.Get(),
          rings.progressWeaponUltimateAttackImageFull.Get()})
        image->SetEnabled(false);

    auto& iced = MonitorAt<IcedMonitor>(hud, "Iced", follow);
    GameObject& overlay = GameObject::Create("Overlay", &iced.GetGameObject());
    iced.m_IcedImage = &overlay.AddComponent<engine::Image>("ui/hud/frozen");
    iced.m_IcedImage->SetColor({1, 1, 1, 0});
    // Both the alpha of 0 and the inactive overlay keep the ice hidden at the start; the monitor
    // sits on the parent and stays active.
    overlay.SetActive(false);
    iced.m_Iced = &overlay;

    GameObject& dead = GameObject::Create("Dead", &hud);
    auto& deadCanvas = dead.AddComponent<engine::Canvas>();
    deadCanvas.SetEnabled(false);
    auto& card = MonitorAt<EnemyInfoMonitor>(dead, "Opponent", follow);
    GameObject& cardObject = card.GetGameObject();
    card.m_CanvasGroup = &cardObject.AddComponent<engine::CanvasGroup>();
    card.m_CanvasGroup->SetAlpha(0);
    card.m_Nickname = &TextAt(cardObject, "Nickname", "");
    const char* names[] = {"Primary", "Secondary", "Complement"};
    EnemyInfoMonitor::Slot* slots[] = {&card.m_Primary, &card.m_Secondary, &card.m_Complement};
    // names and slots are read by the same index, so a new slot must be added to both, and the
    // bound of 3 raised with them.
    for (std::size_t i = 0; i < 3; ++i) {
        GameObject& slot = GameObject::Create(names[i], &cardObject);
        slots[i]->m_WeaponName = &TextAt(slot, "Name", "");
        slots[i]->m_WeaponRarityName = &TextAt(slot, "Rarity", "");
        slots[i]->m_WeaponImage = &ImageAt(slot, "Icon", "");
        slots[i]->m_BackgroundImage = &ImageAt(slot, "Background", "ui/hud/card_background");
        slots[i]->m_GlowImage = &ImageAt(slot, "Glow", "ui/hud/card_glow");
    }
    // Common, low rare, rare, epic, legendary, mythic.
    card.m_BackgroundRarityColor = {{0.6f, 0.6f, 0.6f, 1}, {0.3f, 0.7f, 0.3f, 1}, {0.2f, 0.5f, 0.9f, 1},
                                    {0.6f, 0.3f, 0.8f, 1}, {0.9f, 0.6f, 0.1f, 1}, {0.9f, 0.2f, 0.2f, 1}};
    // Must follow the assignment above, whose six colours it copies; the entries keep the same
    // order of rarity.
    card.m_GlowRarityColor = card.m_BackgroundRarityColor;

    auto& switcher = MonitorAt<DisablerOnDeathMonitor>(hud, "DeathSwitch", follow);
    switcher.m_CanvasToDisable = {&abilitiesCanvas};
    switcher.m_CanvasToEnable = {&deadCanvas};

    auto& respawn = MonitorAt<RespawnCountdownMonitor>(hud, "Respawn", follow);
    GameObject& panel = GameObject::Create("Panel", &respawn.GetGameObject());
    respawn.m_CountdownText = &TextAt(panel, "Text", "");
    // The panel is hidden, not the monitor's object, which must stay active to bring the panel
    // back.
    panel.SetActive(false);
    respawn.m_Container = &panel;
    MonitorAt<NetworkRespawnCountdownMonitor>(hud, "RespawnCount", follow);
}

void AddLabels(GameObject& hud) {
    GameObject& id = GameObject::Create("MatchId", &hud);
    id.AddComponent<MatchIdController>().m_MatchIdText = &id.AddComponent<engine::Text>("");
    GameObject& tag = GameObject::Create("PrivateTag", &hud);
    tag.AddComponent<PrivateRoomTagController>().m_PrivateRoomTag = &tag.AddComponent<engine::Text>("");
    GameObject& nickname = GameObject::Create("Nickname", &hud);
    auto& name = nickname.AddComponent<CharacterNickname>();
    name.m_NicknameText = &nickname.AddComponent<engine::Text>("");
    GameObject& verified = GameObject::Create("Verified", &nickname);
    verified.AddComponent<engine::Image>("ui/hud/verified");
    name.m_VerifyIcon = &verified;

    GameObject& settingsHolder = GameObject::Create("Settings", &hud);
    auto& settings = settingsHolder.AddComponent<SettingsController>();
    GameObject& panel = GameObject::Create("Panel", &settingsHolder);
    GameObject& menu = GameObject::Create("Menu", &panel);
    TextAt(menu, "Title", "Settings");
    GameObject& container = GameObject::Create("Container", &panel);
    // SettingsController lives on the holder, outside the panel, so hiding the panel does not
    // switch off the component that shows it.
    panel.SetActive(false);
    settings.m_Settings = &panel;
    settings.m_SettingsMenu = &menu;
    settings.m_SettingsContainer = &container;
    auto& input = hud.AddComponent<HUDController>();
    input.m_SettingsShow.m_Input = "Settings";
    input.m_SettingsShow.m_Event.AddPersistent(&settings, &SettingsController::Show);
}

// The boss's bars, transparent until a boss (a team-1 character) joins: "current/max" built here.
void AddBossBars(GameObject& hud) {
    GameObject& panel = GameObject::Create("Boss", &hud);
    // One group covers both bars, so health and shield appear together. Alpha hides them while
    // their objects stay active, which lets the monitors go on waiting for a boss. No relay object
    // is handed in, as these bars do not show the followed character.
    auto& group = panel.AddComponent<engine::CanvasGroup>();
    group.SetAlpha(0);
    GameObject& healthObject = GameObject::Create("Health", &panel);
    auto& health = healthObject.AddComponent<BossHealthMonitor>();
    health.m_Slider = &Bar(healthObject, 1);
    health.m_Text = &TextAt(healthObject, "Value", "");
    health.m_Shown = &group;
    GameObject& shieldObject = GameObject::Create("Shield", &panel);
    auto& shield = shieldObject.AddComponent<BossShieldMonitor>();
    shield.m_Slider = &Bar(shieldObject, 1);
    shield.m_Text = &TextAt(shieldObject, "Value", "");
    shield.m_Shown = &group;
}

// The kit's damage flash, tinted after the room server's debuff of the local player, with the debuff's name.
void AddDebuffFlash(GameObject& hud, GameObject& follow) {
    GameObject& object = GameObject::Create("DamageFlash", &hud);
    object.SetActive(false);  // wired before the monitor wakes and hides its image
    auto& flash = object.AddComponent<engine::kit::HealthFlashMonitor>();
    flash.m_Camera = &follow;
    flash.m_FlashImage = &object.AddComponent<engine::Image>("ui/hud/damage_flash");
    auto& debuff = object.AddComponent<DebuffedMonitor>();
    debuff.m_PoisonFlash.m_Color = {0.2f, 0.8f, 0.1f, 0.7f};
    debuff.m_BurnedFlash.m_Color = {1, 0.45f, 0, 0.7f};
    debuff.m_FrozenFlash.m_Color = {0.3f, 0.6f, 1, 0.7f};
    debuff.m_BloodFlash.m_Color = {0.5f, 0, 0, 0.7f};
    // The debuff monitor works on the kit flash made above and on that flash's own image, so the
    // tint needs no second overlay.
    debuff.healthMonitor = &flash;
    debuff.m_Image = flash.m_FlashImage;
    debuff.m_Label = &TextAt(object, "Debuff", "");
    // Everything above is wired by now, so the monitors wake with their references set.
    object.SetActive(true);
}

// The three weapon slots (the items' UI monitor ids 0 to 2): icon, clip, ammunition, and the clip's share or
// the weapon's heat on the slider.
void AddWeaponSlots(GameObject& hud, GameObject& follow) {
    GameObject& slots = GameObject::Create("Slots", &hud);
    slots.SetActive(false);  // wired before the monitors wake
    const char* names[] = {"Primary", "Secondary", "Complement"};
    for (int id = 0; id < 3; ++id) {
        // Parented to the inactive Slots object, so adding the monitor does not wake it before
        // m_ID and the widgets are set. id also picks the name: 2 is Complement.
        auto& slot = MonitorAt<WeaponSlotMonitor>(slots, names[id], follow);
        GameObject& object = slot.GetGameObject();
        slot.m_ID = id;
        slot.m_ItemIcon = &ImageAt(object, "Icon", "");
        slot.m_ItemIcon->SetEnabled(false);
        slot.m_LoadedCount = &TextAt(object, "Loaded", "");
        slot.m_UnloadedCount = &TextAt(object, "Unloaded", "");
        GameObject& ammo = GameObject::Create("Ammo", &object);
        slot.m_AmmoSlider = &Bar(ammo, 100);
        slot.m_HeatImage = &ImageAt(ammo, "Fill", "ui/hud/ammo_fill");
    }
    slots.SetActive(true);
}

// The relay under the canvas: the monitors listen to its object as kit monitors listen to a camera; this
// camera shows nothing.
HudCharacterRelay& AddRelay(GameObject& canvas) {
    GameObject& follow = GameObject::Create("Follow", &canvas);
    // The relay is added before the camera components, so its Awake() looks for a main controller
    // while this object has none and cannot take its own for the scene's.
    auto& relay = follow.AddComponent<HudCharacterRelay>();
    follow.AddComponent<engine::Camera>().SetEnabled(false);
    follow.AddComponent<engine::kit::CameraController>().SetEnabled(false);
    return relay;
}

}  // namespace

HudCharacterRelay& AddMatchHudMonitors(GameObject& hud) {
    // Has to exist before the monitors, which keep a reference to its object. A second call on the
    // same hud would build a second set, as nothing here looks for an existing one.
    HudCharacterRelay& relay = AddRelay(hud);
    GameObject& follow = relay.GetGameObject();
    // Reuses the canvas's RectTransform when it has one; the damage numbers and the blocked-shot
    // marker are given this rectangle.
    engine::RectTransform* canvas = hud.GetComponent<engine::RectTransform>();
    if (!canvas) canvas = &hud.AddComponent<engine::RectTransform>();
    AddBars(hud, follow);
    AddDamageFeedback(hud, follow, *canvas);
    AddStatus(hud, follow);
    AddLabels(hud);
    AddMatchCrosshair(hud, follow);
    AddWeaponSlots(hud, follow);
    AddBossBars(hud);
    AddDebuffFlash(hud, follow);
    return relay;
}

MatchMakingPlayerCounterMonitor& AddWaitingPlayerCounter(GameObject& canvas) {
    // The waiting map's clock: shown while the server counts down, which keeps the count from coming back.
    GameObject& clockObject = GameObject::Create("Clock", &canvas);
    clockObject.SetActive(false);  // a waiting map's clock from its creation
    auto& clock = clockObject.AddComponent<MatchTimeIndicator>();
    clock.m_IsMatchMaking = true;
    engine::Text& time = TextAt(clockObject, "Time", "");
    // The text starts hidden on its own object, while the clock's object becomes active below and
    // can show it later.
    time.GetGameObject().SetActive(false);
    clock.m_TimeText = &time;
    clock.m_TimeTextContent = &time.GetGameObject();
    clockObject.SetActive(true);

    GameObject& follow = AddRelay(canvas).GetGameObject();
    auto& counter = MonitorAt<MatchMakingPlayerCounterMonitor>(canvas, "Players", follow);
    counter.m_IsMatchMaking = true;
    GameObject& object = counter.GetGameObject();
    counter.m_TotalPlayers = &TextAt(object, "Count", "0");
    counter.m_MaxPlayersText = &TextAt(object, "Max", "");
    return counter;
}

}  // namespace zk
