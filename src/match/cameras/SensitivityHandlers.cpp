/*
 * Turns stored sensitivity values into look speeds, chosen by whether the player aims and with
 * which item. The shared base listens for the aim ability and the item about to be equipped and
 * calls one of three modes, which the touch rig and the touchpad each apply in their own way. The
 * touch rig works from copied values, while the touchpad reads its key at every mode change. The
 * settings service stores the slider values and then raises the change event, on which the touch
 * rig reloads.
 */
#include "match/cameras/SensitivityHandlers.hpp"

#include <algorithm>
#include <cmath>

#include "characters/SensitivityValuesManager.hpp"
#include "engine/Preferences.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/TouchControls.hpp"
#include "engine/kit/Ability.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/abilities/Aim.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "engine/kit/items/Item.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

namespace kit = engine::kit;

namespace {

// Clearing the list makes a second call harmless, which OnEnable and Attach rely on.
void UnregisterAll(std::vector<engine::EventToken>& tokens) {
    for (engine::EventToken token : tokens) engine::EventBus::Unregister(token);
    tokens.clear();
}

// Touch: v / 100, with 0 lifted to 0.01 where the mode must never freeze the camera.
float Linear(float v, bool neverZero) { return neverZero && v == 0.0f ? 0.01f : v / 100.0f; }
// Controller: the exponential curve, v kept above 0 where the mode must never freeze.
float Curve(float v, bool neverZero) { return std::pow(neverZero ? std::max(v, 0.0001f) : v, 1.5f) / 100.0f; }

}  // namespace

// ---- SensitivityHandler

void SensitivityHandler::OnItemAbilityActive(kit::ItemAbility* ability, bool active) {
    // Other item abilities, and a null one, fail the cast and leave the sensitivity alone.
    if (!dynamic_cast<kit::Aim*>(ability)) return;
    if (!active)
        OnNoScope();
    else if (m_IsSniper)
        OnSniperScope();
    else
        On2XNoScope();
}

void SensitivityHandler::OnWillEquipItem(kit::Item* item, int /*slot*/) {
    // Only remembered here; the speed changes when aiming next starts or stops. A null item counts
    // as no sniper.
    m_IsSniper = item && item->m_AnimatorItemID == kSniperAnimatorItemId;
}

// ---- TouchRigSensitivityHandler

void TouchRigSensitivityHandler::Awake() {
    engine::rooms::NetworkView* view = m_NetworkView.Get();
    // Without a view, or with another client's, the handler is not enabled here, so a remote
    // character does not set this client's look speed.
    if (!view || !view->IsMine()) return;
    m_HasController = kit::PlayerInput::IsControllerConnected(engine::Input::GetJoystickNames());
    SetEnabled(true);
}

void TouchRigSensitivityHandler::OnEnable() {
    // Dropping old tokens first keeps a repeated enable from handling each event twice.
    UnregisterAll(m_Tokens);
    m_Tokens.push_back(kit::Listen(&GetGameObject(), kit::events::OnInputControllerConnected,
                                   [this](bool connected) { OnControllerConnected(connected); }));
    if (engine::GameObject* character = m_Character.Get()) {
        m_Tokens.push_back(kit::Listen(character, kit::events::OnCharacterItemAbilityActive,
                                       [this](kit::ItemAbility* a, bool active) { OnItemAbilityActive(a, active); }));
        m_Tokens.push_back(kit::Listen(character, kit::events::OnAbilityWillEquipItem,
                                       [this](kit::Item* item, int slot) { OnWillEquipItem(item, slot); }));
    }
    // This event is global, while the ones above are bound to an object. The values are reloaded
    // before being applied, or the old speed would be set again.
    m_Tokens.push_back(engine::EventBus::Register(kSensitivityChangeEvent, [this] {
        ReloadStored();
        OnNoScope();
    }));
}

void TouchRigSensitivityHandler::OnDisable() { UnregisterAll(m_Tokens); }

void TouchRigSensitivityHandler::Start() {
    // Values already loaded in this process are used directly. Otherwise they come from
    // WriteDefaultsAndRead, so the members are filled before OnNoScope uses them.
    Take(SensitivityValuesManager::Loaded ? SensitivityValuesManager::Values()
                                          : SensitivityValuesManager::WriteDefaultsAndRead());
    OnNoScope();
}

void TouchRigSensitivityHandler::Take(const SensitivityValues& v) {
    m_SensitivityGlobal = v.m_Global;
    m_SensitivityNoScope = v.m_NoScope;
    m_SensitivityNoScopeY = v.m_NoScopeY;
    m_Sensitivity2xScope = v.m_2xScope;
    m_Sensitivity2xScopeY = v.m_2xScopeY;
    m_SensitivitySniperScope = v.m_SniperScope;
}

// Reads the stored values instead of the manager's loaded ones, then hands the same set to the
// manager so that both agree.
void TouchRigSensitivityHandler::ReloadStored() {
    const SensitivityValues v = SensitivityValuesManager::ReadStored();
    Take(v);
    SensitivityValuesManager::LoadValues(v);
}

void TouchRigSensitivityHandler::OnControllerConnected(bool connected) {
    // Set before OnNoScope, which picks the linear or the exponential scale by this flag.
    m_HasController = connected;
    ReloadStored();
    OnNoScope();
}

void TouchRigSensitivityHandler::Apply(float x, float y) {
    if (kit::PlayerInput* input = m_PlayerInput.Get()) input->SetLookSensitivity({x, y});
}

// The global value is scaled linearly for either device, and a 0 is not lifted.
void TouchRigSensitivityHandler::OnGlobalScope() { Apply(m_SensitivityGlobal / 100.0f, m_SensitivityGlobal / 100.0f); }

void TouchRigSensitivityHandler::OnNoScope() {
    // The two scales meet at 1, where both give 0.01, and part quickly above it: 25 gives 0.25 by
    // touch but 25^1.5 / 100 = 1.25 on a controller. A stored 0 still gives 0.01 by touch.
    if (m_HasController)
        Apply(Curve(m_SensitivityNoScope, true), Curve(m_SensitivityNoScopeY, true));
    else
        Apply(Linear(m_SensitivityNoScope, true), Linear(m_SensitivityNoScopeY, true));
}

void TouchRigSensitivityHandler::On2XNoScope() {
    if (m_HasController)
        Apply(Curve(m_Sensitivity2xScope, true), Curve(m_Sensitivity2xScopeY, true));
    else
        Apply(Linear(m_Sensitivity2xScope, true), Linear(m_Sensitivity2xScopeY, true));
}

void TouchRigSensitivityHandler::OnSniperScope() {
    // The sniper scope has one value for both axes, and zero is not lifted, so a stored 0 stops
    // the camera while scoped.
    const float v = m_HasController ? Curve(m_SensitivitySniperScope, false) : Linear(m_SensitivitySniperScope, false);
    Apply(v, v);
}

// ---- TouchpadSensitivityHandler

void TouchpadSensitivityHandler::Attach(engine::GameObject* character) {
    // Moving to another character first removes the listeners on the former one. Passing null
    // therefore only detaches.
    Detach();
    m_Character = character;
    if (!character) return;
    m_Tokens.push_back(kit::Listen(character, kit::events::OnCharacterItemAbilityActive,
                                   [this](kit::ItemAbility* a, bool active) { OnItemAbilityActive(a, active); }));
    m_Tokens.push_back(kit::Listen(character, kit::events::OnAbilityWillEquipItem,
                                   [this](kit::Item* item, int slot) { OnWillEquipItem(item, slot); }));
}

void TouchpadSensitivityHandler::Detach() { UnregisterAll(m_Tokens); }

void TouchpadSensitivityHandler::OnDisable() { Detach(); }

void TouchpadSensitivityHandler::Apply(const char* key) {
    float v = 0;
    // Read at each call, so a newly stored value takes effect at the next mode change without a
    // reload. Both axes get the same linear scale, even with a controller: 50 becomes 0.5.
    SensitivityValuesManager::ReadNumber(key, v);
    if (engine::TouchPadControl* pad = m_Touchpad.Get()) {
        pad->SetHorizontalSensitivity(v / 100.0f);
        pad->SetVerticalSensitivity(v / 100.0f);
    }
}

void TouchpadSensitivityHandler::OnNoScope() { Apply(SensitivityValuesManager::kNoScopeKey); }
void TouchpadSensitivityHandler::On2XNoScope() { Apply(SensitivityValuesManager::k2xScopeKey); }
void TouchpadSensitivityHandler::OnSniperScope() { Apply(SensitivityValuesManager::kSniperScopeKey); }

// ---- SensitivitySettingsService

namespace {
float SliderValue(const engine::Ref<engine::Slider>& slider, float fallback) {
    // A slider that is not assigned yields the default, so a dialog with fewer sliders still
    // stores a complete set.
    return slider ? slider->Value() : fallback;
}
void SetQuietly(const engine::Ref<engine::Slider>& slider, float value) {
    // No notification is sent: a slider wired to SetSettings would otherwise store a half-filled
    // dialog while the others still hold their old values.
    if (slider) slider->SetValueWithoutNotify(value);
}
bool ControllerConnected() { return kit::PlayerInput::IsControllerConnected(engine::Input::GetJoystickNames()); }
}  // namespace

void SensitivitySettingsService::Awake() {
    const SensitivityValues v = SensitivityValuesManager::WriteDefaultsAndRead();
    SensitivityValuesManager::Store(v);
    SetQuietly(m_SliderGlobalSensitivity, v.m_Global);
    SetQuietly(m_SliderNoScopeSensitivity, v.m_NoScope);
    SetQuietly(m_SliderNoScopeSensitivityY, v.m_NoScopeY);
    SetQuietly(m_Slider2XScopeSensitivity, v.m_2xScope);
    SetQuietly(m_Slider2XScopeSensitivityY, v.m_2xScopeY);
    SetQuietly(m_SliderSniperScopeSensitivity, v.m_SniperScope);
    // Reads the sliders back, so what is finally stored and announced is what they show. Without a
    // controller this also replaces both Y values with their X values.
    SetSettings();
}

void SensitivitySettingsService::OnEnable() {
    // Checked only when the dialog is enabled, so a controller plugged in while it is open does
    // not reveal the Y rows until the next opening.
    const bool controller = ControllerConnected();
    if (engine::GameObject* row = m_SliderNoScopeYContainer.Get()) row->SetActive(controller);
    if (engine::GameObject* row = m_Slider2XScopeYContainer.Get()) row->SetActive(controller);
}

void SensitivitySettingsService::SetSettings() {
    const SensitivityValues defaults;
    SensitivityValues v;
    v.m_Global = SliderValue(m_SliderGlobalSensitivity, defaults.m_Global);
    v.m_NoScope = SliderValue(m_SliderNoScopeSensitivity, defaults.m_NoScope);
    v.m_2xScope = SliderValue(m_Slider2XScopeSensitivity, defaults.m_2xScope);
    v.m_SniperScope = SliderValue(m_SliderSniperScopeSensitivity, defaults.m_SniperScope);
    if (ControllerConnected()) {
        v.m_NoScopeY = SliderValue(m_SliderNoScopeSensitivityY, defaults.m_NoScopeY);
        v.m_2xScopeY = SliderValue(m_Slider2XScopeSensitivityY, defaults.m_2xScopeY);
    } else {
        // By touch the vertical value follows the horizontal one, since its row is hidden: with 40
        // on the main slider and 70 left on the Y slider, 40 is stored for both.
        v.m_NoScopeY = v.m_NoScope;
        v.m_2xScopeY = v.m_2xScope;
    }
    // Storing has to precede the event, because the touch rig's listener answers by reading the
    // stored values back.
    SensitivityValuesManager::Store(v);
    engine::EventBus::Execute(SensitivityHandler::kSensitivityChangeEvent);
}

void SensitivitySettingsService::More(engine::Slider* slider) {
    // Uses the notifying setter, so the slider's listeners learn of the step as they would of a
    // drag.
    if (slider) slider->SetValue(slider->Value() + 1);
}

void SensitivitySettingsService::Less(engine::Slider* slider) {
    if (slider) slider->SetValue(slider->Value() - 1);
}

}  // namespace zk
