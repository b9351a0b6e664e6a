/*
 * Keeps a character's health between zero and its maximum and applies hits to it. Both ways of
 * dealing damage end in OnDamage, which refuses malformed hits, ignores those that cannot hurt,
 * lowers the value and then tells the character's listeners. A respawn event on the same object
 * refills the health and starts the time of protection.
 */
#include "engine/kit/health/CharacterHealth.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/kit/KitLog.hpp"

namespace engine::kit {

void CharacterHealth::SetMaxValue(float max) {
    if (!std::isfinite(max) || max <= 0) {
        Log::Error("[kit] health of " + GetGameObject().Name() + ": maximum " + std::to_string(max) +
                   " refused (positive and finite only)");
        return;
    }
    m_MaxValue = max;
    // Lowering the maximum cuts the health with it: 80 under a new maximum of 60 becomes 60.
    // Raising it does not heal.
    m_Value = std::min(m_Value, m_MaxValue);
}

void CharacterHealth::SetTimeInvincibleAfterSpawn(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        Log::Error("[kit] health of " + GetGameObject().Name() + ": invincible-after-spawn time " +
                   std::to_string(seconds) + " refused (0 and up, finite)");
        return;
    }
    m_TimeInvincibleAfterSpawn = seconds;
}

// The comparison is strict: with 3 seconds of protection and a respawn at 10, a hit at 12.9 is
// ignored and one at 13 counts. A time of 0 gives no protection.
bool CharacterHealth::IsInvincibleNow() const {
    return m_Invincible || Time::GameTime() - m_SpawnTime < static_cast<double>(m_TimeInvincibleAfterSpawn);
}

void CharacterHealth::Damage(float amount, Vector3 position, Vector3 direction, float forceMagnitude, int forceFrames,
                             float radius, const IDamageOriginator* originator, Collider* hitCollider) {
    OnDamage(DamageData::Of(amount, position, direction, forceMagnitude, forceFrames, radius, originator, hitCollider));
}

void CharacterHealth::Awake() {
    m_Value = m_MaxValue;
    m_RespawnToken = Listen(&GetGameObject(), events::OnRespawn, [this] { OnRespawn(); });
}

void CharacterHealth::OnDestroy() {
    EventBus::Unregister(m_RespawnToken);
    m_RespawnToken = 0;
}

void CharacterHealth::OnDamage(const DamageData& data) {
    // Checked before anything else, so a malformed hit is logged even when the character is dead
    // or invincible.
    if (!data.IsFinite() || data.m_Amount < 0) {
        Log::Error("[kit] health of " + GetGameObject().Name() + ": a hit of " + std::to_string(data.m_Amount) +
                   " with a non-finite or negative value refused");
        return;
    }
    // These hits are valid but have no effect, so they raise no event and write no log line.
    if (data.m_Amount == 0 || !IsAlive() || IsInvincibleNow()) return;
    // Health stops at zero: a hit of 30 on 20 leaves 0. The event still carries the full 30, and
    // since it comes after this line, listeners read the lowered health.
    m_Value = std::max(0.0f, m_Value - data.m_Amount);
    detail::Raise(GetGameObject(), events::OnHealthDamage, data.m_Amount, data.m_Position, data.Force(),
                  data.m_Originator.Owner().Get(), data.m_HitCollider.Get());
}

void CharacterHealth::OnRespawn() {
    m_Value = m_MaxValue;
    m_SpawnTime = Time::GameTime();
}

}  // namespace engine::kit
