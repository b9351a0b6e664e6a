#pragma once
// The match HUD's monitors in the map scene, and the character they follow.
//
//   zk::AddMatchHudMonitors(hud);          // AddHud: bars, damage feedback, abilities, status, respawn text
//   zk::AddWaitingPlayerCounter(canvas);   // the waiting map: players joined against the places, its clock
//   relay.Follow(&spectated);              // a spectator switch: every monitor shows that character at once
//
// HudCharacterRelay tells the monitors (as a camera tells kit monitors, "OnCameraAttachCharacter" on its own
// object) which character to show: the main camera controller's when the scene has one, else the local
// player's own character (the copy this client drives) from the match registries: attached when it joins them (a new or
// respawned character shows its values at once), again at the end of the frame of each of its respawns, and as none
// when it leaves them or is destroyed. Main thread only.
#include <string>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "framework/Core.hpp"

namespace zk {

class CharacterManager;

class HudCharacterRelay final : public Core {
public:
    // Whose character to follow (empty: the room client's own player).
    std::string m_UserId;

    // Every monitor of the relay attaches to the character (nullptr: none).
    void Follow(engine::GameObject* character);
    [[nodiscard]] engine::GameObject* Followed() const { return m_Character.Get(); }
    [[nodiscard]] std::string FollowedUserId() const;

protected:
    // Creation: listens to the match registries (or the main camera controller when there is one).
    void Awake() override;
    // Each frame: at the first, the character already registered (every monitor has woken by then); then a
    // followed character destroyed is followed as none.
    void Update() override;
    // After the frame's updates: a respawn of the followed character is told again (its values at once).
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnPlayerAddedToPool(CharacterManager* hub);
    void OnPlayerRemovedFromPool(CharacterManager* hub);
    void OnCameraAttachCharacter(engine::GameObject* character);
    void OnRespawn();
    void Tell(engine::GameObject* character);
    void LookUp();
    [[nodiscard]] bool IsFollowed(const CharacterManager* hub) const;

    engine::Ref<engine::GameObject> m_Character;
    engine::Ref<engine::GameObject> m_CameraObject;
    bool m_Following = false;
    bool m_LookedUp = false;
    bool m_RespawnPending = false;
    engine::EventToken m_RespawnToken = 0;
};

class MatchMakingPlayerCounterMonitor;

// Builds the HUD's monitors under the HUD canvas, with their relay under "Follow".
HudCharacterRelay& AddMatchHudMonitors(engine::GameObject& hud);
// The waiting map's count of the players who joined ("Players/Count") against the room's places ("Players/Max"),
// and its clock ("Clock/Time", shown while the room server counts the waiting map down).
MatchMakingPlayerCounterMonitor& AddWaitingPlayerCounter(engine::GameObject& canvas);

}  // namespace zk
