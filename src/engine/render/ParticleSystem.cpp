/*
 * Tracks playback from a flag and the game time of the last start, with no update per frame. The
 * flag alone does not mean playing: a system that does not loop runs out by the clock while its
 * flag stays set, so IsPlaying is the test to use.
 */
#include "engine/render/ParticleSystem.hpp"

#include <cmath>
#include <string>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"

namespace engine {

void ParticleSystem::PlaySelf() {
    // A system that has run out passes this test and starts afresh; one still playing keeps its
    // start time.
    if (IsPlaying() || !GetGameObject().ActiveInHierarchy()) return;
    m_Playing = true;
    m_PlayedAt = Time::GameTime();
}

void ParticleSystem::Play(bool withChildren) {
    if (!withChildren) {
        PlaySelf();
        return;
    }
    for (ParticleSystem* system : GetGameObject().GetComponentsInChildren<ParticleSystem>()) system->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren) {
    if (!withChildren) {
        m_Playing = false;
        return;
    }
    for (ParticleSystem* system : GetGameObject().GetComponentsInChildren<ParticleSystem>(true))
        system->m_Playing = false;
}

bool ParticleSystem::IsPlaying() const {
    if (!m_Playing) return false;
    // Played at 10 with a delay of 1 and a duration of 5, it plays until just before 16. The
    // settings are read now, so changing them moves the end of a run under way.
    return m_Loop || Time::GameTime() < m_PlayedAt + static_cast<double>(m_StartDelay) + m_Duration;
}

bool ParticleSystem::CheckSeconds(float seconds, const char* setter) const {
    if (std::isfinite(seconds) && seconds >= 0) return true;
    Log::Error("[render] particle system '" + GetGameObject().Path() + "': " + setter + "(" + std::to_string(seconds) +
               ") ignored: seconds must be finite and not negative");
    return false;
}

void ParticleSystem::SetDuration(float seconds) {
    if (CheckSeconds(seconds, "SetDuration")) m_Duration = seconds;
}

void ParticleSystem::SetStartDelay(float seconds) {
    if (CheckSeconds(seconds, "SetStartDelay")) m_StartDelay = seconds;
}

}  // namespace engine
