#pragma once
// A launch pad. A character stepping on it is remembered (anything else stepping on it forgets it); an
// automatic pad starts its "Jump" animation at once. When the animation ends with a character remembered,
// that character hears "OnLaunchpadJump"(bool automatic) on its own bus, wherever it stands by then, and the
// charge sound plays at the pad. Local to each client, for the characters it simulates: nothing is sent.
#include <string_view>

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/media/AudioClip.hpp"

namespace engine {
class Animator;
namespace kit {
class CharacterLocomotion;
}
}  // namespace engine

namespace zk {

// The bus event a pad raises on the character it throws.
inline constexpr std::string_view kOnLaunchpadJump = "OnLaunchpadJump";

class JumpPlatform : public engine::Behaviour {
public:
    static constexpr const char* kJumpTrigger = "Jump";

    // Designer-set.
    engine::AudioClip m_ChargeJump;
    bool m_AutomaticPlatform = true;
    engine::Ref<engine::Animator> m_PlatformAnimator;

    // The character that last stepped on the pad, kept when it leaves.
    engine::Ref<engine::kit::CharacterLocomotion> m_UltimateCharacterLocomotion;

    // The pad's animation ended (through JumpPlatformAnimationTrigger).
    void OnJumpAnimationEnd();
    // Characters thrown so far.
    [[nodiscard]] int Launches() const { return m_Launches; }

protected:
    // Once: the animator trigger's hash.
    void Awake() override;
    // Physics notice, after the fixed step that found the overlap.
    void OnTriggerEnter(engine::Collider& other) override;

private:
    int m_JumpAnimatorHash = 0;
    int m_Launches = 0;
};

// On the pad's animated object: relays the animation's end event to the pad.
class JumpPlatformAnimationTrigger : public engine::Behaviour {
public:
    static constexpr const char* kEndEvent = "OnJumpAnimationEnd";

    engine::Ref<JumpPlatform> m_JumpPlatform;  // designer-set

    void OnJumpAnimationEnd() const;

protected:
    // Once: answers the animation event by name.
    void Awake() override;
};

}  // namespace zk
