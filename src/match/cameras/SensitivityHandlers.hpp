#pragma once
// How fast a drag or a stick turns the local character's camera, by aiming mode: no scope, 2x scope (aiming
// with an ordinary weapon) and sniper scope (aiming with a weapon whose animator item id is 5).
//
// TouchRigSensitivityHandler, on every character, acts only on the client that owns it: it writes the look
// sensitivity of the character's PlayerInput from the stored values (SensitivityValuesManager), linearly on
// touch (v / 100; a no-scope or 2x value of 0 gives 0.01 so the camera never freezes) and through v^1.5 / 100
// with a game controller. Aim start: sniper or 2x; aim stop, a settings change, a controller change: no
// scope. A weapon equipped while aiming changes nothing until the next aim start.
//
// TouchpadSensitivityHandler writes the store's v / 100 into a touch pad's two axes instead ("_y" keys not
// used); Attach(character) hooks it to a character.
#include <vector>

#include "characters/SensitivityValuesManager.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "framework/Controller.hpp"

namespace engine {
class Slider;
class TouchPadControl;
namespace rooms {
class NetworkView;
}
namespace kit {
class PlayerInput;
class ItemAbility;
class Item;
}  // namespace kit
}  // namespace engine

namespace zk {

class SensitivityHandler : public Service {
public:
    static constexpr int kSniperAnimatorItemId = 5;
    static constexpr const char* kSensitivityChangeEvent = "OnSensitivityChange";

    virtual void OnGlobalScope() = 0;
    virtual void OnNoScope() = 0;
    virtual void On2XNoScope() = 0;
    virtual void OnSniperScope() = 0;

protected:
    // The aim ability starting or stopping, and the weapon about to be equipped: the mode switching both
    // handlers share.
    void OnItemAbilityActive(engine::kit::ItemAbility* ability, bool active);
    void OnWillEquipItem(engine::kit::Item* item, int slot);

    bool m_IsSniper = false;
};

class TouchRigSensitivityHandler final : public SensitivityHandler {
public:
    engine::Ref<engine::kit::PlayerInput> m_PlayerInput;
    engine::Ref<engine::GameObject> m_Character;
    engine::Ref<engine::rooms::NetworkView> m_NetworkView;
    float m_SensitivityGlobal = 0;
    float m_SensitivityNoScope = 0;
    float m_SensitivityNoScopeY = 0;
    float m_Sensitivity2xScope = 0;
    float m_Sensitivity2xScopeY = 0;
    float m_SensitivitySniperScope = 0;
    bool m_HasController = false;

    void OnGlobalScope() override;
    void OnNoScope() override;
    void On2XNoScope() override;
    void OnSniperScope() override;

    [[nodiscard]] bool IsSniper() const { return m_IsSniper; }

protected:
    // Once, when the character first becomes active: on the owning client it enables itself and takes the
    // controller state; elsewhere it stays as the template left it (disabled).
    void Awake() override;
    // While enabled: listens to the controller, aim, equip and settings events.
    void OnEnable() override;
    void OnDisable() override;
    // Before its first frame: the six values from the holder, or from the store (writing the defaults of
    // missing keys); then no scope.
    void Start() override;

private:
    void Apply(float x, float y);
    void Take(const SensitivityValues& values);
    void ReloadStored();
    void OnControllerConnected(bool connected);

    std::vector<engine::EventToken> m_Tokens;
};

class TouchpadSensitivityHandler final : public SensitivityHandler {
public:
    engine::Ref<engine::TouchPadControl> m_Touchpad;
    engine::Ref<engine::GameObject> m_Camera;
    engine::Ref<engine::GameObject> m_Character;

    // Follows the character's aim and equip events from now on (a previous character is let go).
    void Attach(engine::GameObject* character);

    void OnGlobalScope() override {}
    void OnNoScope() override;
    void On2XNoScope() override;
    void OnSniperScope() override;

protected:
    // When disabled: lets go of the character.
    void OnDisable() override;

private:
    void Apply(const char* key);
    void Detach();

    std::vector<engine::EventToken> m_Tokens;
};

// The settings screen of the six values: one slider each, the two vertical ones shown only with a game
// controller (without one the vertical keys take the horizontal sliders' values).
class SensitivitySettingsService final : public Service {
public:
    engine::Ref<engine::Slider> m_SliderGlobalSensitivity;
    engine::Ref<engine::Slider> m_SliderNoScopeSensitivity;
    engine::Ref<engine::Slider> m_SliderNoScopeSensitivityY;
    engine::Ref<engine::Slider> m_Slider2XScopeSensitivity;
    engine::Ref<engine::Slider> m_Slider2XScopeSensitivityY;
    engine::Ref<engine::Slider> m_SliderSniperScopeSensitivity;
    engine::Ref<engine::GameObject> m_SliderNoScopeYContainer;
    engine::Ref<engine::GameObject> m_Slider2XScopeYContainer;

    // Stores the six values from the sliders, then raises "OnSensitivityChange".
    void SetSettings();
    void More(engine::Slider* slider);
    void Less(engine::Slider* slider);

protected:
    // Creation: every key read (or its default), all six written back, the sliders set quietly, SetSettings.
    void Awake() override;
    // Each enable: the vertical rows follow the controller rule.
    void OnEnable() override;
};

}  // namespace zk
