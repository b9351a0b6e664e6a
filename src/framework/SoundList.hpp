#pragma once
// Designer-set lists of clips looked up by name: the hero-selection voices and the weapon reload sounds.
#include <string_view>
#include <vector>

#include "engine/media/AudioClip.hpp"
#include "framework/Core.hpp"

namespace zk {

class SoundList : public Core {
public:
    // Designer-set.
    std::vector<engine::AudioClip> m_Sounds;

    // The first clip whose name is id; the empty clip (no clip) when none is.
    [[nodiscard]] engine::AudioClip FindById(std::string_view id) const {
        for (const engine::AudioClip& clip : m_Sounds)
            if (clip.id == id) return clip;
        return {};
    }
};

class HeroSelectedSounds : public SoundList {};
class WeaponReloadSounds : public SoundList {};

}  // namespace zk
