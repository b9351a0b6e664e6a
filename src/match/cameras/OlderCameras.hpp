#pragma once
// The older spectator switch driven from the match UI (SwitchObserveCamera, its static trigger and the UI
// control TriggerSwitchCamera), the observer cameras it chooses from (CameraObserver), objects shown while
// spectating (EnableOnObserving, following InGameSettingsManager::m_Observing), the showcase camera that orbits
// or follows a target outside matches (ShowCameraController), and the look source recovery of the match
// character (LookSourceNullHandler: restart and a diagnostic event). Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace engine {
class Camera;
}

namespace zk {

class SwitchObserveCamera final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_CurrentCamera;
    engine::Ref<engine::Camera> main_Camera;
    engine::Ref<engine::GameObject> myCharacter;
    // What TriggerSwitchCamera runs: the last created switch's SwitchCamera.
    static inline std::function<void()> trigger;

    void SwitchCamera();
    void RestoreCamera();
    static void SetTrigger(std::function<void()> action) { trigger = std::move(action); }
    static void TriggerSwitchCamera();
    // The objects tagged "ObserverCamera" of the local player's team side whose character may be watched.
    static std::vector<engine::GameObject*> GetObserverCameras();

protected:
    void Awake() override;
    void OnDestroy() override;
};

class TriggerSwitchCamera final : public engine::Behaviour {
public:
    void TriggerCamera() { SwitchObserveCamera::TriggerSwitchCamera(); }
};

class CameraObserver final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> character;
    bool isBot = false;

    [[nodiscard]] bool IsEnabled() const;
    [[nodiscard]] bool IsTeam(const std::string& team) const;
};

class EnableOnObserving final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> toEnable;

protected:
    void Awake() override;
    void Update() override;
};

class ShowCameraController final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> target;
    bool m_RotateAround = true;
    engine::Vector3 m_Offset;
    float m_Speed = 15;

protected:
    // Every frame after the others: orbit the target, or move toward target + offset.
    void LateUpdate() override;
};

class LookSourceNullHandler final : public engine::Behaviour {
public:
    static constexpr const char* kLookSourceNullEvent = "look_source_became_null";
    static constexpr const char* kLocomotionNullEvent = "character_locomotion_becamenull";

    engine::Ref<engine::GameObject> m_WatchedObject;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnLocalSourceNull();
    void OnLocomotionNull();

    std::vector<engine::EventToken> m_Tokens;
};

}  // namespace zk
