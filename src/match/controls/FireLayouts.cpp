/*
 * Decides which fire buttons the touch HUD shows for the weapon being equipped and turns presses
 * on them into raw button values or ability starts. MobileLayoutTypeHandler offers each item to
 * the monitors of the current layout type, and a fallback monitor takes over when none claims it.
 * The layout type comes from MobileLayoutTypeService, which stores a change and then announces it.
 * The rig choice, the run lock, the aim toggle and the full-speed release work separately from
 * that choice. Classes that follow a character move their event registration at each Attach and
 * drop it in OnDestroy.
 */
#include "match/controls/FireLayouts.hpp"

#include <algorithm>

#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Preferences.hpp"
#include "engine/Routine.hpp"
#include "engine/input/TouchControls.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/Aim.hpp"
#include "engine/kit/abilities/FullSpeed.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/items/Item.hpp"
#include "engine/rooms/RoomClient.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "match/ServerToClientEvents.hpp"
#include "match/controls/ControlLayout.hpp"

namespace zk {

namespace kit = engine::kit;
using engine::GameObject;

namespace {

bool Contains(const std::vector<std::int32_t>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void Show(const engine::Ref<GameObject>& object, bool shown) {
    if (GameObject* g = object.Get()) g->SetActive(shown);
}

void SetRaw(const engine::Ref<engine::TouchButton>& button, float value) {
    if (engine::TouchButton* b = button.Get()) b->SetRawValue(value);
}

void MoveTo(const engine::Ref<GameObject>& object, engine::Vector3 position) {
    if (GameObject* g = object.Get()) g->GetTransform().SetLocalPosition(position);
}

// The button at the layout place of `entry`.
void PlaceAt(GameObject* button, MobileLayoutHandler* layout, ControlPositionObject* entry) {
    // If one of the three is missing, the button stays where it is. An entry whose id has no
    // default makes the lookups below throw std::out_of_range.
    if (!button || !layout || !entry) return;
    button->GetTransform().SetLocalPosition(layout->GetControlerPosition(*entry));
    if (auto* rect = button->GetComponent<engine::RectTransform>())
        rect->SetSizeDelta(layout->GetControlerSize(*entry));
}

// Moves a registration on a character's bus to the character now attached (none: just drops it).
template <typename R, typename M>
void MoveRegistration(engine::EventToken& token, GameObject* character, std::string_view event, R* receiver, M method) {
    // The old registration goes first, so events of the previous character no longer reach the
    // receiver. Token 0 stands for no registration.
    if (token) engine::EventBus::Unregister(token);
    token = character ? engine::EventBus::Register(character, event, receiver, method) : 0;
}

void DropRegistration(engine::EventToken& token) {
    if (token) engine::EventBus::Unregister(token);
    token = 0;
}

}  // namespace

MobileLayoutType StoredMobileLayoutType() {
    // An absent key reads as 1, and any value other than 0 counts as ADVANCED, so a stored 7 does
    // too.
    const int stored = Core::GetStoredValueStatic<int>(kMobileLayoutTypeKey, 1);
    return stored == 0 ? MobileLayoutType::BASIC : MobileLayoutType::ADVANCED;
}

// ---- NormalAimAndFire, OnlyFire

bool NormalAimAndFire::Execute(int /*m_AnimatorId*/, bool /*m_UseDefaultTouchController*/) {
    // The weapon plays no part here, so this monitor claims every item it is offered.
    Show(m_AimAndFireButton, true);
    Show(m_AimUnaimAndFireButton, false);
    Show(m_FireRepeteadlyButton, false);
    return true;
}

// Hides only its own button; the other two belong to whichever monitor claimed the item and must
// stay as that one left them.
void NormalAimAndFire::Deactivate() { Show(m_AimAndFireButton, false); }

bool OnlyFire::Execute(int /*m_AnimatorId*/, bool /*m_UseDefaultTouchController*/) {
    // The disabled list is applied second, so an object in both lists ends up hidden.
    for (const auto& object : m_EnabledObjects) Show(object, true);
    for (const auto& object : m_DisabledObjects) Show(object, false);
    return true;
}

void OnlyFire::Deactivate() {
    // The objects hidden by Execute are not shown again here; that is left to the monitor that
    // needs them.
    for (const auto& object : m_EnabledObjects) Show(object, false);
}

// ---- FireRepeatedly

void FireRepeatedly::PutAtLayoutPlace(GameObject* button) {
    PlaceAt(button, m_MobileLayoutHandler.Get(), m_ControlPositionObjectAimAndFireButton.Get());
}

bool FireRepeatedly::Execute(int m_AnimatorId, bool m_UseDefaultTouchController) {
    // Cleared before the checks, so that a refused weapon is not replayed by a later Reset.
    m_Using = false;
    // The disabled list is asked first and wins over the enabled one when an id is in both.
    if (Contains(m_DisabledAnimatorsId, m_AnimatorId)) {
        Show(m_FireRepeatdlyButton, false);
        return false;
    }
    if (Contains(m_EnabledAnimatorsId, m_AnimatorId)) {
        Show(m_FireRepeatdlyButton, true);
        // This button stands in for the aim-and-fire button, so it takes that button's layout
        // place.
        PutAtLayoutPlace(m_FireRepeatdlyButton.Get());
        m_LastAnimatorIdUsed = m_AnimatorId;
        m_LastUseTouchControlerUsed = m_UseDefaultTouchController;
        m_Using = true;
        return true;
    }
    // A weapon in neither list is refused, but the ordinary button is put back at its layout place
    // for whichever monitor shows it.
    Show(m_FireRepeatdlyButton, false);
    PutAtLayoutPlace(m_AimAndFireButton.Get());
    return false;
}

engine::Routine FireRepeatedly::Fire() {
    // Runs on this behaviour: it ends with it, so the references below stay checked after each wait.
    while (true) {
        // Each round is a press of kPulse seconds and a release of the same length, so the touch
        // button sees a new press every 2 * kPulse seconds instead of one long hold.
        SetRaw(m_FireTouchButton, 1);
        co_await engine::WaitSeconds{kPulse};
        SetRaw(m_FireTouchButton, 0);
        co_await engine::WaitSeconds{kPulse};
    }
}

void FireRepeatedly::OnAimButtonDown() {
    // A second press without a release in between would otherwise leave two loops writing to the
    // same button.
    if (m_Routine) StopRoutine(m_Routine);
    m_Routine = StartRoutine(Fire());
}

void FireRepeatedly::OnAimButtonUp() {
    if (m_Routine) StopRoutine(m_Routine);
    m_Routine = 0;
    // The loop may have been stopped in the pressed half of a pulse, so the button has to be
    // released explicitly.
    SetRaw(m_FireTouchButton, 0);
}

void FireRepeatedly::Reset() {
    Show(m_AimAndFireButton, true);
    Show(m_FireRepeatdlyButton, false);
    PutAtLayoutPlace(m_AimAndFireButton.Get());
    // Shows the repeat button again at a freshly read place if the last offered weapon was
    // claimed; Execute sets m_Using anew.
    if (m_Using) Execute(m_LastAnimatorIdUsed, m_LastUseTouchControlerUsed);
}

// ---- FireOnUnaim

kit::CharacterLocomotion* FireOnUnaim::Locomotion() { return CharacterComponent<kit::CharacterLocomotion>(); }

kit::Use* FireOnUnaim::UseAbility() {
    // Null while no character is attached or the character lacks the ability; callers test for
    // that.
    kit::CharacterLocomotion* locomotion = Locomotion();
    return locomotion ? locomotion->GetAbility<kit::Use>() : nullptr;
}

AimAbilityType* FireOnUnaim::AimAbility() {
    kit::CharacterLocomotion* locomotion = Locomotion();
    return locomotion ? locomotion->GetAbility<AimAbilityType>() : nullptr;
}

void FireOnUnaim::StopAim() {
    // A non-null ability came from the locomotion, so Locomotion() needs no check of its own here.
    if (AimAbilityType* aim = AimAbility()) Locomotion()->TryStopAbility(*aim, true);
}

void FireOnUnaim::FireButtonBack() {
    // The cancel and fire buttons share one layout place: while one stands there, the other waits
    // at kOffScreen. Both are moved, not deactivated.
    MoveTo(m_CancelAimButton, kOffScreen);
    PlaceAt(m_FireButton.Get(), m_MobileLayoutHandler.Get(), m_ControlPositionObjectFireButton.Get());
}

void FireOnUnaim::FireOnce() {
    kit::Use* use = UseAbility();
    if (!use) return;
    // Starting and at once stopping the use ability makes a single shot. If the start is refused,
    // the raw values and button places stay as they are.
    if (Locomotion()->TryStartAbility(*use)) {
        Locomotion()->TryStopAbility(*use);
        Unfire();
    }
}

bool FireOnUnaim::Execute(int m_AnimatorId, bool m_UseDefaultTouchController) {
    m_Using = false;
    // The weapon must be in the enabled list, absent from the disabled one, and must not ask for
    // the default touch controls.
    if (Contains(m_DisabledAnimatorsId, m_AnimatorId) || !Contains(m_EnabledAnimatorsId, m_AnimatorId) ||
        m_UseDefaultTouchController) {
        if (GameObject* button = m_AimUnaimAndFireButton.Get(); button && button->ActiveSelf())
            button->SetActive(false);
        return false;
    }
    // Stops the aim and releases all three buttons, so that nothing held with the previous weapon
    // carries over to this one.
    StopAim();
    SetRaw(m_AimAndFireTouchButton, 0);
    SetRaw(m_AimUnaimAndFireTouchButton, 0);
    SetRaw(m_FireTouchButton, 0);
    Show(m_AimUnaimAndFireButton, true);
    m_LastAnimatorIdUsed = m_AnimatorId;
    m_LastUseTouchControlerUsed = m_UseDefaultTouchController;
    m_Using = true;
    return true;
}

void FireOnUnaim::OnAimUnaimFireButtonDown() {
    AimAbilityType* aim = AimAbility();
    // A press while not aiming only prepares the shot: the cancel button takes the fire button's
    // place and the release will fire. A press while already aiming fires at once.
    if (!aim || !aim->IsActive()) {
        m_Resetted = false;
        MoveTo(m_FireButton, kOffScreen);
        PlaceAt(m_CancelAimButton.Get(), m_MobileLayoutHandler.Get(), m_ControlPositionObjectFireButton.Get());
        return;
    }
    FireOnce();
}

void FireOnUnaim::OnAimUnaimFireButtonUp() {
    FireButtonBack();
    // After a press that began without aim, the release fires, unless Reset ran in between
    // (m_Resetted) or the use ability is reported active at that moment (m_Used).
    if (!m_Resetted && !m_Used) FireOnce();
}

void FireOnUnaim::Unfire() {
    SetRaw(m_FireTouchButton, 0);
    SetRaw(m_AimUnaimAndFireTouchButton, 0);
    FireButtonBack();
}

void FireOnUnaim::Unaim() {
    StopAim();
    Unfire();
}

void FireOnUnaim::Reset() {
    StopAim();
    FireButtonBack();
    // A finger may still be on the button; this keeps its coming release from firing. The next
    // press made without aim clears it.
    m_Resetted = true;
    SetRaw(m_AimAndFireTouchButton, 0);
    SetRaw(m_FireTouchButton, 0);
    SetRaw(m_AimUnaimAndFireTouchButton, 0);
    Show(m_AimAndFireButton, true);
    Show(m_AimUnaimAndFireButton, false);
    PlaceAt(m_AimAndFireButton.Get(), m_MobileLayoutHandler.Get(), m_ControlPositionObjectAimAndFireButton.Get());
    // For a claimed weapon, Execute shows the button that was just hidden.
    if (m_Using) Execute(m_LastAnimatorIdUsed, m_LastUseTouchControlerUsed);
}

void FireOnUnaim::Attach(engine::Ref<GameObject> character) {
    // The base call comes first: the parameter is moved into it, so the new character is read back
    // through Character() below.
    CharacterMonitor::Attach(std::move(character));
    MoveRegistration(m_ItemToken, Character().Get(), kit::events::OnCharacterItemAbilityActive, this,
                     &FireOnUnaim::OnItemAbilityActive);
}

void FireOnUnaim::OnDestroy() {
    // The registration refers to this object and must not outlive it.
    DropRegistration(m_ItemToken);
    CharacterMonitor::OnDestroy();
}

void FireOnUnaim::OnItemAbilityActive(kit::ItemAbility* ability, bool active) {
    // The event covers all item abilities, so only the character's own use ability is let through,
    // and only while this layout is in use.
    if (!m_Using || !ability || ability != UseAbility()) return;
    m_Used = active;
    if (active) SetRaw(m_AimUnaimAndFireTouchButton, 0);
}

// ---- MobileLayoutTypeHandler

void MobileLayoutTypeHandler::Awake() {
    // Set before the base creation step, so that anything it triggers already finds the right
    // type.
    m_CurrentType = StoredMobileLayoutType();
    CharacterMonitor::Awake();
}

void MobileLayoutTypeHandler::OnEnable() {
    // The respawn and layout listeners last only while enabled, whereas the equip registration
    // runs from Attach to OnDestroy.
    NetworkEventHandler::Register(RespawnPlayer::EvCode, {this, &MobileLayoutTypeHandler::OnRespawnPlayer});
    m_ChangedToken = MobileLayoutTypeService::OnMobileLayoutTypeServiceChanged().Add(
        this, &MobileLayoutTypeHandler::OnLayoutChanged);
}

void MobileLayoutTypeHandler::OnDisable() {
    // Unregistering names the same object and method pair as OnEnable did; the two calls must be
    // kept in step.
    NetworkEventHandler::Unregister(RespawnPlayer::EvCode, {this, &MobileLayoutTypeHandler::OnRespawnPlayer});
    MobileLayoutTypeService::OnMobileLayoutTypeServiceChanged().Remove(m_ChangedToken);
    m_ChangedToken = 0;
}

void MobileLayoutTypeHandler::OnDestroy() {
    DropRegistration(m_EquipToken);
    CharacterMonitor::OnDestroy();
}

void MobileLayoutTypeHandler::Attach(engine::Ref<GameObject> character) {
    CharacterMonitor::Attach(std::move(character));
    m_CharacterManager = Character();
    MoveRegistration(m_EquipToken, Character().Get(), kit::events::OnAbilityWillEquipItem, this,
                     &MobileLayoutTypeHandler::OnAbilityWillEquipItem);
}

void MobileLayoutTypeHandler::Run(int animatorId, bool useDefault) {
    bool claimed = false;
    for (const engine::Ref<MobileLayoutTypeMonitor>& ref : m_Types) {
        MobileLayoutTypeMonitor* monitor = ref.Get();
        if (!monitor) continue;
        // Execute stands left of the ||, so every monitor of this type runs even after one has
        // claimed the item. With the operands swapped, later monitors would be skipped and their
        // buttons would stay as the previous weapon left them.
        if (monitor->m_ActiveOnType == m_CurrentType)
            claimed = monitor->Execute(animatorId, useDefault) || claimed;
        else
            monitor->Deactivate();
    }
    // Decided last because it needs the answers of all monitors, and without regard to its own
    // m_ActiveOnType.
    if (MobileLayoutTypeMonitor* fallback = m_NormalAdvancedType.Get()) {
        if (claimed)
            fallback->Deactivate();
        else
            fallback->Execute(animatorId, useDefault);
    }
}

void MobileLayoutTypeHandler::Offer(kit::Item& item) {
    Run(item.m_AnimatorItemID, item.m_UseDefaultTouchController);
    // Remembered whether or not a monitor claimed it, so that a layout change or a respawn can run
    // the choice again.
    m_LastItemUsed = &item;
}

void MobileLayoutTypeHandler::OnAbilityWillEquipItem(kit::Item* item, int /*slot*/) {
    if (item) Offer(*item);
}

void MobileLayoutTypeHandler::OnLayoutChanged(MobileLayoutType type) {
    m_CurrentType = type;
    // Applies the new type to the weapon in use at once; before the first equip, only the type is
    // recorded.
    if (kit::Item* item = m_LastItemUsed.Get()) Offer(*item);
}

void MobileLayoutTypeHandler::OnRespawnPlayer(const engine::rooms::RoomArray& payload) {
    const auto respawn = RespawnPlayer::Read(payload);
    kit::Item* item = m_LastItemUsed.Get();
    GameObject* character = m_CharacterManager.Get();
    if (!respawn || !item || !character) return;
    const auto* hub = character->GetComponent<CharacterManager>();
    // The event can concern another player, so the respawned user must match the attached
    // character and, in the next check, also this client's own user.
    if (!hub || !hub->Character() || hub->Character()->HashedUserId() != respawn->m_HashedUserId) return;
    if (respawn->m_UserId != engine::rooms::RoomClient::Default().UserId()) return;
    Run(item->m_AnimatorItemID, item->m_UseDefaultTouchController);
}

// ---- MobileLayoutTypeService

engine::Event<MobileLayoutType>& MobileLayoutTypeService::OnMobileLayoutTypeServiceChanged() {
    // Created on first use, so the service and its listeners may come to life in either order.
    static engine::Event<MobileLayoutType> event;
    return event;
}

void MobileLayoutTypeService::Awake() {
    // Loaded first, so that Change finds no difference and returns: creation sets only the ticks,
    // with no store write and no event. A stored 0 gives BASIC, and SetBasic just shows the basic
    // tick.
    m_CurrentType = StoredMobileLayoutType();
    if (m_CurrentType == MobileLayoutType::BASIC)
        SetBasic();
    else
        SetAdvanced();
}

void MobileLayoutTypeService::SetBasic() {
    Change(MobileLayoutType::BASIC);
    Show(m_BasicTick, true);
    Show(m_AdvancedTick, false);
}

void MobileLayoutTypeService::SetAdvanced() {
    Change(MobileLayoutType::ADVANCED);
    Show(m_BasicTick, false);
    Show(m_AdvancedTick, true);
}

void MobileLayoutTypeService::Change(MobileLayoutType type) {
    if (type == m_CurrentType) return;
    m_CurrentType = type;
    // Stored before the event is raised, so a listener that reads the stored type gets the new
    // one.
    StoreValue(kMobileLayoutTypeKey, static_cast<int>(type));
    OnMobileLayoutTypeServiceChanged().Invoke(type);
    if (engine::Text* label = m_MobileLayoutTypeLabel.Get())
        label->SetText(type == MobileLayoutType::BASIC ? "BASIC" : "ADVANCED");
}

// ---- RigMode

RigType RigMode::StoredRig() {
    const int stored = engine::Preferences::GetInt(AutoAttack::kRigTypeKey, static_cast<int>(RigType::PRO));
    // Any value other than 0, as well as an absent key, counts as PRO.
    return stored == 0 ? RigType::NORMAL : RigType::PRO;
}

void RigMode::Awake() { Init(); }

void RigMode::Init() {
    // The player's stored choice, not a fresh PRO: a new HUD must not overwrite it.
    rigType = StoredRig();
    Apply();
    // Records the rig as applied, so that the first Update does not apply it a second time.
    _previousRigType = rigType;
}

void RigMode::Apply() {
    const bool pro = rigType == RigType::PRO;
    Show(aimAndFire, pro);
    Show(fire, pro);
    // Written before the event, so a listener that reads the preference sees the new rig.
    engine::Preferences::SetInt(AutoAttack::kRigTypeKey, static_cast<int>(rigType));
    engine::EventBus::Execute("OnRigChanged");
}

void RigMode::Update() {
    // rigType is a plain field that can change without a call to Apply, as Change does, so each
    // frame compares it with the last applied value.
    if (rigType == _previousRigType) return;
    Apply();
    _previousRigType = rigType;
}

void RigMode::SetRig(RigType type) {
    rigType = type;
    Apply();
}

void RigMode::Change() { rigType = rigType == RigType::PRO ? RigType::NORMAL : RigType::PRO; }

// ---- JoystickSnap

void JoystickSnap::Awake() {
    CharacterMonitor::Awake();
    if (engine::TouchJoystick* stick = m_TouchJoystick.Get()) {
        stick->OnValueChanged().AddListener(this, &JoystickSnap::OnValue);
        stick->OnTouchDown().AddListener([this] {
            // m_RegionPointerUp tells whether the finger is off the stick. A new touch takes
            // control back from the run lock.
            m_RegionPointerUp = false;
            if (m_LockRun) {
                m_LockRun = false;
                ShowLock(false);
            }
        });
        stick->OnTouchUp().AddListener([this] { m_RegionPointerUp = true; });
    }
    if (engine::TouchRegion* region = m_TouchRegion.Get()) {
        region->OnPointerDown().AddListener([this](int) { m_RegionPointerUp = false; });
        region->OnPointerUp().AddListener([this](int) { m_RegionPointerUp = true; });
    }
}

void JoystickSnap::ShowLock(bool shown) { Show(m_Lock, shown); }

void JoystickSnap::OnValue(engine::Vector2 value) {
    // Only shows the lock object; reaching kLockFrom does not set m_LockRun here.
    if (value.y >= kLockFrom) {
        ShowLock(true);
        return;
    }
    // A finger pulling the stick back unlocks; its return to the centre as the finger lifts does not.
    engine::TouchJoystick* stick = m_TouchJoystick.Get();
    const bool centred = value.x == 0 && value.y == 0;
    if (m_LockRun && !centred && stick && stick->InteractionState() == engine::TouchInteractionState::Pressed)
        m_LockRun = false;
    ShowLock(false);
}

void JoystickSnap::Update() {
    // While locked with no finger down, full forward is written every frame, since the stick
    // returns to its centre on release and a single write would not last.
    if (!m_LockRun || !m_RegionPointerUp) return;
    if (engine::TouchJoystick* stick = m_TouchJoystick.Get()) stick->SetRawValue({0, 1});
}

void JoystickSnap::OnRespawn() {
    m_LockRun = false;
    ShowLock(false);
    // With this false, Update pushes nothing until a finger has touched and left again.
    m_RegionPointerUp = false;
    // Update may have left the stick at (0, 1), so it is centred explicitly.
    if (engine::TouchJoystick* stick = m_TouchJoystick.Get()) stick->SetRawValue({0, 0});
}

void JoystickSnap::Attach(engine::Ref<GameObject> character) {
    CharacterMonitor::Attach(std::move(character));
    MoveRegistration(m_RespawnToken, Character().Get(), kit::events::OnRespawn, this, &JoystickSnap::OnRespawn);
}

void JoystickSnap::OnDestroy() {
    DropRegistration(m_RespawnToken);
    CharacterMonitor::OnDestroy();
}

// ---- InputTogglePatch

void InputTogglePatch::OnButtonDown() {
    // Only presses count: the first sets the aim button to 1, the next to 0. The images and the
    // fill colour follow m_Pressed, not the button's raw value.
    m_Pressed = !m_Pressed;
    SetRaw(m_AimButton, m_Pressed ? 1.0f : 0.0f);
    if (engine::Image* cancel = m_CancelImage.Get()) cancel->SetEnabled(m_Pressed);
    if (engine::Image* normal = m_DefaultImage.Get()) normal->SetEnabled(!m_Pressed);
    if (engine::Image* fill = m_Fill.Get()) fill->SetColor(m_Pressed ? m_CancelColor : m_DefaultColor);
}

// ---- InputFullSpeedButtonMonitor

void InputFullSpeedButtonMonitor::Attach(engine::Ref<GameObject> character) {
    CharacterMonitor::Attach(std::move(character));
    MoveRegistration(m_Token, Character().Get(), kit::events::OnCharacterAbilityActive, this,
                     &InputFullSpeedButtonMonitor::OnAbilityActive);
}

void InputFullSpeedButtonMonitor::OnDestroy() {
    DropRegistration(m_Token);
    CharacterMonitor::OnDestroy();
}

void InputFullSpeedButtonMonitor::OnAbilityActive(kit::Ability* ability, bool active) {
    // Releases the button once the full-speed ability ends, whatever ended it, so the press does
    // not outlast the run. The cast of a null ability gives null and is ignored.
    if (!active && dynamic_cast<kit::FullSpeed*>(ability)) SetRaw(m_FullSpeedButton, 0);
}

}  // namespace zk
