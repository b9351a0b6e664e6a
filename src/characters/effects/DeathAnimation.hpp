#pragma once
// The two families of visual effects a character template carries, one member of each chosen by the designers:
// the death effect (the body dissolves, flashes away or bursts into stars) and the respawn effect that
// materialises it again. The drivers (CharacterDeathEffect, CharacterRespawnAnimation) start them.
#include <functional>

#include "framework/Core.hpp"

namespace engine {
class GameObject;
}  // namespace engine

namespace zk {

class CharacterManager;

class DeathAnimation : public Core {
public:
    virtual void StartAnimation(CharacterManager* characterManager, engine::GameObject* currentHead,
                                engine::GameObject* currentBody, engine::GameObject* currentWeapon) = 0;
    // The callback to call when the effect ends.
    virtual void OnEndAnimation(std::function<void()> onEnd) = 0;
    virtual void StopAnimation() = 0;
};

class RespawnAnimation : public Core {
public:
    virtual void Initialize(CharacterManager* characterManager) = 0;
    virtual void StartAnimation(CharacterManager* characterManager) = 0;
    virtual void OnEndAnimation(std::function<void()> onEnd) = 0;
};

// Parts of the character templates without fields or behaviour.
class BloodSpreadEffect : public Core {};
class AnimatiorManualUpdater : public Core {};

}  // namespace zk
