#pragma once
// Small companions of the character hub:
//   FriendlyFireCharacterHealth  the kit's health trait of a match character, with the invincible switch the
//                                match end uses; `active` is cleared in a deathmatch room ("gm" 7), where
//                                everyone is an enemy.
//   Invincible                   the spawn protection's marker: the protection calls it when it starts and
//                                ends; the protection itself is the impact handler's impactable switch.
//   ExecuteOnCharacterStart      runs its actions once, the first time the local player's character exists
//                                ("OnLocalPlayerFinishInitialization").
#include <string>

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/EventList.hpp"
#include "engine/kit/health/CharacterHealth.hpp"

namespace zk {

class FriendlyFireCharacterHealth : public engine::kit::CharacterHealth {
public:
    bool active = true;

    using engine::kit::CharacterHealth::SetInvincible;
    void SetInvincible() { engine::kit::CharacterHealth::SetInvincible(true); }
    void UnsetInvincible() { SetTimeInvincibleAfterSpawn(0); }
    void ResetInvincible(float time) { SetTimeInvincibleAfterSpawn(time); }

protected:
    void Awake() override;
};

class Invincible : public engine::Behaviour {
public:
    void EnableInvincible() {}
    void DisableInvincible() {}
    void OnCharacterInitialized(const std::string& /*userId*/) {}
};

class ExecuteOnCharacterStart : public engine::Behaviour {
public:
    engine::EventList<> m_Events;
    bool m_Initialized = false;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLocalPlayerFinishInitialization();
    engine::EventToken m_Token = 0;
};

}  // namespace zk
