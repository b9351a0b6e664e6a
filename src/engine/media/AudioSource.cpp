/*
 * Simulates playback by timekeeping alone: the main clip is a position that moves forward, and
 * each one-shot is a countdown. Play, Pause and Stop only change flags and timers, which Update
 * then steps by the game delta times |pitch|. One paused flag holds the clip and the one-shots
 * together.
 */
#include "engine/media/AudioSource.hpp"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"

namespace engine {

namespace {
// Frame deltas are floats summed into a double: a little slack so 60 frames of 1/60 s reach 1 s.
constexpr double kEpsilon = 1e-5;
}  // namespace

void AudioSource::SetClip(AudioClip clip) {
    if (clip.length < 0) {
        Log::Error("[audio] clip '" + clip.id + "' has a negative length; taken as 0");
        clip.length = 0;
    }
    // An equal clip (same id and length) leaves playback running. The length is corrected first,
    // so a negative one compares as the 0 that would be stored.
    if (clip == m_Clip) return;
    Stop();
    m_Clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) { m_Volume = std::clamp(volume, 0.0f, 1.0f); }
void AudioSource::SetPitch(float pitch) { m_Pitch = std::clamp(pitch, -3.0f, 3.0f); }
void AudioSource::SetSpatialBlend(float blend) { m_SpatialBlend = std::clamp(blend, 0.0f, 1.0f); }

void AudioSource::SetMinDistance(float distance) {
    m_MinDistance = std::max(0.0f, distance);
    // Keeps minimum <= maximum: with a maximum of 500, a minimum of 600 lifts both to 600.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
}

void AudioSource::SetMaxDistance(float distance) { m_MaxDistance = std::max(distance, m_MinDistance); }

void AudioSource::SetTime(float seconds) {
    m_Time = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(m_Clip.length));
}

bool AudioSource::CanPlay(const char* what) {
    if (IsActiveAndEnabled()) return true;
    Log::Warning(std::string("[audio] ") + what + " on '" + GetGameObject().Path() +
                 "': the source is disabled or its object inactive");
    return false;
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    if (!m_Clip.IsValid()) {
        Log::Warning("[audio] Play on '" + GetGameObject().Path() + "': the source has no clip");
        return;
    }
    // A stopped source keeps its time, so a SetTime made before Play decides where the clip
    // begins.
    if (m_Playing || m_Paused) m_Time = 0;
    m_Playing = true;
    // The flag is shared, so one-shots held by Pause continue too.
    m_Paused = false;
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    if (!clip.IsValid()) {
        Log::Error("[audio] PlayOneShot on '" + GetGameObject().Path() + "' without a clip");
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    // The record outlives the sound: Stop and Update clear only the countdowns.
    m_OneShots.push_back(OneShotRecord{clip, std::max(0.0f, volumeScale), engine::Time::GameTime()});
    m_OneShotsLeft.push_back(std::max(0.0f, clip.length));
}

void AudioSource::Stop() {
    m_Playing = false;
    m_Paused = false;
    m_Time = 0;
    m_OneShotsLeft.clear();
}

void AudioSource::Pause() {
    // With nothing sounding the flag stays clear, so an idle source does not become paused.
    if (m_Playing || !m_OneShotsLeft.empty()) m_Paused = true;
}

void AudioSource::UnPause() { m_Paused = false; }

void AudioSource::OnEnable() {
    if (m_PlayOnAwake && m_Clip.IsValid()) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
    if (m_Paused) return;
    const double step = static_cast<double>(engine::Time::DeltaTime()) * std::fabs(m_Pitch);
    if (m_Playing) {
        m_Time += step;
        const double length = m_Clip.length;
        if (m_Time + kEpsilon >= length) {
            if (m_Loop && length > 0) {
                // With length 2, a time of 2.5 wraps to 0.5, keeping the overshoot. A time of
                // 1.999995 passes the slack test but fmod returns it unchanged, so the next line
                // sends it to 0.
                m_Time = std::fmod(m_Time, length);
                if (m_Time + kEpsilon >= length) m_Time = 0;
            } else if (!m_Loop) {
                m_Playing = false;
                m_Time = 0;
            } else {
                m_Time = 0;  // a looping clip of no length sounds until stopped
            }
        }
    }
    for (double& left : m_OneShotsLeft) left -= step;
    std::erase_if(m_OneShotsLeft, [](double left) { return left <= kEpsilon; });
}

}  // namespace engine
