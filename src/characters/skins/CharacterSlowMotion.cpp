/*
 * Ramps down a character's locomotion speed after the match has ended. Start records the time, the
 * room event only sets a flag, and Update does the work from that flag on, computing the scale
 * afresh from the clock so that frame rate does not change the curve.
 */
#include "characters/skins/CharacterSlowMotion.hpp"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.hpp"
#include "engine/Time.hpp"
#include "engine/kit/CharacterLocomotion.hpp"
#include "match/NetworkEventHandler.hpp"
#include "match/RoomEventCodes.hpp"

namespace zk {

namespace {
constexpr float kSlowest = 0.25f;
}  // namespace

void CharacterSlowMotion::Awake() {
    if (!m_Locomotion) m_Locomotion = GetComponent<engine::kit::CharacterLocomotion>();
    NetworkEventHandler::Register(ServerToClientCodes::MatchEnded,
                                  RoomEventCallback(this, &CharacterSlowMotion::OnMatchEnded));
}

void CharacterSlowMotion::OnDestroy() {
    // The callback is built anew, so it must name the same object and method as in Awake to match
    // that registration.
    NetworkEventHandler::Unregister(ServerToClientCodes::MatchEnded,
                                    RoomEventCallback(this, &CharacterSlowMotion::OnMatchEnded));
}

void CharacterSlowMotion::Start() { lerpStartTime = engine::Time::GameTime(); }

void CharacterSlowMotion::OnMatchEnded(const engine::rooms::RoomArray& /*payload*/) { m_MatchEnded = true; }

void CharacterSlowMotion::Update() {
    if (!m_MatchEnded) return;
    const double elapsed = engine::Time::GameTime() - lerpStartTime;
    // A zero or negative duration means the full slow-down at once.
    float t = duration > 0 ? static_cast<float>(elapsed / duration) : 1.0f;
    // std::clamp would let NaN through, so a non-finite value counts as finished.
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 1.0f;
    // With a duration of 2.5, one second after Start gives t = 0.4 and a scale of 1 - 0.75 x 0.4 =
    // 0.7.
    currentValue = 1.0f - (1.0f - kSlowest) * t;
    if (engine::kit::CharacterLocomotion* locomotion = m_Locomotion.Get()) locomotion->SetTimeScale(currentValue);
}

}  // namespace zk
