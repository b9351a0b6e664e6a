#include "framework/PlayClip.hpp"

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"

namespace zk {

engine::Ref<GameAudioManager> PlayClip::m_CachedGameAudioManager;

namespace {

// Depth first from a root; an inactive object hides its children.
engine::GameObject* FindActiveWithTag(engine::GameObject& object, std::string_view tag) {
    if (!object.ActiveSelf()) return nullptr;
    if (object.CompareTag(tag)) return &object;
    for (const auto& child : object.Children())
        if (engine::GameObject* found = FindActiveWithTag(*child, tag)) return found;
    return nullptr;
}

engine::GameObject* FindWithTag(std::string_view tag) {
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) return nullptr;
    for (engine::Scene* scene : engine->Scenes().AllScenes())
        for (engine::GameObject* root : scene->RootObjects())
            if (engine::GameObject* found = FindActiveWithTag(*root, tag)) return found;
    return nullptr;
}

// The clip is checked first, so a missing one is reported even where no manager is.
template <typename Call>
void OnManager(const engine::AudioClip& clip, const char* operation, Call call) {
    if (!GameAudioManager::HasClip(clip, operation)) return;
    if (GameAudioManager* manager = PlayClip::GetAudioManager()) call(*manager);
}

}  // namespace

GameAudioManager* PlayClip::GetAudioManager() {
    if (!m_CachedGameAudioManager) {
        if (engine::GameObject* tagged = FindWithTag(kManagerTag))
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
    OnManager(clip, "PlayLarge", [&](GameAudioManager& manager) { manager.PlayLoop(clip, volume, is3d); });
}

void PlayClip::StopClip(const engine::AudioClip& clip) {
    OnManager(clip, "StopClip", [&](GameAudioManager& manager) { manager.StopClip(clip); });
}

void PlayClip::Play(const engine::AudioClip& clip) const {
    OnManager(clip, "Play", [&](GameAudioManager& manager) { manager.PlayFX(clip, m_Volume, false); });
}

}  // namespace zk
