#include "match/world/zones/MusicFadeOut.hpp"

#include "engine/Time.hpp"
#include "engine/media/AudioSource.hpp"
#include "match/world/zones/MusicInGameManager.hpp"

namespace zk {

void MusicFadeOut::Start() {
    engine::AudioSource* player = MusicInGameManager::FindMusicPlayer();
    if (!player) return;
    m_Player = player;
    m_Fade.Begin(*player);
}

void MusicFadeOut::Update() { m_Fade.Step(engine::Time::DeltaTime()); }

void MusicFadeOut::OnDestroy() {
    m_Fade.Cancel();  // a music cut short comes back at its own volume
    engine::AudioSource* player = m_Player.Get();
    if (!player) return;
    player->Stop();
    player->Play();
}

}  // namespace zk
