/*
 * Runs a linear volume fade as a small state machine: Begin stores the start volume, Step lowers
 * it, and Step or Cancel ends it.
 */
#include "match/world/zones/MusicFade.hpp"

#include "engine/media/AudioSource.hpp"

namespace zk {

void MusicFade::Begin(engine::AudioSource& player) {
    m_Player = &player;
    m_StartVolume = player.Volume();
    m_Running = true;
}

bool MusicFade::Step(float deltaTime) {
    if (!m_Running) return false;
    engine::AudioSource* player = m_Player.Get();
    if (!player) {
        m_Running = false;
        return false;
    }
    // From 0.5 with frames of 0.02 s, each step takes off 0.1, about five frames in all.
    player->SetVolume(player->Volume() - m_StartVolume * deltaTime / kSeconds);
    if (player->Volume() > 0) return false;
    m_Running = false;
    player->Stop();
    player->SetVolume(m_StartVolume);
    return true;
}

void MusicFade::Cancel() {
    if (!m_Running) return;
    m_Running = false;
    if (engine::AudioSource* player = m_Player.Get()) player->SetVolume(m_StartVolume);
}

}  // namespace zk
