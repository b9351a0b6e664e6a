// The character hub's switches for this test area while the hub's own code is not in the build: the least
// of what its header promises, so the spawner's calls can be watched on kit characters. Drops out by itself
// once src/characters/hub/CharacterManager.cpp exists.
#if !__has_include("characters/hub/CharacterManager.cpp")
#include "characters/hub/CharacterManager.hpp"
#include "engine/ai/BehaviorTree.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/abilities/Jump.hpp"
#include "engine/kit/abilities/Use.hpp"
#include "engine/kit/health/CharacterRespawner.hpp"

namespace zk {

namespace {
void Drive(engine::GameObject& object, engine::Vector3 acceleration, bool abilities) {
    auto* locomotion = object.GetComponent<engine::kit::CharacterLocomotion>();
    if (!locomotion) return;
    locomotion->SetMotorAcceleration(acceleration);
    if (auto* jump = locomotion->GetAbility<engine::kit::Jump>()) jump->SetEnabled(abilities);
    if (auto* use = locomotion->GetAbility<engine::kit::Use>()) use->SetEnabled(abilities);
}
}  // namespace

void CharacterManager::Play(bool force) {
    if (m_Stopped && !force) return;
    const float speed = m_Character ? m_Character->Speed() : 0;
    Drive(GetGameObject(), {speed, 0, speed}, true);
}

void CharacterManager::Stop() {
    Drive(GetGameObject(), {}, false);
    m_Stopped = true;
}

void CharacterManager::Revive() { m_Dead = false; }

void CharacterManager::Respawn(engine::Vector3 position, engine::Quaternion rotation) {
    Play(false);
    if (auto* respawner = GetGameObject().GetComponent<engine::kit::CharacterRespawner>())
        respawner->Respawn(position, rotation);
    m_Dead = false;
}

void CharacterManager::CanDeploy() {}

void BotCharacterManager::StartBehavior() {
    if (auto* tree = GetGameObject().GetComponent<engine::ai::BehaviorTree>()) tree->SetRestartWhenEnabled(true);
}

void BotCharacterManager::DisableBehavior() {
    if (auto* tree = GetGameObject().GetComponent<engine::ai::BehaviorTree>()) tree->SetEnabled(false);
}

}  // namespace zk
#endif
