#pragma once
// The match HUD's on-screen controls, built in one call by the map scenes. Two canvases, which the networked
// game shows and hides with the HUD:
//   Controls         the movement canvas: Move (stick, run lock mark RunLock), MoveArea (the stick's touch
//                    region), Jump, Crouch, FullSpeed, Dash, Respawn
//   WeaponControls   the weapons canvas: Look (the touch look area, tagged "MobileTouchPad"), AimAndFire,
//                    AimUnaimAndFire, FireRepeatedly, Fire, CancelAim, Aim (the aim toggle), Reload, Switch,
//                    Interact, Ultimate, WeaponUltimate, Rig (flips the control rig), and the object Layout that
//                    holds the layout store and the fire-layout monitors
// Every button is a touch control of the action map with an image (a finger's target) and a label, placed
// from the stored control layout. The monitors follow the camera's character and, until a camera follows one,
// the local player's own character as it enters the match. Main thread only.
#include "characters/records/Character.hpp"
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"

namespace engine {
class Canvas;
class CanvasGroup;
class GameObject;
class Scene;
}  // namespace engine

namespace zk {

class MobileLayoutHandler;
class MobileLayoutTypeHandler;
class RigMode;

struct MatchControls {
    engine::Canvas* movement = nullptr;
    engine::CanvasGroup* movementGroup = nullptr;
    engine::Canvas* weapons = nullptr;
    engine::CanvasGroup* weaponsGroup = nullptr;
    MobileLayoutHandler* layout = nullptr;
    MobileLayoutTypeHandler* fireLayout = nullptr;
    RigMode* rig = nullptr;
};

// Attaches the controls' monitors to the local player's own character when it enters ("OnPlayerEntered"),
// and offers the layout the weapon it already holds.
class LocalControlsBinder : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_Controls;  // the monitors are on it and below it
    engine::Ref<MobileLayoutTypeHandler> m_FireLayout;

    // Attaches every monitor to the character.
    void Bind(engine::GameObject& character);

protected:
    // When enabled: listens to the characters entering.
    void OnEnable() override;
    void OnDisable() override;
    // Each frame until bound: the local player's character that entered before these controls.
    void Update() override;

private:
    engine::Ref<engine::GameObject> m_Bound;
    void OnPlayerEntered(engine::GameObject* object, const CharacterPtr& character);

    engine::EventToken m_Token = 0;
};

// Builds both canvases in the scene.
MatchControls AddMatchControls(engine::Scene& scene);

// The settings page of the touch controls, built under `panel` (an object on a canvas):
//   Basic, Advanced (buttons), BasicTick, AdvancedTick, Label   the fire layout choice (MobileLayoutTypeService)
//   Crosshair/Colour0 .. Colour3 (toggles)                     the crosshair colour (black, white, red, green)
//   Editor/<control id> (images)                               the layout editor: drag a control, touch it to
//                                                              select it, Editor/Size resizes the selection
//   Editor/Reset (button)                                      every control back to its default place
void AddTouchControlsSettings(engine::GameObject& panel);

}  // namespace zk
