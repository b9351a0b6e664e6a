#pragma once
// The shake effects of a character: for a while, the camera that follows the character trembles (its position
// and its rotation), strongest at the start and fading to nothing at the end. On clients whose camera follows
// another character a shake changes nothing that can be seen.
//
// They are effects of the character's locomotion (AddEffect<Shake>() / AddEffect<MiniShake>(), started and
// stopped like any effect). Each frame while active the effect adds its offset to every camera controller that
// follows the character (CameraController::AddShake), which applies it when it places the camera, after the
// updates. m_Duration seconds of game time after it started the effect stops itself; a duration of 0 shakes
// until stopped. The trembling is a sum of sines (m_Frequency a second, a different phase per axis), so the
// same effect started at the same time shakes the same way on every run.
//
// Shake is the strong one (a blow, a landing); MiniShake a light one with the same behaviour.
#include "engine/Math.hpp"
#include "engine/kit/Effect.hpp"

namespace engine::kit {

class ShakeEffect : public Effect {
public:
    // --- Designer-set.
    float m_Duration = 1;         // seconds; 0: until stopped
    Vector3 m_PositionAmplitude;  // metres along the camera's own axes
    Vector3 m_RotationAmplitude;  // degrees about the camera's own axes (pitch, yaw, roll)
    float m_Frequency = 12;       // trembles a second

    // This frame's offsets (zero when not active).
    [[nodiscard]] Vector3 PositionOffset() const { return m_Position; }
    [[nodiscard]] Vector3 RotationOffset() const { return m_Rotation; }

    // Started: the shake starts at full strength.
    void EffectStarted() override;
    // Each frame while active: the offsets to the cameras, or the end of the shake after its duration.
    void Update() override;
    // Stopped: no more offsets.
    void EffectStopped() override;

protected:
    ShakeEffect(Vector3 positionAmplitude, Vector3 rotationAmplitude, float duration);

private:
    float m_Elapsed = 0;
    Vector3 m_Position;
    Vector3 m_Rotation;
};

class Shake final : public ShakeEffect {
public:
    Shake() : ShakeEffect({0.15f, 0.15f, 0.05f}, {2.5f, 2.5f, 1.5f}, 1.0f) {}
};

class MiniShake final : public ShakeEffect {
public:
    MiniShake() : ShakeEffect({0.04f, 0.04f, 0.01f}, {0.8f, 0.8f, 0.4f}, 0.5f) {}
};

}  // namespace engine::kit
