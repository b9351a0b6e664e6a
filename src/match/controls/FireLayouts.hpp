#pragma once
// The touch fire layouts and the movement stick of the match HUD, on the local player's client only.
//
// Each time the followed character is about to equip a weapon, MobileLayoutTypeHandler offers the weapon (its
// animator item id and use-default-touch-controller flag) to the monitors of the chosen layout (the stored
// "mobile_layout_type", BASIC 0 / ADVANCED 1, default ADVANCED); a monitor that takes it shows and drives its
// buttons, and when none does the fallback shows the normal aim-and-fire button. Buttons are pressed and
// released by code through their raw value; a button leaves the screen by moving to (3000, 3000, 3000) and
// comes back to its stored layout place (ControlLayout.hpp).
//
// RigMode keeps the control rig (the stored "rig_type", NORMAL 0 / PRO 1): created, it reads the stored rig
// (PRO when none is stored) and applies it, so the player's choice survives a new HUD. JoystickSnap is the
// run lock of the movement stick; InputTogglePatch the aim toggle; InputFullSpeedButtonMonitor lets go of the
// sprint button when the sprint ends. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "characters/weapons/AutoAttack.hpp"
#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/EventBus.hpp"
#include "engine/EventList.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/kit/hud/CharacterMonitor.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "framework/Controller.hpp"
#include "match/NetworkEventHandler.hpp"

namespace engine {
class Image;
class Text;
class TouchButton;
class TouchJoystick;
class TouchRegion;
namespace kit {
class Ability;
class Aim;
class CharacterLocomotion;
class Item;
class ItemAbility;
class Use;
}  // namespace kit
}  // namespace engine

namespace zk {

// The kit's aim ability (a function of the kit shares its name).
using AimAbilityType = class engine::kit::Aim;

class ControlPositionObject;
class MobileLayoutHandler;

enum class MobileLayoutType : std::int32_t { BASIC = 0, ADVANCED = 1 };

inline constexpr const char* kMobileLayoutTypeKey = "mobile_layout_type";
inline const engine::Vector3 kOffScreen{3000, 3000, 3000};

// A layout choice as a record (kept for designer data; no flow reads it).
struct MobileLayoutTypeSetting {
    MobileLayoutType m_Type = MobileLayoutType::ADVANCED;
};

// The stored layout type (ADVANCED when absent or not one of the two).
MobileLayoutType StoredMobileLayoutType();

// Relays a finger's press and release on its object to the scene's calls (the buttons' bindings).
class PointerRelay : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    engine::EventList<>& OnDown() { return m_Down; }
    engine::EventList<>& OnUp() { return m_Up; }
    void OnPointerDown(engine::PointerEventData& /*data*/) override { m_Down.Invoke(); }
    void OnPointerUp(engine::PointerEventData& /*data*/) override { m_Up.Invoke(); }

private:
    engine::EventList<> m_Down;
    engine::EventList<> m_Up;
};

class MobileLayoutTypeMonitor : public engine::kit::CharacterMonitor {
public:
    MobileLayoutType m_ActiveOnType = MobileLayoutType::ADVANCED;

    // Shows the monitor's buttons for a weapon; true when the monitor takes it.
    virtual bool Execute(int m_AnimatorId, bool m_UseDefaultTouchController) = 0;
    // Gives the buttons up.
    virtual void Deactivate() = 0;
};

class NormalAimAndFire : public MobileLayoutTypeMonitor {
public:
    engine::Ref<engine::GameObject> m_AimAndFireButton;
    engine::Ref<engine::GameObject> m_AimUnaimAndFireButton;
    engine::Ref<engine::GameObject> m_FireRepeteadlyButton;

    bool Execute(int m_AnimatorId, bool m_UseDefaultTouchController) override;
    void Deactivate() override;
};

class OnlyFire : public MobileLayoutTypeMonitor {
public:
    std::vector<engine::Ref<engine::GameObject>> m_EnabledObjects;
    std::vector<engine::Ref<engine::GameObject>> m_DisabledObjects;

    bool Execute(int m_AnimatorId, bool m_UseDefaultTouchController) override;
    void Deactivate() override;
};

// Hold to fire in pulses of 0.05 s pressed, 0.05 s released.
class FireRepeatedly : public MobileLayoutTypeMonitor {
public:
    static constexpr float kPulse = 0.05f;

    engine::Ref<MobileLayoutHandler> m_MobileLayoutHandler;
    engine::Ref<engine::GameObject> m_AimAndFireButton;
    engine::Ref<engine::GameObject> m_FireRepeatdlyButton;
    engine::Ref<ControlPositionObject> m_ControlPositionObjectAimAndFireButton;
    engine::Ref<engine::TouchButton> m_FireTouchButton;
    std::vector<std::int32_t> m_EnabledAnimatorsId;
    std::vector<std::int32_t> m_DisabledAnimatorsId;

    bool m_Using = false;
    std::int32_t m_LastAnimatorIdUsed = 0;
    bool m_LastUseTouchControlerUsed = false;

    bool Execute(int m_AnimatorId, bool m_UseDefaultTouchController) override;
    void Deactivate() override {}
    void OnAimButtonDown();
    void OnAimButtonUp();
    void Reset();

private:
    engine::Routine Fire();
    void PutAtLayoutPlace(engine::GameObject* button);

    engine::RoutineId m_Routine = 0;
};

// Hold to aim, release to fire once.
class FireOnUnaim : public MobileLayoutTypeMonitor {
public:
    engine::Ref<MobileLayoutHandler> m_MobileLayoutHandler;
    engine::Ref<engine::GameObject> m_AimAndFireButton;
    engine::Ref<engine::GameObject> m_AimUnaimAndFireButton;
    engine::Ref<engine::GameObject> m_FireButton;
    engine::Ref<engine::GameObject> m_CancelAimButton;
    engine::Ref<ControlPositionObject> m_ControlPositionObjectAimAndFireButton;
    engine::Ref<ControlPositionObject> m_ControlPositionObjectAimUnaimAndFireButton;
    engine::Ref<ControlPositionObject> m_ControlPositionObjectFireButton;
    engine::Ref<ControlPositionObject> m_ControlPositionObjectCancelAimButton;
    engine::Ref<engine::TouchButton> m_FireTouchButton;
    engine::Ref<engine::TouchButton> m_AimAndFireTouchButton;
    engine::Ref<engine::TouchButton> m_AimUnaimAndFireTouchButton;
    engine::Ref<engine::TouchButton> m_CancelAimTouchButton;
    std::vector<std::int32_t> m_EnabledAnimatorsId;
    std::vector<std::int32_t> m_DisabledAnimatorsId;

    bool m_Used = false;
    bool m_Resetted = false;
    bool m_Using = false;
    std::int32_t m_LastAnimatorIdUsed = 0;
    bool m_LastUseTouchControlerUsed = false;

    bool Execute(int m_AnimatorId, bool m_UseDefaultTouchController) override;
    void Deactivate() override {}
    void Attach(engine::Ref<engine::GameObject> character) override;
    void OnAimUnaimFireButtonDown();
    void OnAimUnaimFireButtonUp();
    void Unfire();
    void Unaim();
    void Reset();

protected:
    void OnDestroy() override;

private:
    void OnItemAbilityActive(engine::kit::ItemAbility* ability, bool active);
    engine::kit::CharacterLocomotion* Locomotion();
    engine::kit::Use* UseAbility();
    AimAbilityType* AimAbility();
    void StopAim();
    void FireOnce();
    void FireButtonBack();
    void Press(engine::Ref<engine::TouchButton>& button, float value);

    engine::EventToken m_ItemToken = 0;
};

class MobileLayoutTypeService;

class MobileLayoutTypeHandler : public engine::kit::CharacterMonitor {
public:
    engine::Ref<MobileLayoutTypeMonitor> m_NormalAdvancedType;
    std::vector<engine::Ref<MobileLayoutTypeMonitor>> m_Types;
    MobileLayoutType m_CurrentType = MobileLayoutType::ADVANCED;
    engine::Ref<engine::GameObject> m_CharacterManager;  // the followed character
    engine::Ref<engine::kit::Item> m_LastItemUsed;

    void Attach(engine::Ref<engine::GameObject> character) override;
    // Offers the item to the layout (the equip notice's steps).
    void Offer(engine::kit::Item& item);

protected:
    // Creation: the stored layout type.
    void Awake() override;
    // When enabled: the room's respawns and the settings' layout changes.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnAbilityWillEquipItem(engine::kit::Item* item, int slot);
    void OnLayoutChanged(MobileLayoutType type);
    void OnRespawnPlayer(const engine::rooms::RoomArray& payload);
    void Run(int animatorId, bool useDefault);

    engine::EventToken m_EquipToken = 0;
    engine::EventToken m_ChangedToken = 0;
};

// The layout choice of the settings screen.
class MobileLayoutTypeService : public Service {
public:
    static engine::Event<MobileLayoutType>& OnMobileLayoutTypeServiceChanged();

    engine::Ref<engine::GameObject> m_AdvancedTick;
    engine::Ref<engine::GameObject> m_BasicTick;
    engine::Ref<engine::Text> m_MobileLayoutTypeLabel;
    MobileLayoutType m_CurrentType = MobileLayoutType::ADVANCED;

    void SetBasic();
    void SetAdvanced();
    void Change(MobileLayoutType type);

protected:
    void Awake() override;
};

class RigMode : public engine::Behaviour {
public:
    RigType rigType = RigType::PRO;
    engine::Ref<engine::GameObject> aimAndFire;
    engine::Ref<engine::GameObject> fire;
    RigType _previousRigType = RigType::PRO;

    // The stored rig (PRO when none or not one of the two).
    static RigType StoredRig();

    void Init();
    void SetRig(RigType type);
    [[nodiscard]] RigType Rig() const { return rigType; }
    void Change();

protected:
    // Creation: the stored rig, applied.
    void Awake() override;
    // Each frame: a rig changed since the last frame is applied.
    void Update() override;

private:
    void Apply();
};

class JoystickSnap : public engine::kit::CharacterMonitor {
public:
    static constexpr float kLockFrom = 0.8f;

    engine::Ref<engine::TouchJoystick> m_TouchJoystick;
    engine::Ref<engine::TouchRegion> m_TouchRegion;
    engine::Ref<engine::GameObject> m_Lock;
    bool m_LockRun = false;
    bool m_RegionPointerUp = false;

    void Lock() { m_LockRun = true; }
    void Attach(engine::Ref<engine::GameObject> character) override;

protected:
    // Creation: listens to the stick and its region.
    void Awake() override;
    // Each frame: a locked stick without a finger runs full forward.
    void Update() override;
    void OnDestroy() override;

private:
    void OnValue(engine::Vector2 value);
    void OnRespawn();
    void ShowLock(bool shown);

    engine::EventToken m_RespawnToken = 0;
};

class InputTogglePatch : public engine::Behaviour {
public:
    engine::Ref<engine::TouchButton> m_AimButton;
    engine::Ref<engine::Image> m_Fill;
    engine::Ref<engine::Image> m_DefaultImage;
    engine::Ref<engine::Image> m_CancelImage;
    engine::Color m_DefaultColor{1, 1, 1, 1};
    engine::Color m_CancelColor{1, 0.3f, 0.3f, 1};
    bool m_Pressed = false;

    void OnButtonDown();
};

class InputFullSpeedButtonMonitor : public engine::kit::CharacterMonitor {
public:
    engine::Ref<engine::TouchButton> m_FullSpeedButton;

    void Attach(engine::Ref<engine::GameObject> character) override;

protected:
    void OnDestroy() override;

private:
    void OnAbilityActive(engine::kit::Ability* ability, bool active);

    engine::EventToken m_Token = 0;
};

}  // namespace zk
