/*
 * Moves sensitivity values between the sliders, the stored settings and the local player's input.
 * The sliders hold ten times the setting, so a slider at 15 means 1.5. Apply and ApplyWithoutPause
 * send the sliders to both the store and the player, SetSettings feeds the player from the store,
 * and ToggleBar loads a preset into the sliders first. The player's input receives just the normal
 * values here; the aim values are only kept and stored.
 */
#include "match/cameras/InGameSettingsManager.hpp"

#include "engine/kit/input/PlayerInput.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "framework/GameDataManager.hpp"
#include "lobby/settings/SettingsManager.hpp"

namespace zk {

namespace {
// A missing slider reads as 0, which the callers store and apply like any other value.
float Value(const engine::Ref<engine::Slider>& slider) { return slider ? slider->Value() : 0.0f; }
}  // namespace

engine::GameObject* InGameSettingsManager::MyPlayer() {
    for (engine::GameObject* player : engine::GameObject::FindGameObjectsWithTag("Player")) {
        auto* view = player->GetComponent<engine::rooms::NetworkView>();
        // Other players carry the same tag; ownership of the network view tells the local one
        // apart.
        if (view && view->IsMine()) return player;
    }
    return nullptr;
}

void InGameSettingsManager::FindPlayer() {
    // Searches again on each call while no player is held, so one that spawns later is still
    // picked up.
    if (!m_MyPlayer) m_MyPlayer = MyPlayer();
}

void InGameSettingsManager::ApplyToPlayer(float n, float nm) {
    engine::GameObject* player = m_MyPlayer.Get();
    auto* input = player ? player->GetComponent<engine::kit::PlayerInput>() : nullptr;
    // With no player or no input component only this step is skipped; the callers still store the
    // sliders.
    if (!input) return;
    input->SetLookSensitivity({n, n});
    input->SetLookSensitivityMultiplier(nm);
}

void InGameSettingsManager::StoreSliders() {
    const float n = Value(m_SliderNormalSensitivity), a = Value(m_SliderAimSensitivity);
    const float nm = Value(m_SliderSensitivitym_NormalMultiplier), am = Value(m_SliderSensitivityAimMultiplier);
    // One slider drives both axes, so the two components are equal.
    m_NormalSettings = {n / 10, n / 10};
    m_AimSettings = {a / 10, a / 10};
    m_NormalMultiplier = nm / 10;
    m_AimMultiplier = am / 10;
    SettingsManager::SetNormalSensitivity(n / 10);
    SettingsManager::SetNormalMultiplier(nm / 10);
    SettingsManager::SetAimSensitivity(a / 10);
    SettingsManager::SetAimMultiplier(am / 10);
}

void InGameSettingsManager::Apply(bool paused) {
    FindPlayer();
    StoreSliders();
    GameDataManager::paused = paused;
    ApplyToPlayer(Value(m_SliderNormalSensitivity) / 10, Value(m_SliderSensitivitym_NormalMultiplier) / 10);
}

void InGameSettingsManager::ApplyWithoutPause() {
    FindPlayer();
    ApplyToPlayer(Value(m_SliderNormalSensitivity) / 10, Value(m_SliderSensitivitym_NormalMultiplier) / 10);
    StoreSliders();
}

void InGameSettingsManager::SetSettings() {
    FindPlayer();
    // Stored values were already divided by 10 in StoreSliders, so they go to the player as they
    // are.
    ApplyToPlayer(SettingsManager::GetNormalSensitivity(1), SettingsManager::GetNormalMultiplier(1));
}

void InGameSettingsManager::ConfirmExit() {
    if (engine::GameObject* dialog = m_ExitGameDialog.Get()) dialog->SetActive(true);
    GetGameObject().SetActive(false);
}

// A preset is in slider units, not settings. The values are then read back from the sliders, so
// one standing at 20 gives the player 2.
void InGameSettingsManager::SetCustomSettings(const PreSensitivityConfig& config) {
    if (auto* s = m_SliderNormalSensitivity.Get()) s->SetValue(config.normalSensitivity);
    if (auto* s = m_SliderAimSensitivity.Get()) s->SetValue(config.aimSensitivity);
    if (auto* s = m_SliderSensitivitym_NormalMultiplier.Get()) s->SetValue(config.normalMultiplier);
    if (auto* s = m_SliderSensitivityAimMultiplier.Get()) s->SetValue(config.aimMultiplier);
    ApplyWithoutPause();
}

void ToggleBar::Select(int index) {
    // Visits every button, not just the chosen one, so that the earlier choice gets its unselected
    // sprite back. The match is on the button's own index field, not its place in the list.
    for (const engine::Ref<ToggleBarButton>& ref : toggles) {
        ToggleBarButton* toggle = ref.Get();
        if (!toggle) continue;
        const bool chosen = toggle->index == index;
        if (engine::Image* image = toggle->image.Get()) image->SetSpriteId(chosen ? selectedToggle : unSelectedToggle);
        if (chosen)
            if (InGameSettingsManager* manager = inGameSettingsManager.Get())
                manager->SetCustomSettings(toggle->config);
    }
}

}  // namespace zk
