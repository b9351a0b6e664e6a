/*
 * Plays a set's clips through the AudioSource found on, or added to, the target object. That
 * source is shared, so each play overwrites its clip, volume, pitch and loop flag, and Stop first
 * checks that the current clip belongs to this set.
 */
#include "engine/kit/AudioClipSet.hpp"

#include <algorithm>

#include "engine/GameObject.hpp"
#include "engine/device/Random.hpp"
#include "engine/media/AudioSource.hpp"

namespace engine::kit {

bool AudioClipSet::PlayAudioClip(GameObject* object, const AudioModifier& modifier, int index) const {
    if (!object || m_AudioClips.empty()) return false;
    if (index == -1) index = Random::Range(0, static_cast<int>(m_AudioClips.size()));
    // A negative index other than -1, or one past the end, is refused before the source is
    // touched.
    if (index < 0 || index >= static_cast<int>(m_AudioClips.size())) return false;
    const AudioClip& clip = m_AudioClips[static_cast<std::size_t>(index)];
    if (!clip.IsValid()) return false;
    AudioSource* source = object->GetComponent<AudioSource>();
    if (!source) {
        source = &object->AddComponent<AudioSource>();
        source->SetPlayOnAwake(false);
    }
    source->SetClip(clip);
    source->SetVolume(modifier.m_Volume);
    source->SetPitch(modifier.m_Pitch);
    source->SetLoop(modifier.m_Loop);
    source->Play();
    return true;
}

void AudioClipSet::Stop(GameObject* object) const {
    AudioSource* source = object ? object->GetComponent<AudioSource>() : nullptr;
    if (!source || !source->IsPlaying()) return;
    if (std::find(m_AudioClips.begin(), m_AudioClips.end(), source->Clip()) != m_AudioClips.end()) source->Stop();
}

}  // namespace engine::kit
