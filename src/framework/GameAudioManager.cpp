/*
 * Plays a scene's sounds through two designer-set sources, for music and effects, and through
 * sources made on demand and remembered by clip. The pooled PlayFX forms check the clip, choose a
 * key and a 3D range, and go through PlayPooled to Pooled; PlayLoop and the form given a source
 * set theirs up directly. Awake subscribes to scene loads, whose notice empties both maps, and
 * OnDestroy ends the subscription. The maps hold references, not ownership, so an entry can
 * outlive its object and is checked before use.
 */
#include "framework/GameAudioManager.hpp"

#include <cmath>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "lobby/settings/SettingsManager.hpp"

namespace zk {

namespace {

void Apply3d(engine::AudioSource& source, float maxDistance) {
    source.SetMinDistance(GameAudioManager::kMinDistance);
    source.SetSpatialBlend(1);
    source.SetMaxDistance(maxDistance);
}

}  // namespace

bool GameAudioManager::HasClip(const engine::AudioClip& clip, const char* operation) {
    if (clip.IsValid()) return true;
    engine::Log::Warning(std::string("[audio] ") + operation + " without a clip: nothing played");
    return false;
}

void GameAudioManager::Awake() {
    // The handler captures a Ref, so a notice that arrives after this manager is gone does
    // nothing.
    engine::Ref<GameAudioManager> self(this);
    m_SceneLoadedToken =
        engine::Engine::Current().Scenes().SceneLoaded.Add([self](engine::Scene&, engine::LoadSceneMode) {
            if (self) self->OnSceneLoaded();
        });
    float stored = SettingsManager::GetMusicVolume(1);
    // Checked before use because SetMusicVolume writes the value back to the settings; infinities
    // are rejected along with NaN.
    if (!std::isfinite(stored)) {
        engine::Log::Error("[audio] the stored music volume is not a number; 1 is used");
        stored = 1;
    }
    // Applied before the music starts, so that it does not begin at another level. A stored 0.8
    // puts the source at 0.36.
    SetMusicVolume(stored);
    if (engine::AudioSource* music = m_Music.Get()) {
        // A source that is not enabled yet (later in the scene) starts itself when it is.
        if (music->IsActiveAndEnabled())
            music->Play();
        else
            music->SetPlayOnAwake(true);
    }
    m_Transform = &GetTransform();
}

void GameAudioManager::OnDestroy() {
    // The manager can be destroyed when no engine is current any more; there is then nothing to
    // unsubscribe from.
    if (engine::Engine* engine = engine::Engine::TryCurrent()) engine->Scenes().SceneLoaded.Remove(m_SceneLoadedToken);
    m_SceneLoadedToken = 0;
}

void GameAudioManager::OnSceneLoaded() {
    m_AudioSources.clear();
    m_AudioSources2.clear();
}

engine::GameObject& GameAudioManager::CreateBeside(const std::string& name) {
    if (engine::Transform* parent = GetTransform().Parent())
        return engine::GameObject::Create(name, &parent->GetGameObject());
    return GetGameObject().GetScene()->CreateGameObject(name);
}

engine::AudioSource* GameAudioManager::Pooled(const std::string& key, const engine::AudioClip& clip,
                                              std::optional<float> volume, engine::GameObject* parent) {
    if (auto found = m_AudioSources2.find(key); found != m_AudioSources2.end()) {
        if (engine::AudioSource* source = found->second.Get()) return source;
        m_AudioSources2.erase(found);
        return nullptr;
    }
    engine::GameObject& object = parent ? engine::GameObject::Create(key, parent) : CreateBeside(key);
    auto& source = object.AddComponent<engine::AudioSource>();
    source.SetClip(clip);
    source.SetPlayOnAwake(false);
    // Without a volume the new source keeps the component's own default.
    if (volume) source.SetVolume(*volume);
    m_AudioSources2.emplace(key, &source);
    return &source;
}

void GameAudioManager::PlayPooled(const std::string& key, const engine::AudioClip& clip, std::optional<float> volume,
                                  engine::GameObject* parent, bool is3d, float maxDistance) {
    engine::AudioSource* source = Pooled(key, clip, volume, parent);
    if (!source) return;
    // Applied at each 3D play and not at creation, so the range follows the latest such call: for
    // one clip, PlayFX(clip, true) sets 500 and a later PlayFX(clip, 0.5f, true) sets the same
    // source to 25.
    if (is3d) Apply3d(*source, maxDistance);
    source->Play();
}

// A two-argument call such as PlayFX(clip, 0.5f) also lands here, with 0.5 converted to true; a
// volume needs the three-argument form.
void GameAudioManager::PlayFX(const engine::AudioClip& clip, bool is3d) {
    if (HasClip(clip, "PlayFX")) PlayPooled(clip.id, clip, std::nullopt, nullptr, is3d, kFarDistance);
}

void GameAudioManager::PlayFX(const engine::AudioClip& clip, float volumeScale, bool is3d) {
    if (HasClip(clip, "PlayFX")) PlayPooled(clip.id, clip, volumeScale, nullptr, is3d, kNearDistance);
}

void GameAudioManager::PlayFX(const engine::AudioClip& clip, float volumeScale, engine::GameObject* parent, bool is3d) {
    if (!HasClip(clip, "PlayFX")) return;
    if (!parent) {
        engine::Log::Warning("[audio] PlayFX of '" + clip.id + "' on no parent: nothing played");
        return;
    }
    // Clip "step" on parent "Door" gives the key "stepDoor", separate from the source that the
    // forms without a parent keep under "step".
    PlayPooled(clip.id + parent->Name(), clip, volumeScale, parent, is3d, kNearDistance);
}

void GameAudioManager::PlayFX(const engine::AudioClip& clip, float volumeScale, engine::AudioSource* audioSource,
                              bool is3d) {
    if (!HasClip(clip, "PlayFX")) return;
    if (!audioSource) {
        engine::Log::Warning("[audio] PlayFX of '" + clip.id + "' on no audio source: nothing played");
        return;
    }
    // These settings stay on the caller's source after the sound has ended.
    audioSource->SetClip(clip);
    audioSource->SetVolume(volumeScale);
    audioSource->SetPlayOnAwake(false);
    if (is3d) Apply3d(*audioSource, kNearDistance);
    audioSource->Play();
}

void GameAudioManager::PlayLoop(const engine::AudioClip& clip, float volume, bool is3d) {
    if (!HasClip(clip, "PlayLoop")) return;
    engine::GameObject* object = nullptr;
    if (auto found = m_AudioSources.find(clip.id); found != m_AudioSources.end()) object = found->second.Get();
    if (!object) {
        // A loop object destroyed by someone else is made again rather than played through a dead handle.
        object = &CreateBeside(clip.id);
        object->AddComponent<engine::AudioSource>();
        // A dead entry may still hold this key; emplace would leave it in place, so it is
        // overwritten.
        m_AudioSources.insert_or_assign(clip.id, engine::Ref<engine::GameObject>(object));
    }
    engine::AudioSource* source = object->GetComponent<engine::AudioSource>();
    // The object may have survived while its source was removed.
    if (!source) source = &object->AddComponent<engine::AudioSource>();
    // Unlike a pooled effect, a loop is set up again on every call, so a new volume takes effect
    // at once.
    source->SetLoop(true);
    source->SetClip(clip);
    source->SetVolume(volume);
    if (is3d) Apply3d(*source, kFarDistance);
    source->Play();
}

void GameAudioManager::StopClip(const engine::AudioClip& clip) {
    if (!HasClip(clip, "StopClip")) return;
    auto found = m_AudioSources.find(clip.id);
    if (found == m_AudioSources.end()) return;
    if (engine::GameObject* object = found->second.Get()) {
        // Stopped first, so that the silence does not depend on when the destruction takes effect.
        if (auto* source = object->GetComponent<engine::AudioSource>()) source->Stop();
        engine::Destroy(object);
    }
    // Outside the check above, so that an entry whose object is already gone is dropped too.
    m_AudioSources.erase(found);
}

void GameAudioManager::SetMusicVolume(float volume) {
    if (engine::AudioSource* music = m_Music.Get()) music->SetVolume(volume * kMusicVolumeScale);
    // The setting is stored unscaled, and also when there is no music source.
    SettingsManager::SetMusicVolume(volume);
}

float GameAudioManager::GetMusicVolume() const {
    const engine::AudioSource* music = m_Music.Get();
    // This is not the inverse of SetMusicVolume: setting 1 reads back as 0.45, and passing that on
    // would put the source at 0.2025.
    return music ? music->Volume() : 0.0f;
}

void GameAudioManager::SetFxVolume(float volume) {
    // Reaches the designer-set effects source alone; pooled sources keep the volume they were
    // created with.
    if (engine::AudioSource* fx = m_Fx.Get()) fx->SetVolume(volume);
}

float GameAudioManager::GetFxVolume() const {
    const engine::AudioSource* fx = m_Fx.Get();
    return fx ? fx->Volume() : 0.0f;
}

}  // namespace zk
