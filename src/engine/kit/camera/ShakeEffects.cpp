/*
 * Computes a fading tremble from the time since the effect started and hands it to the cameras
 * that follow the character. The offsets are a pure function of elapsed time, amplitude and
 * frequency, with no random numbers. Cameras are looked up anew each frame, so one that switches
 * character gains or loses the shake at once.
 */
#include "engine/kit/camera/ShakeEffects.hpp"

#include <cmath>

#include "engine/Time.hpp"
#include "engine/kit/camera/CameraController.hpp"

namespace engine::kit {

namespace {
// Per-axis phases, so that the axes do not tremble together.
constexpr float kPhase[3] = {0.0f, 2.1f, 4.2f};

// Two sines, the second 1.7 times as fast, make the motion look less regular. Halving their sum
// keeps the result within the amplitude: 0.15 gives at most 0.5 * 0.15 * 2 = 0.15.
float Tremble(float amplitude, float t, float frequency, int axis) {
    const float w = 2.0f * Mathf::PI * frequency;
    const float phase = kPhase[axis];
    return amplitude * 0.5f * (std::sin(w * t + phase) + std::sin(1.7f * w * t + 2.0f * phase));
}

Vector3 Tremble(Vector3 amplitude, float t, float frequency, float strength) {
    return Vector3{Tremble(amplitude.x, t, frequency, 0), Tremble(amplitude.y, t, frequency, 1),
                   Tremble(amplitude.z, t, frequency, 2)} *
           strength;
}
}  // namespace

ShakeEffect::ShakeEffect(Vector3 positionAmplitude, Vector3 rotationAmplitude, float duration)
    : m_Duration(duration), m_PositionAmplitude(positionAmplitude), m_RotationAmplitude(rotationAmplitude) {}

void ShakeEffect::EffectStarted() {
    m_Elapsed = 0;
    m_Position = Vector3::Zero();
    m_Rotation = Vector3::Zero();
}

void ShakeEffect::Update() {
    // Testing the end first keeps the strength above zero: with a duration of 1, an elapsed 0.25
    // gives 0.75, and 1.0 stops the effect.
    if (m_Duration > 0 && m_Elapsed >= m_Duration) {
        StopEffect();
        return;
    }
    const float strength = m_Duration > 0 ? 1.0f - m_Elapsed / m_Duration : 1.0f;
    m_Position = Tremble(m_PositionAmplitude, m_Elapsed, m_Frequency, strength);
    m_Rotation = Tremble(m_RotationAmplitude, m_Elapsed, m_Frequency, strength);
    // Time advances after the offsets are computed, so the first frame shakes at full strength.
    m_Elapsed += Time::DeltaTime();
    for (CameraController* camera : CameraController::Following(GetGameObject()))
        camera->AddShake(m_Position, m_Rotation);
}

void ShakeEffect::EffectStopped() {
    m_Position = Vector3::Zero();
    m_Rotation = Vector3::Zero();
}

}  // namespace engine::kit
