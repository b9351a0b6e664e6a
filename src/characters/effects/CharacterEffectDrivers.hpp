#pragma once
// The drivers of a character's death and respawn effects.
// - CharacterDeathEffect: on "OnCharacterDeath" the animator's "Dying" goes on and, a quarter of a second later,
//   the death effect starts with the skin's head and body. When it ends and the character is still dead, the
//   character is hidden and "OnDeathAnimationEnd" is raised on it; one revived meanwhile stays shown. The
//   server's RespawnPlayer (111) for the character shows it again on the copies that do not drive it (the
//   spawner shows the driving copy once it has placed it).
// - CharacterRespawnAnimation: on "OnRespawn" (the first placement too) "Dying" goes off and the respawn effect
//   plays.
// Main thread only.
#include <string>

#include "engine/EventBus.hpp"
#include "engine/Object.hpp"
#include "engine/rooms/RoomValue.hpp"
#include "framework/Core.hpp"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace zk {

class CharacterManager;
class DeathAnimation;
class RespawnAnimation;

class CharacterDeathEffect : public Core {
public:
    static constexpr float kStartDelay = 0.25f;

    // Designer-set; the hub, the character and the animator are found when left empty.
    engine::Ref<CharacterManager> m_CharacerManager;
    engine::Ref<DeathAnimation> m_DeathAnimation;
    engine::Ref<engine::GameObject> m_Character;
    engine::Ref<engine::Animator> m_Animator;
    // Cancels a pending start, clears "Dying" and stops the death effect, and the hub's dying animation with it
    // (the respawn road, before reviving).
    void StopAnimation();
    [[nodiscard]] bool Pending() const { return m_Pending != 0; }
    // Whether this driver hid the character (and the server has not announced its respawn since).
    [[nodiscard]] bool HidCharacter() const { return m_Hidden; }

protected:
    // Creation, once: listens to the character's death and the room's RespawnPlayer; hands the effect its end.
    void Awake() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    void OnCharacterDeath();
    void Begin();
    void OnEffectEnd();
    void OnRespawnPlayer(const engine::rooms::RoomArray& payload);
    engine::InvokeId m_Pending = 0;
    engine::EventToken m_DeathToken = 0;
    bool m_Hidden = false;
};

class CharacterRespawnAnimation : public Core {
public:
    // Designer-set; the hub and the animator are found when left empty.
    engine::Ref<CharacterManager> m_CharacerManager;
    engine::Ref<RespawnAnimation> m_RespawnAnimation;
    engine::Ref<engine::Animator> m_Animator;

protected:
    // Creation, once: listens to "OnRespawn" on its object; the effect gets an end that does nothing.
    void Awake() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    engine::EventToken m_RespawnToken = 0;
};

}  // namespace zk
