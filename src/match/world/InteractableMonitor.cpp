/*
 * Turns bus events into a pick-up prompt and drop notices on the HUD. Attach moves two listeners,
 * near and death, from the old character to the new one. Their handlers set m_Near and fill or
 * hide the info, while Update shows the other widgets on each frame that m_Near holds and Leave
 * hides them. The drop notices run apart from this: both write the one text and go through Notify,
 * so the text's own wording is saved before either overwrites it.
 */
#include "match/world/InteractableMonitor.hpp"

#include "characters/abilities/InteractableItem.hpp"
#include "characters/abilities/Interaction.hpp"
#include "engine/GameObject.hpp"
#include "engine/device/Platform.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/hud/CrosshairsMonitor.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/PlayClip.hpp"

namespace zk {

namespace {
void Show(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

void InteractableInfo::Initialize(const std::string& name, const std::string& description, engine::GameObject* target) {
    if (engine::Text* text = m_Name.Get()) text->SetText(name);
    if (engine::Text* text = m_Description.Get()) text->SetText(description);
    // The target is set before activation, so the first Update already has something to follow.
    m_Target = target;
    GetGameObject().SetActive(true);
}

void InteractableInfo::Hide() { GetGameObject().SetActive(false); }

void InteractableInfo::Update() {
    engine::GameObject* target = m_Target.Get();
    const engine::Camera* camera = engine::Camera::Main();
    const engine::RectTransform* canvas = m_CanvasRectTransform.Get();
    if (!target || !camera || !canvas) return;
    // The offset is added along the world axes, so the item's own rotation doesn't swing the info
    // around it. With the default {1, 1}, an item at (4, 0, 7) gives the point (5, 1, 7).
    const engine::Vector3 world = target->GetTransform().Position() + engine::Vector3{m_Offset.x, m_Offset.y, 0};
    const engine::Vector3 screen = camera->WorldToScreenPoint(world);
    engine::Vector2 local;
    // When the point can't be mapped onto the canvas, the info stays where it was last placed.
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvas, {screen.x, screen.y}, nullptr,
                                                                          local))
        return;
    GetTransform().SetLocalPosition({local.x, local.y, 0});
}

void InteractableMonitor::Awake() {
    CharacterMonitor::Awake();
    m_WarmUpToken = engine::EventBus::Register("OnWarmUpDrop", [this] { OnWarmUpDrop(); });
    m_DeployToken = engine::EventBus::Register("OnDeployDrop", [this] { OnDeployDrop(); });
}

// The callbacks capture this, so none may stay on the bus once the monitor is gone.
void InteractableMonitor::OnDestroy() {
    CharacterMonitor::OnDestroy();
    Unlisten();
    engine::EventBus::Unregister(m_WarmUpToken);
    engine::EventBus::Unregister(m_DeployToken);
    m_WarmUpToken = m_DeployToken = 0;
}

// Token 0 means not registered, and both are zeroed here, so a repeated call does nothing.
void InteractableMonitor::Unlisten() {
    if (m_NearToken != 0) engine::EventBus::Unregister(m_NearToken);
    if (m_DeathToken != 0) engine::EventBus::Unregister(m_DeathToken);
    m_NearToken = m_DeathToken = 0;
}

void InteractableMonitor::Attach(engine::Ref<engine::GameObject> character) {
    Unlisten();
    if (m_Near) Leave();
    CharacterMonitor::Attach(character);
    engine::GameObject* attached = Character().Get();
    // Cleared before the early return, so that without a character the fill can't go on following
    // the previous one.
    m_Locomotion = nullptr;
    if (!attached) return;
    m_Locomotion = attached->GetComponent<engine::kit::CharacterLocomotion>();
    // These two are registered on the character object, so another character's events don't reach
    // this monitor; the drop notices in Awake name no object.
    m_NearToken = engine::EventBus::Register(
        attached, kOnInteractableNear, [this](InteractableItem* item, bool near) { OnInteractableNear(item, near); });
    m_DeathToken = engine::EventBus::Register(attached, "OnCharacterDeath",
                                              [this](engine::GameObject* a, engine::GameObject* v) { OnDeath(a, v); });
}

void InteractableMonitor::OnInteractableNear(InteractableItem* item, bool near) {
    // A near event without an item counts as leaving, so the code below can use item freely.
    m_Near = near && item;
    if (!m_Near) return Leave();
    if (InteractableInfo* info = m_InteractableInfo.Get())
        info->Initialize(item->m_InteractableItemName, item->m_Description, &item->GetGameObject());
}

void InteractableMonitor::OnDeath(engine::GameObject* /*attacker*/, engine::GameObject* /*victim*/) {
    // Update reads this flag each frame and would bring the prompt back if only Leave ran.
    m_Near = false;
    Leave();
}

void InteractableMonitor::Leave() {
    Show(textToOpenBox.Get(), false);
    Show(pressToOpenKeyboard.Get(), false);
    if (engine::Image* slider = radialSlider.Get()) slider->GetGameObject().SetActive(false);
    if (engine::Image* fill = radialSliderFill.Get()) fill->GetGameObject().SetActive(false);
    if (engine::kit::CrosshairsMonitor* crosshairs = crossHairsMonitor.Get()) crosshairs->ShowCrosshairs(true, true);
    if (InteractableInfo* info = m_InteractableInfo.Get()) info->Hide();
}

void InteractableMonitor::Update() {
    if (!m_Near) return;
    engine::Image* fill = radialSliderFill.Get();
    Interaction* interaction = m_Locomotion ? m_Locomotion->GetAbility<Interaction>() : nullptr;
    // Set before the fill is activated below, so it appears with the current hold. Without the
    // ability the last amount stays.
    if (fill && interaction) fill->SetFillAmount(interaction->Progress());
    if (engine::Image* slider = radialSlider.Get()) slider->GetGameObject().SetActive(true);
    if (fill) fill->GetGameObject().SetActive(true);
    Show(textToOpenBox.Get(), true);
    if (engine::kit::CrosshairsMonitor* crosshairs = crossHairsMonitor.Get()) crosshairs->ShowCrosshairs(false, true);
    Show(pressToOpenKeyboard.Get(), !engine::Platform::IsMobilePlatform());
}

// Expects the caller to have written the text already. An invalid clip only skips the sound.
void InteractableMonitor::Notify(const engine::AudioClip& sound) {
    if (engine::Text* text = textToNotify.Get()) text->GetGameObject().SetActive(true);
    if (sound.IsValid()) PlayClip::PlayFX(sound, false);
    Invoke([this] { DisableDropText(); }, timeTextDropsAlive);
}

// Only the first call saves. If the deploy notice comes first, the original wording is stored
// before kDeployedText replaces it, and a later warm-up notice can restore it.
void InteractableMonitor::KeepWarmUpText() {
    if (m_WarmUpKept) return;
    if (const engine::Text* text = textToNotify.Get()) m_WarmUpText = text->GetText();
    m_WarmUpKept = true;
}

void InteractableMonitor::OnWarmUpDrop() {
    // The landing notice rewrites the text: the warning says its own again.
    KeepWarmUpText();
    if (engine::Text* text = textToNotify.Get()) text->SetText(m_WarmUpText);
    Notify(secondsLeftDropSound);
}

void InteractableMonitor::OnDeployDrop() {
    KeepWarmUpText();
    if (engine::Text* text = textToNotify.Get()) text->SetText(kDeployedText);
    Notify(landingDropSound);
}

void InteractableMonitor::DisableDropText() {
    if (engine::Text* text = textToNotify.Get()) text->GetGameObject().SetActive(false);
}

}  // namespace zk
