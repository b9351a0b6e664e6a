#pragma once
// A particle system as data: whether it plays, its main settings (duration, start delay, looping, start
// colour), the colour over lifetime and the emission rate over distance. No particle is simulated: a system
// played at game time t is playing until it is stopped, or, when it does not loop, until t + start delay +
// duration (game time, so the time scale stretches it). Main thread only.
#include "engine/Component.hpp"
#include "engine/Math.hpp"

namespace engine {

// A value picked between two constants; a constant has both the same.
struct MinMaxCurve {
    float constantMin = 0;
    float constantMax = 0;

    static MinMaxCurve Constant(float value) { return {value, value}; }
    static MinMaxCurve Range(float min, float max) { return {min, max}; }
    friend bool operator==(const MinMaxCurve&, const MinMaxCurve&) = default;
};

class ParticleSystem final : public Component {
public:
    static constexpr float kDefaultDuration = 5.0f;

    // Plays this system (from its start) unless it is playing already, and with withChildren the systems on
    // its descendants too. A system on an inactive object does not play.
    void Play(bool withChildren = true);
    // Stops this system and with withChildren those on its descendants (inactive ones too).
    void Stop(bool withChildren = true);
    [[nodiscard]] bool IsPlaying() const;

    // Seconds of one cycle; start delay in seconds. Negative or non-finite values are an error line and
    // change nothing.
    [[nodiscard]] float Duration() const { return m_Duration; }
    void SetDuration(float seconds);
    [[nodiscard]] float StartDelay() const { return m_StartDelay; }
    void SetStartDelay(float seconds);
    [[nodiscard]] bool Loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }

    [[nodiscard]] Color StartColor() const { return m_StartColor; }
    void SetStartColor(Color color) { m_StartColor = color; }
    [[nodiscard]] Color ColorOverLifetime() const { return m_ColorOverLifetime; }
    void SetColorOverLifetime(Color color) { m_ColorOverLifetime = color; }
    // Particles emitted per unit of distance moved.
    [[nodiscard]] MinMaxCurve RateOverDistance() const { return m_RateOverDistance; }
    void SetRateOverDistance(MinMaxCurve rate) { m_RateOverDistance = rate; }

private:
    void PlaySelf();
    bool CheckSeconds(float seconds, const char* setter) const;

    bool m_Playing = false;
    double m_PlayedAt = 0;
    float m_Duration = kDefaultDuration;
    float m_StartDelay = 0;
    bool m_Loop = true;
    Color m_StartColor = Color::White();
    Color m_ColorOverLifetime = Color::White();
    MinMaxCurve m_RateOverDistance{};
};

}  // namespace engine
