/*
 * Fades the scene music out, starts the ambience when the fade ends, and puts the music back on
 * destruction. Start must take the clip first, because OnDestroy restores from m_DefaultClip.
 */
#include "match/world/zones/MusicInGameManager.hpp"

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"
#include "engine/media/AudioSource.hpp"
#include "framework/PlayClip.hpp"

namespace zk {

engine::AudioSource* MusicInGameManager::FindMusicPlayer() {
    engine::GameObject* manager = engine::GameObject::FindWithTag(PlayClip::kManagerTag);
    engine::Transform* child = manager ? manager->GetTransform().Find("Music") : nullptr;
    return child ? child->GetGameObject().GetComponent<engine::AudioSource>() : nullptr;
}

void MusicInGameManager::Start() {
    engine::AudioSource* player = FindMusicPlayer();
    if (!player) {
        engine::Log::Warning("[world] no music player: the ambience plays over nothing");
        // With nothing to fade, Step would never return true, so the ambience starts here.
        PlayClip::PlayLarge(m_AmbienceAudio, kAmbienceVolume, false);
        return;
    }
    m_DefaultClip = player->Clip();
    m_Fade.Begin(*player);
}

void MusicInGameManager::Update() {
    // Step returns true on a single frame per fade, so the ambience is started once.
    if (m_Fade.Step(engine::Time::DeltaTime())) PlayClip::PlayLarge(m_AmbienceAudio, kAmbienceVolume, false);
}

void MusicInGameManager::OnDestroy() {
    PlayClip::StopClip(m_AmbienceAudio);
    engine::AudioSource* player = FindMusicPlayer();
    // Without a valid clip from Start there is nothing to restore.
    if (!player || !m_DefaultClip.IsValid()) return;
    player->SetClip(m_DefaultClip);
    player->Play();
}

}  // namespace zk
