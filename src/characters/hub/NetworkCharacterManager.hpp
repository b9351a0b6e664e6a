#pragma once
// The character's network component: when the room service creates a character object on this client it decodes
// the room server's record, initialises the hub, places the character, registers it with the spawner and
// announces it with the global "OnPlayerEntered"(GameObject*, CharacterPtr). On each client the local player's
// own character is announced first, then every character set up before it; one set up later is announced when
// it arrives, once the local character is registered. Each character is announced at most once per scene.
// It gives the character the weapons the server hands out (PlayerEquipped). On the client that becomes master
// client it lets the bots it now drives play (not forced: a stopped bot stays stopped). Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "characters/records/Character.hpp"
#include "engine/Component.hpp"
#include "engine/EventBus.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomClient.hpp"

namespace engine {
namespace ai {
class BehaviorTree;
}
namespace kit {
class CharacterLocomotion;
class CharacterRespawner;
}  // namespace kit
}  // namespace engine

namespace zk {

class CharacterManager;

class NetworkCharacterManager : public engine::Behaviour, public engine::rooms::INetworkInstantiated {
public:
    // Scene name -> user ids already announced in it on this client.
    static inline std::map<std::string, std::vector<std::string>> m_Sended;
    // Scene name -> user id -> the hub of each character set up while that scene was active.
    static inline std::map<std::string, std::map<std::string, engine::Ref<CharacterManager>>> m_ScenedPlayers;

    // Designer-set (found on the object when left empty).
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::Ref<engine::ai::BehaviorTree> m_BehaviorTree;
    engine::Ref<engine::kit::CharacterLocomotion> m_Locomotion;
    engine::Ref<engine::kit::CharacterRespawner> m_Respawner;
    engine::Ref<engine::rooms::NetworkView> m_View;

    // Both registries empty (before a match).
    static void ClearRegistries() {
        m_Sended.clear();
        m_ScenedPlayers.clear();
    }

    // The room service created this object on this client. A record that does not decode is one error line and
    // the object is deactivated: that character is left out.
    void OnNetworkInstantiate(const engine::rooms::NetworkMessageInfo& info) override;

protected:
    // Creation, once: finds the parts left unset; listens to "OnPlayerLeaved", "OnLeftedRoom" and the room's
    // master-client switch (while the component lives).
    void Awake() override;
    // Enabled: hears the player-to-player PlayerEntered (50) from the room client.
    void OnEnable() override;
    void OnDisable() override;
    // Before the first frame: a copy this client does not drive keeps its tree and locomotion off.
    void Start() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    void Announce(const std::string& scene);
    void OnMasterClientSwitched(const engine::rooms::Player& master);
    void OnRoomEvent(std::uint8_t code, const engine::rooms::RoomValue& data, int sender);
    // PlayerEquipped (113), on every copy: the weapon the server gave this character.
    void OnPlayerEquipped(const engine::rooms::RoomArray& payload);
    [[nodiscard]] engine::rooms::RoomClient& Client() const;
    [[nodiscard]] bool OwnedHere() const;

    engine::EventToken m_LeavedToken = 0;
    engine::EventToken m_LeftRoomToken = 0;
    engine::EventToken m_RoomEventToken = 0;
};

}  // namespace zk
