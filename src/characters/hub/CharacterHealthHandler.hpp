#pragma once
// What the room server decides about a character, applied on each client's copy of it:
//   NetworkCharacterDamageHandler  PlayerDamaged (101): the victim takes the damage; the attacker hears
//                                  "OnEnemyDamaged". Active on the owner's copy of a player and on every copy
//                                  of a bot; a bot's damage is applied only on the master client's copy.
//   NetworkCharacterHealthHandler  applies server damage and mirrors it to the other clients' copies
//                                  ("OnCharacterDamageRPC"); PlayerHealed (110) on the copy that drives the
//                                  character, mirrored with "OnCharacterHealRPC".
//   CharacterHealthHandler         the record's damage and death, and the colliders off at death and on again
//                                  at the server's RespawnPlayer (111).
//   NetworkCharacterDiedHandler    PlayerDied (102): the death of the victim; counts the local player's kills.
// The server's damage and heal events reach every client, but only the copy that drives the character (the
// player's own client, the master client for a bot) applies them; the others take its mirrored call, which
// counts only from that client. So each copy takes each damage and heal once. An attacker or victim is the
// character registered under its hashed id with the spawner, else the object registered for its team (a base,
// the storm). Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/NetworkView.hpp"
#include "engine/rooms/RoomValue.hpp"

namespace engine {
class Collider;
}

namespace zk {

class CharacterManager;

// The object of a hashed user id: its character, else the team's registered object; nullptr when neither.
engine::GameObject* ResolveDamageObject(std::int32_t hashedUserId, std::int32_t team);

class CharacterHealthHandler : public engine::Behaviour {
public:
    // Designer-set: the character's colliders (off while it is dead).
    std::vector<engine::Ref<engine::Collider>> m_Colliders;

    // The record takes the damage and the server's texts; "OnCharacterDamage"(amount, attacker, victim).
    void Damage(float amount, engine::GameObject* attacker, engine::GameObject* victim,
                const std::string& formattedHealth, const std::string& formattedShield);
    // The hub's death, the colliders off, "OnCharacterDeath"(attacker, victim).
    void Death(engine::GameObject* attacker, engine::GameObject* victim);
    [[nodiscard]] bool IsAlive() const;

protected:
    // Creation, once: finds the hub; listens to RespawnPlayer for the life of the component.
    void Awake() override;
    void OnDestroy() override;

private:
    void OnRespawnPlayer(const engine::rooms::RoomArray& payload);
    void SetColliders(bool enabled);
    engine::Ref<CharacterManager> m_CharacterManager;
};

class NetworkCharacterHealthHandler : public engine::Behaviour {
public:
    // The attacker view id of a mirrored damage whose attacker has no view (a player who left, the storm).
    static constexpr std::int32_t kNoAttackerView = -1;

    // Applies the server's damage here and, for a player, on the other clients' copies (with empty texts).
    void Damage(float amount, engine::GameObject* attacker, engine::GameObject* victim,
                const std::string& formattedHealth, const std::string& formattedShield);

protected:
    // Creation, once: the remote call receiver and PlayerHealed, for the life of the component.
    void Awake() override;
    void OnDestroy() override;

private:
    void OnPlayerHealed(const engine::rooms::RoomArray& payload);
    void OnCharacterDamageRPC(const engine::rooms::RoomArray& args, const engine::rooms::NetworkMessageInfo& info);
    void OnCharacterHealRPC(const engine::rooms::RoomArray& args, const engine::rooms::NetworkMessageInfo& info);
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::Ref<CharacterHealthHandler> m_Health;
};

class NetworkCharacterDamageHandler : public engine::Behaviour {
protected:
    // Creation, once: finds its parts.
    void Awake() override;
    // Enabled: hears PlayerDamaged.
    void OnEnable() override;
    void OnDisable() override;
    // Before the first frame: a player's copy on another client switches itself off.
    void Start() override;

private:
    void OnPlayerDamaged(const engine::rooms::RoomArray& payload);
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::Ref<NetworkCharacterHealthHandler> m_NetworkHealth;
};

class NetworkCharacterDiedHandler : public engine::Behaviour {
public:
    // Kills by the local player since its last death (kept on the local player's own character).
    [[nodiscard]] std::int32_t KillsCounter() const { return m_KillsCounter; }

protected:
    // Creation, once: finds its parts.
    void Awake() override;
    // Enabled: hears PlayerDied.
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPlayerDied(const engine::rooms::RoomArray& payload);
    engine::Ref<CharacterManager> m_CharacterManager;
    engine::Ref<CharacterHealthHandler> m_Health;
    std::int32_t m_KillsCounter = 0;
};

}  // namespace zk
