#pragma once
// Camera states tied to the abilities of the character the camera follows, on the main camera object beside
// the kit's camera controller: a look offset while dashing, a field of view eased from 60 to 80 while running
// at full speed (and back after), and speed lines during full speed, a dash or a high fall. And the kit state
// "MobileAimAssist", switched on at every attach.
//
// A state learns its character from the camera's "OnCameraAttachCharacter" (the first one is kept), follows
// its "OnCharacterAbilityActive", runs CameraUpdate each frame while its ability runs and OnEnd once when it
// stops. Main thread only.
#include <string>

#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace engine {
class Animator;
namespace kit {
class Ability;
class CameraController;
class CharacterLocomotion;
}  // namespace kit
}  // namespace engine

namespace zk {

class CameraState : public engine::Behaviour {
public:
    int m_AnimationIndex = 0;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::GameObject> m_Character;
    engine::Ref<engine::kit::CharacterLocomotion> m_CharacterLocomotion;
    bool m_Actived = false;

    virtual void OnAttachCharacter(engine::GameObject* character);
    [[nodiscard]] virtual bool IsAbility(engine::kit::Ability* ability) const = 0;
    virtual void CameraUpdate() = 0;
    virtual void OnEnd() = 0;

protected:
    // Before the first frame: listens to the camera's attach notice and takes the camera's animator.
    void Start() override;
    // Destruction: stops listening.
    void OnDestroy() override;
    // Every frame: CameraUpdate while the ability runs.
    void Update() override;

private:
    void OnAbilityActive(engine::kit::Ability* ability, bool active);

    engine::EventToken m_AttachToken = 0;
    engine::EventToken m_AbilityToken = 0;
};

class DashCameraState final : public CameraState {
public:
    engine::Vector3 m_LookOffset{0.6f, 0.2f, -3.5f};
    std::string m_DashCameraStateName = "DashCamera";
    engine::Ref<engine::kit::CameraController> m_CameraController;
    engine::Vector3 m_InitialLookOffset;
    bool m_LookOffsetSetted = false;

    [[nodiscard]] bool IsAbility(engine::kit::Ability* ability) const override;
    void CameraUpdate() override;
    void OnEnd() override;

protected:
    // Before the first frame: the base step, then the view's look offset as the one to return to.
    void Start() override;
};

class FullSpeedCameraState final : public CameraState {
public:
    engine::Ref<engine::kit::CameraController> m_CameraController;
    float m_StartValue = 60;
    float m_EndValue = 80;
    float m_InterpolatedValue = 60;
    float m_TimeToInterpolate = 0.5f;
    float m_CurrentTime = 0;
    bool m_Ended = false;

    [[nodiscard]] bool IsAbility(engine::kit::Ability* ability) const override;
    void CameraUpdate() override;
    void OnEnd() override;

protected:
    // Creation: listens to the camera controller's zoom notice.
    void Awake() override;
    void OnDestroy() override;
    // Every frame: the ease in while running, else the ease back after it ended.
    void Update() override;

private:
    void OnZoom(bool zooming);
    void SetFieldOfView(float degrees);

    engine::EventToken m_ZoomToken = 0;
};

class SpeedLinesCameraState final : public CameraState {
public:
    engine::Ref<engine::kit::CameraController> m_CameraController;
    engine::Ref<engine::GameObject> m_SpeedLines;

    [[nodiscard]] bool IsAbility(engine::kit::Ability* ability) const override;
    void CameraUpdate() override {}
    void OnEnd() override;

protected:
    void Update() override;
};

class EnableAimAssistOnMobile final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_camera;
    bool m_ForcedOnAndroid = true;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::EventToken m_Token = 0;
};

}  // namespace zk
