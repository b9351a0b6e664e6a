#pragma once
// An audio source without sound: the clip it plays, its settings, and whether it is playing.
// A clip plays for its length of game time (times |pitch|), then stops unless it loops.
// One-shots play beside the clip on their own timers and are recorded for tests to read.
#include <string>
#include <vector>

#include "engine/Component.hpp"
#include "engine/media/AudioClip.hpp"

namespace engine {

struct OneShotRecord {
    AudioClip clip{};
    float volumeScale = 1;
    double gameTime = 0;  // when it was asked for
};

class AudioSource : public Behaviour {
public:
    [[nodiscard]] const AudioClip& Clip() const { return m_Clip; }
    // Changing the clip stops what plays.
    void SetClip(AudioClip clip);

    [[nodiscard]] float Volume() const { return m_Volume; }
    void SetVolume(float volume);  // clamped to 0..1
    [[nodiscard]] float Pitch() const { return m_Pitch; }
    void SetPitch(float pitch);  // clamped to -3..3; playback advances at |pitch|
    [[nodiscard]] bool Loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    [[nodiscard]] bool PlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    // 0: 2D, 1: fully 3D.
    [[nodiscard]] float SpatialBlend() const { return m_SpatialBlend; }
    void SetSpatialBlend(float blend);  // clamped to 0..1
    [[nodiscard]] float MinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);  // at least 0; raises the maximum when above it
    [[nodiscard]] float MaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);  // at least the minimum
    [[nodiscard]] bool Mute() const { return m_Mute; }
    void SetMute(bool mute) { m_Mute = mute; }

    // Plays the clip from Time() (0 unless set while stopped); while playing or paused it starts over.
    // Needs a clip and an enabled source on an active object (else a warning and nothing).
    void Play();
    // Plays `clip` once beside the main clip, without changing it; recorded in OneShots().
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    // Stops the clip and the one-shots; the time goes back to 0.
    void Stop();
    // Holds the clip and the one-shots where they are.
    void Pause();
    void UnPause();

    // The clip or a one-shot is sounding (not while paused).
    [[nodiscard]] bool IsPlaying() const { return !m_Paused && (m_Playing || !m_OneShotsLeft.empty()); }
    [[nodiscard]] bool IsPaused() const { return m_Paused; }
    // Seconds into the clip.
    [[nodiscard]] float Time() const { return static_cast<float>(m_Time); }
    void SetTime(float seconds);  // clamped to 0..length

    // Every one-shot played, oldest first.
    [[nodiscard]] const std::vector<OneShotRecord>& OneShots() const { return m_OneShots; }

protected:
    // Each time the source becomes enabled and active: plays the clip when playOnAwake is set.
    void OnEnable() override;
    // When disabled, deactivated or destroyed: stops.
    void OnDisable() override;
    // Every frame: advances the clip and the one-shots by the game delta.
    void Update() override;

private:
    [[nodiscard]] bool CanPlay(const char* what);

    AudioClip m_Clip;
    float m_Volume = 1;
    float m_Pitch = 1;
    bool m_Loop = false;
    bool m_PlayOnAwake = true;
    float m_SpatialBlend = 0;
    float m_MinDistance = 1;
    float m_MaxDistance = 500;
    bool m_Mute = false;

    bool m_Playing = false;
    bool m_Paused = false;
    double m_Time = 0;
    std::vector<double> m_OneShotsLeft;  // seconds left of each sounding one-shot
    std::vector<OneShotRecord> m_OneShots;
};

}  // namespace engine
