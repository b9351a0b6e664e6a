#pragma once
// The hub on every match character's root object: its record, and the switches the match flow uses to hold a
// character still and let it play, to revive and respawn it. The networked character (NetworkCharacterManager)
// fills the record when the room service creates the object and registers the hub with the spawner.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "characters/records/Character.hpp"
#include "engine/Component.hpp"
#include "engine/GameObject.hpp"
#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace zk {

class CharacterManager : public engine::Behaviour {
public:
    // The character's match record; set before the hub is registered.
    CharacterPtr m_Character;
    // Designer-set: the point whose distance to a hit point sets the hit multiplier.
    engine::Ref<engine::Transform> m_CriticalPoint;

    [[nodiscard]] engine::GameObject& CharacterObject() const { return GetGameObject(); }
    [[nodiscard]] bool IsBot() const { return m_Character && m_Character->IsBot(); }
    [[nodiscard]] bool IsDead() const { return m_Dead; }
    [[nodiscard]] bool IsStopped() const { return m_Stopped; }

    // Unless stopped (and not forced): motor acceleration (speed, 0, speed), jump and use abilities on.
    // The stopped mark stays. Nothing without a locomotion.
    void Play(bool force);
    // Motor acceleration zero, jump and use off, marked stopped.
    void Stop();
    // Clears the death flag only.
    void Revive();
    void SetDead(bool dead) { m_Dead = dead; }
    // Play(false), the respawner's respawn at the pose, locomotion on only where this client owns the
    // character, health to its maximum, weapons set up again, death flag cleared.
    virtual void Respawn(engine::Vector3 position, engine::Quaternion rotation);
    // Lets the character's deployer deploy it (airborne starts).
    virtual void CanDeploy();

protected:
    bool m_Dead = false;
    bool m_Stopped = false;
};

class BotCharacterManager : public CharacterManager {
public:
    // Its behaviour tree restarts when the tree component is next enabled.
    void StartBehavior();
    // Disables its behaviour tree.
    void DisableBehavior();
};

}  // namespace zk
