#pragma once
// A video player without pixels: the clip, whether it plays, and the end-of-clip notice.
// The clip plays for its length of game time (so the time scale stretches it); then LoopPointReached
// is raised once, and the player stops, or starts over when it loops (raising it again at each end).
#include <cstdint>
#include <string>

#include "engine/Component.hpp"
#include "engine/Event.hpp"

namespace engine {

struct VideoClip {
    std::string id{};
    float length = 0;

    // An empty id is "no clip".
    [[nodiscard]] bool IsValid() const { return !id.empty(); }
    friend bool operator==(const VideoClip&, const VideoClip&) = default;
};

class VideoPlayer : public Behaviour {
public:
    [[nodiscard]] const VideoClip& Clip() const { return m_Clip; }
    // Changing the clip stops the player.
    void SetClip(VideoClip clip);
    [[nodiscard]] bool PlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    [[nodiscard]] bool IsLooping() const { return m_Looping; }
    void SetLooping(bool looping) { m_Looping = looping; }

    // Plays from the current time (resuming after Pause; from 0 after the clip ended or Stop).
    // Needs a clip and an enabled player on an active object (else a warning and nothing).
    // Playing makes the player prepared at once, without a PrepareCompleted notice of its own.
    void Play();
    // Holds the time.
    void Pause();
    // Stops, back to time 0, and unprepared.
    void Stop();
    // PrepareCompleted is raised in the next frame's update.
    void Prepare();

    [[nodiscard]] bool IsPlaying() const { return m_Playing; }
    [[nodiscard]] bool IsPaused() const { return m_Paused; }
    [[nodiscard]] bool IsPrepared() const { return m_Prepared; }
    // Seconds into the clip.
    [[nodiscard]] double Time() const { return m_Time; }
    void SetTime(double seconds);  // clamped to 0..length

    // The end of the clip was reached (each end, when looping).
    Event<VideoPlayer&> LoopPointReached;
    // A Prepare() has completed.
    Event<VideoPlayer&> PrepareCompleted;

protected:
    // Each time the player becomes enabled and active: plays when playOnAwake is set.
    void OnEnable() override;
    // When disabled, deactivated or destroyed: stops.
    void OnDisable() override;
    // Every frame: completes a pending preparation, advances the time, raises the end notice.
    void Update() override;

private:
    [[nodiscard]] std::string Who() const;

    VideoClip m_Clip;
    bool m_PlayOnAwake = true;
    bool m_Looping = false;

    bool m_Playing = false;
    bool m_Paused = false;
    bool m_Prepared = false;
    bool m_Preparing = false;
    std::int64_t m_PrepareFrame = 0;
    double m_Time = 0;
};

}  // namespace engine
