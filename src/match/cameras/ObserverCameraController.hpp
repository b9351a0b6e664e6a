#pragma once
// The spectator camera, on the main camera object beside the kit's camera controller and its handler.
//
// It learns the characters from the global "OnPlayerEntered": the local player's own (its view is this
// client's and it is no bot) is remembered, every other one joins m_AllTargets, and those of the local
// player's team announced after it also join m_PossibleTargets. When the local player dies the kit's camera
// is switched off and the killer remembered; once the death animation ends the camera takes a target: a team
// mate (m_OnlyTeam), else the killer while its object is active, else the characters in announcement order.
// The switch action moves to the next one, wrapping at the end. Each target taken is announced with
// "OnSwitchCameraTarget"(target) on the local character. Each frame while spectating, the camera sits
// m_CameraDistance behind the target, looks at it, and is then raised by m_CameraHeight. The respawn gives
// the camera back to the kit.
//
// The target index is brought into the range of the list it indexes before every read, so a list that is
// empty or shorter than the index (a team-only spectator without team mates, a target list that changed)
// never reads past its end. A target that no longer exists ends the choice without a change or an event;
// without a killer no target is taken at all.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "characters/records/Character.hpp"
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"

namespace engine {
class InputPlayer;
class Text;
namespace rooms {
class RoomClient;
}
namespace kit {
class CameraController;
class CameraControllerHandler;
}  // namespace kit
}  // namespace engine

namespace zk {

class CharacterManager;

class ObserverCameraController : public engine::Behaviour {
public:
    static constexpr const char* kSwitchCameraTargetEvent = "OnSwitchCameraTarget";

    // --- Designer-set.
    std::string m_SwitchTargetInputName = "Switch Camera Target";
    float m_CameraDistance = 3.5f;
    float m_CameraHeight = 2.25f;
    engine::Ref<engine::kit::CameraController> m_CameraController;
    engine::Ref<engine::kit::CameraControllerHandler> m_CameraControllerHandler;
    bool m_Fly = false;
    bool m_OnlyTeam = false;
    engine::Ref<engine::GameObject> m_LookObserverAt;
    // The room client whose characters this camera watches; none: that of the first local player announced.
    engine::rooms::RoomClient* m_Client = nullptr;
    // Shown while a target is followed: "Spectating <nickname>" (optional).
    engine::Ref<engine::Text> m_TargetLabel;

    // --- State.
    engine::Ref<engine::GameObject> m_Target;  // its transform is followed
    std::vector<engine::Ref<engine::GameObject>> m_PossibleTargets;
    std::vector<engine::Ref<engine::GameObject>> m_AllTargets;
    engine::Ref<engine::GameObject> m_Player;
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::Ref<engine::GameObject> m_AttackerTarget;
    engine::InputPlayer* m_InputPlayer = nullptr;
    std::int32_t m_CurrentTargetIndex = 0;
    bool m_Actived = false;

    void SwitchTarget();

protected:
    // Creation, once: takes input player 0 and listens to the announcements.
    void Awake() override;
    // Destruction: stops listening, to the local character's events too.
    void OnDestroy() override;
    // Every frame after the updates (the targets have moved): the switch action, then the camera placed.
    void LateUpdate() override;

private:
    void OnPlayerEntered(engine::GameObject* object, const CharacterPtr& record);
    void OnCharacterDeath(engine::GameObject* attacker, engine::GameObject* victim);
    void OnDeathAnimationEnd();
    void OnRespawn();
    // Chooses and announces the target as the death-animation end and the switch do.
    void ChooseTarget();
    // list[m_CurrentTargetIndex] with the index first brought into the list's range; none for an empty list.
    engine::GameObject* At(const std::vector<engine::Ref<engine::GameObject>>& list);
    void SetKitCamera(bool enabled);
    [[nodiscard]] bool SwitchPressed() const;

    void ShowLabel(engine::GameObject* target);

    std::vector<engine::EventToken> m_PlayerTokens;
    std::string m_SwitchActionName;  // the name as the action map holds it
};

// Gives the kit's camera controller (on its object) the local player's character when it is announced, and
// turns the camera on. The same client rule as the spectator's.
class LocalCameraFollow final : public engine::Behaviour {
public:
    engine::Ref<engine::kit::CameraController> m_CameraController;
    engine::rooms::RoomClient* m_Client = nullptr;

protected:
    // Creation, once: listens to the announcements.
    void Awake() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    void OnPlayerEntered(engine::GameObject* object, const CharacterPtr& record);
};

}  // namespace zk
