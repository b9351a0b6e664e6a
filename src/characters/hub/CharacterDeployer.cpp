/*
 * Counts a bot down to its drop, or waits for the player's button, and then releases the character
 * from its carrier. Update does nothing until CanDeploy has set its flag and the hub has a record
 * owned here, so a bot's countdown starts only then and not at creation. Both paths end in Deploy,
 * which is public and tests none of those conditions itself.
 */
#include "characters/hub/CharacterDeployer.hpp"

#include <algorithm>
#include <random>

#include "characters/hub/CharacterManager.hpp"
#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "engine/kit/KitEvents.hpp"
#include "engine/kit/camera/CameraController.hpp"
#include "engine/kit/input/PlayerInput.hpp"
#include "match/world/deco/SceneControls.hpp"

namespace zk {

namespace {

float Draw(float low, float high) {
    // Shared by all draws and seeded once, so bots created together take successive values of one
    // sequence.
    static std::mt19937 rng{std::random_device{}()};
    // The distribution needs low <= high, so a range entered as 50, 10 is read as 10 to 50.
    if (high < low) std::swap(low, high);
    return std::uniform_real_distribution<float>(low, high)(rng);
}

}  // namespace

void CharacterDeployer::Awake() {
    m_CharacterManager = GetComponent<CharacterManager>();
    m_CameraToken = engine::kit::Listen(&GetGameObject(), engine::kit::events::OnCharacterAttachCamera,
                                        [this](engine::kit::CameraController* camera) { m_CameraController = camera; });
    m_BotTimeRemaining = Draw(m_BotTimeRemainingRange[0], m_BotTimeRemainingRange[1]);
}

void CharacterDeployer::OnDestroy() { engine::EventBus::Unregister(m_CameraToken); }

void CharacterDeployer::Update() {
    CharacterManager* hub = m_CharacterManager.Get();
    if (!m_CanDeploy || !hub || !hub->Character() || !hub->IsOwnedHere()) return;
    if (hub->IsBot()) {
        if (m_BotDeployed) return;
        m_BotTimeRemaining -= engine::Time::DeltaTime();
        if (m_BotTimeRemaining > 0) return;
        m_BotDeployed = true;
        Deploy();
        return;
    }
    if (hub->m_PlayerInput && hub->m_PlayerInput->GetButtonDown(m_DeployInputName)) Deploy();
}

void CharacterDeployer::Deploy() {
    GetTransform().SetParent(nullptr);
    CharacterManager* hub = m_CharacterManager.Get();
    if (hub && hub->m_Locomotion) hub->m_Locomotion->SetEnabled(true);
    // The camera trailed the carrier on its own; from now on its controller follows the character.
    if (hub && !hub->IsBot())
        if (engine::kit::CameraController* camera = m_CameraController.Get()) {
            if (auto* follow = camera->GetComponent<CameraFollowSpeed>()) follow->SetEnabled(false);
            camera->SetEnabled(true);
        }
    // Raised last, so listeners find the character already detached and a player's camera handed
    // over.
    engine::EventBus::Execute(&GetGameObject(), "OnCharacterDeployed", &GetGameObject());
}

}  // namespace zk
