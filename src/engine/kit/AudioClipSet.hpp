#pragma once
// An audio clip set: the clips one sound may be (footsteps, a dash), played on an object's audio source.
#include <vector>

#include "engine/media/AudioClip.hpp"

namespace engine {
class GameObject;
}

namespace engine::kit {

// How a set's clip is played.
struct AudioModifier {
    float m_Volume = 1;
    float m_Pitch = 1;
    bool m_Loop = false;
};

class AudioClipSet {
public:
    std::vector<AudioClip> m_AudioClips;

    // Plays the clip at `index` (-1: one chosen at random) on the object's audio source, which is added
    // when the object has none. False with no object, no valid clip at the index, or an empty set.
    bool PlayAudioClip(GameObject* object, const AudioModifier& modifier = {}, int index = -1) const;
    // Stops the object's audio source when it plays one of the set's clips.
    void Stop(GameObject* object) const;
};

}  // namespace engine::kit
