#pragma once
// Release from an airborne start: once the match flow allows it (CharacterManager::CanDeploy), a bot drops by
// itself after a time drawn between the two range values, once; the local player drops at each press of the
// "Deploy" action. Deploying detaches the character from its carrier, turns its locomotion on, hands a
// player's camera back to its controller (the camera's CameraFollowSpeed, which trailed the carrier, stops) and raises "OnCharacterDeployed"(object) on the deployer's object.
// Only the copy that drives the character deploys (the carrier holds only those). Main thread only.
#include <array>
#include <string>

#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"

namespace engine::kit {
class CameraController;
}

namespace zk {

class CharacterManager;

class CharacterDeployer : public engine::Behaviour {
public:
    // Designer-set.
    std::string m_DeployInputName = "Deploy";
    std::array<float, 2> m_BotTimeRemainingRange{10, 50};

    void CanDeploy() { m_CanDeploy = true; }
    [[nodiscard]] bool CanDeployNow() const { return m_CanDeploy; }
    [[nodiscard]] bool BotDeployed() const { return m_BotDeployed; }
    [[nodiscard]] float BotTimeRemaining() const { return m_BotTimeRemaining; }
    void Deploy();

protected:
    // Creation, once: keeps the camera controller that attaches; draws the bot's time.
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::Ref<engine::kit::CameraController> m_CameraController;
    engine::EventToken m_CameraToken = 0;
    float m_BotTimeRemaining = 0;
    bool m_BotDeployed = false;
    bool m_CanDeploy = false;
};

}  // namespace zk
