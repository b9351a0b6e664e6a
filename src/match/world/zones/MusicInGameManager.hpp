#pragma once
// Swaps the music for the map's ambience loop while its scene lives: at start the music player (the
// "Music" child of the object tagged "Music") fades out over 0.1 s, stops and gets its volume back, and the
// ambience loops through PlayClip at 0.25; when the scene goes, the ambience stops and the music it found
// plays again.
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/media/AudioClip.hpp"
#include "match/world/zones/MusicFade.hpp"

namespace engine {
class AudioSource;
}

namespace zk {

class MusicInGameManager : public engine::Behaviour {
public:
    static constexpr float kFadeSeconds = MusicFade::kSeconds;
    static constexpr float kAmbienceVolume = 0.25f;

    // Designer-set.
    engine::AudioClip m_AmbienceAudio;

    engine::AudioClip m_DefaultClip;  // the music player's clip at start

    [[nodiscard]] bool Fading() const { return m_Fade.Running(); }
    // The music player: the audio source of the child "Music" of the object tagged "Music"; nullptr if none.
    static engine::AudioSource* FindMusicPlayer();

protected:
    // Before the first frame: keeps the clip and starts the fade.
    void Start() override;
    // Every frame while fading.
    void Update() override;
    // With its scene: ambience off, the music back.
    void OnDestroy() override;

private:
    MusicFade m_Fade;
};

}  // namespace zk
