#include "match/world/InteractableMonitor.hpp"

#include "characters/abilities/InteractableItem.hpp"
#include "characters/abilities/Interaction.hpp"
#include "engine/GameObject.hpp"
#include "engine/device/Platform.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/hud/CrosshairsMonitor.hpp"
#include "engine/ui/Widgets.hpp"

namespace zk {

namespace {
void Show(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

void InteractableInfo::Initialize(const std::string& name, const std::string& description, engine::GameObject* target) {
    if (engine::Text* text = m_Name.Get()) text->SetText(name);
    if (engine::Text* text = m_Description.Get()) text->SetText(description);
    m_Target = target;
    GetGameObject().SetActive(true);
}

void InteractableInfo::Hide() { GetGameObject().SetActive(false); }

void InteractableMonitor::Awake() {
    CharacterMonitor::Awake();
    m_WarmUpToken = engine::EventBus::Register("OnWarmUpDrop", [this] { OnWarmUpDrop(); });
    m_DeployToken = engine::EventBus::Register("OnDeployDrop", [this] { OnDeployDrop(); });
}

void InteractableMonitor::OnDestroy() {
    CharacterMonitor::OnDestroy();
    Unlisten();
    engine::EventBus::Unregister(m_WarmUpToken);
    engine::EventBus::Unregister(m_DeployToken);
    m_WarmUpToken = m_DeployToken = 0;
}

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
    m_Locomotion = nullptr;
    if (!attached) return;
    m_Locomotion = attached->GetComponent<engine::kit::CharacterLocomotion>();
    m_NearToken = engine::EventBus::Register(
        attached, kOnInteractableNear, [this](InteractableItem* item, bool near) { OnInteractableNear(item, near); });
    m_DeathToken = engine::EventBus::Register(attached, "OnCharacterDeath",
                                              [this](engine::GameObject* a, engine::GameObject* v) { OnDeath(a, v); });
}

void InteractableMonitor::OnInteractableNear(InteractableItem* item, bool near) {
    m_Near = near && item;
    if (!m_Near) return Leave();
    if (InteractableInfo* info = m_InteractableInfo.Get())
        info->Initialize(item->m_InteractableItemName, item->m_Description, &item->GetGameObject());
}

void InteractableMonitor::OnDeath(engine::GameObject* /*attacker*/, engine::GameObject* /*victim*/) {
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
    if (fill && interaction) fill->SetFillAmount(interaction->Progress());
    if (engine::Image* slider = radialSlider.Get()) slider->GetGameObject().SetActive(true);
    if (fill) fill->GetGameObject().SetActive(true);
    Show(textToOpenBox.Get(), true);
    if (engine::kit::CrosshairsMonitor* crosshairs = crossHairsMonitor.Get()) crosshairs->ShowCrosshairs(false, true);
    Show(pressToOpenKeyboard.Get(), !engine::Platform::IsMobilePlatform());
}

void InteractableMonitor::Notify() {
    if (engine::Text* text = textToNotify.Get()) text->GetGameObject().SetActive(true);
    Invoke([this] { DisableDropText(); }, timeTextDropsAlive);
}

void InteractableMonitor::OnWarmUpDrop() { Notify(); }

void InteractableMonitor::OnDeployDrop() {
    Notify();
    if (engine::Text* text = textToNotify.Get()) text->SetText(kDeployedText);
}

void InteractableMonitor::DisableDropText() {
    if (engine::Text* text = textToNotify.Get()) text->GetGameObject().SetActive(false);
}

}  // namespace zk
