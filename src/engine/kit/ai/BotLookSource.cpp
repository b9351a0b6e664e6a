/*
 * Turns a stored aim point into the eye position and direction that a look source reports. Both
 * are worked out from the character's current transform at each call, so the aim stays on a fixed
 * world point while the body walks or turns.
 */
#include "engine/kit/ai/BotLookSource.hpp"

#include "engine/GameObject.hpp"
#include "engine/kit/CharacterLocomotion.hpp"

namespace engine::kit {

namespace {
GameObject& CharacterOf(const Component& component) {
    auto* locomotion = component.GetComponentInParent<CharacterLocomotion>();
    return locomotion ? locomotion->GetGameObject() : component.GetGameObject();
}
}  // namespace

void BotLookSource::AimAt(Vector3 point) {
    // A NaN or infinite point would spread into the look direction, so the previous aim is kept
    // instead.
    if (!point.IsFinite()) return;
    m_AimPoint = point;
    m_Aiming = true;
}

Vector3 BotLookSource::LookPosition() const {
    const Transform& t = CharacterOf(*this).GetTransform();
    return t.Position() + t.Rotation() * m_LookOffset;
}

Vector3 BotLookSource::LookDirection() const {
    const Vector3 forward = CharacterOf(*this).GetTransform().Rotation() * Vector3::Forward();
    if (!m_Aiming) return forward;
    const Vector3 towards = m_AimPoint - LookPosition();
    // Aiming at its own eyes: no direction to take, so it keeps looking ahead.
    return towards.SqrMagnitude() > 1e-8f ? towards.Normalized() : forward;
}

void BotLookSource::Restart() { AttachToCharacter(&CharacterOf(*this)); }

void BotLookSource::Awake() { Restart(); }

}  // namespace engine::kit
