/*
 * Forwards sound calls to the scene's audio manager. Each operation goes through OnManager, which
 * checks the clip, fetches the manager through GetAudioManager and runs the given call only when
 * both are there. The operation name goes along for the clip check's report.
 */
#include "framework/PlayClip.hpp"

#include "engine/GameObject.hpp"

namespace zk {

engine::Ref<GameAudioManager> PlayClip::m_CachedGameAudioManager;

namespace {

// The clip is checked first, so a missing one is reported even where no manager is.
template <typename Call>
void OnManager(const engine::AudioClip& clip, const char* operation, Call call) {
    // The call runs before this function returns, so the lambdas below may capture their arguments
    // by reference.
    if (!GameAudioManager::HasClip(clip, operation)) return;
    if (GameAudioManager* manager = PlayClip::GetAudioManager()) call(*manager);
}

}  // namespace

GameAudioManager* PlayClip::GetAudioManager() {
    // The reference tests false once its manager is destroyed, which starts a new search. A search
    // that finds nothing leaves it empty, so the next call searches again.
    if (!m_CachedGameAudioManager) {
        if (engine::GameObject* tagged = engine::GameObject::FindWithTag(kManagerTag))
            m_CachedGameAudioManager = tagged->GetComponent<GameAudioManager>();
    }
    return m_CachedGameAudioManager.Get();
}

void PlayClip::PlayFX(const engine::AudioClip& clip, bool /*is3d*/) {
    OnManager(clip, "PlayFX", [&](GameAudioManager& manager) { manager.PlayFX(clip, false); });
}

void PlayClip::PlayFX(const engine::AudioClip& clip, float volume, bool is3d) {
    OnManager(clip, "PlayFX", [&](GameAudioManager& manager) { manager.PlayFX(clip, volume, is3d); });
}

void PlayClip::PlayFX(const engine::AudioClip& clip, float volume, engine::GameObject* parent, bool is3d) {
    OnManager(clip, "PlayFX", [&](GameAudioManager& manager) { manager.PlayFX(clip, volume, parent, is3d); });
}

void PlayClip::PlayFX(const engine::AudioClip& clip, float volume, engine::AudioSource* audioSource, bool is3d) {
    OnManager(clip, "PlayFX", [&](GameAudioManager& manager) { manager.PlayFX(clip, volume, audioSource, is3d); });
}

void PlayClip::PlayLarge(const engine::AudioClip& clip, float volume, bool is3d) {
    // The manager's name for this is PlayLoop, but a missing clip is reported under the caller's
    // name, PlayLarge.
    OnManager(clip, "PlayLarge", [&](GameAudioManager& manager) { manager.PlayLoop(clip, volume, is3d); });
}

void PlayClip::StopClip(const engine::AudioClip& clip) {
    OnManager(clip, "StopClip", [&](GameAudioManager& manager) { manager.StopClip(clip); });
}

void PlayClip::Play(const engine::AudioClip& clip) const {
    OnManager(clip, "Play", [&](GameAudioManager& manager) { manager.PlayFX(clip, m_Volume, false); });
}

}  // namespace zk
