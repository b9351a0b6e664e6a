#include "engine/media/VideoPlayer.hpp"

#include <algorithm>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"

namespace engine {

namespace {
// Frame deltas are floats summed into a double: a little slack so 60 frames of 1/60 s reach 1 s.
constexpr double kEpsilon = 1e-5;
// A looping clip shorter than a frame ends at most this many times per frame.
constexpr int kMaxLoopsPerFrame = 64;
}  // namespace

std::string VideoPlayer::Who() const { return GetGameObject().Path(); }

void VideoPlayer::SetClip(VideoClip clip) {
    if (clip.length < 0) {
        Log::Error("[video] clip '" + clip.id + "' has a negative length; taken as 0");
        clip.length = 0;
    }
    if (clip == m_Clip) return;
    Stop();
    m_Clip = std::move(clip);
}

void VideoPlayer::SetTime(double seconds) { m_Time = std::clamp(seconds, 0.0, static_cast<double>(m_Clip.length)); }

void VideoPlayer::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("[video] Play on '" + Who() + "': the player is disabled or its object inactive");
        return;
    }
    if (!m_Clip.IsValid()) {
        Log::Warning("[video] Play on '" + Who() + "': the player has no clip");
        return;
    }
    if (!m_Paused && m_Time + kEpsilon >= m_Clip.length) m_Time = 0;
    m_Prepared = true;
    m_Playing = true;
    m_Paused = false;
}

void VideoPlayer::Pause() {
    if (!m_Playing) return;
    m_Playing = false;
    m_Paused = true;
}

void VideoPlayer::Stop() {
    m_Playing = false;
    m_Paused = false;
    m_Prepared = false;
    m_Preparing = false;
    m_Time = 0;
}

void VideoPlayer::Prepare() {
    if (!m_Clip.IsValid()) {
        Log::Error("[video] Prepare on '" + Who() + "': the player has no clip");
        return;
    }
    m_Preparing = true;
    m_PrepareFrame = engine::Time::FrameCount();
}

void VideoPlayer::OnEnable() {
    if (m_PlayOnAwake && m_Clip.IsValid()) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::Update() {
    if (m_Preparing && engine::Time::FrameCount() > m_PrepareFrame) {
        m_Preparing = false;
        m_Prepared = true;
        PrepareCompleted(*this);
    }
    if (!m_Playing) return;
    m_Time += engine::Time::DeltaTime();
    const double length = m_Clip.length;
    for (int loops = 0; loops < kMaxLoopsPerFrame && m_Playing && m_Time + kEpsilon >= length; ++loops) {
        if (m_Looping) {
            m_Time = length > 0 ? std::max(0.0, m_Time - length) : 0.0;
        } else {
            m_Time = length;
            m_Playing = false;
        }
        const VideoClip clip = m_Clip;
        LoopPointReached(*this);
        // A callback that changed the clip decides what plays next.
        if (!(m_Clip == clip)) break;
        if (length <= 0) break;  // a looping clip of no length ends once per frame
    }
}

}  // namespace engine
